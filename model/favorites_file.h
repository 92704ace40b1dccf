#pragma once
// favorites.dat: the favourites' store identifiers, in the key=value format
// of the language files.
//
// Written as UTF-16LE with the mark FF FE, LF line ends, no other white
// space: "count=N", then "f0=ID" … in list order, identifiers as signed
// 32-bit decimals (2^31 and above are written negative). Any key=value file
// with these keys reads, 8-bit ones included.
//
// A number alone cannot tell whether it still names the person it was
// pinned for: an index that was lost or damaged hands numbers out anew.
// So beside the file, in path + ".keys", every writer records which card
// each favourite is (its key in the identifier index, see ContactIndex):
//   teldora-favorite-cards 1
//   17 Uf81d4fae-7dec-11d0-a765-00a0c91e6bf6
// Read through FavoriteCards, a favourite whose card now has another
// identifier follows its card, and one whose card is gone is dropped; it
// never lands on someone else. A favourite without a record (a file of an
// earlier version, or written by hand) is taken as it stands.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace teldora {

// What the store knows about the cards behind the identifiers.
class FavoriteCards {
 public:
  // The index key of the card that id names now; empty when id names none.
  virtual std::string key_of(uint32_t id) const = 0;
  // The identifier the index gives key now; 0 when none.
  virtual uint32_t id_of(const std::string& key) const = 0;

 protected:
  ~FavoriteCards() = default;
};

// The identifiers f0 … f(count−1) present in the file, in file order (a
// missing key names no contact and is left out). Costs what the file holds,
// whatever count claims. Empty when the file is missing or empty; none when
// it exists but cannot be read, is too large or holds no "count" (not a
// favourites file: it is left as it is).
std::optional<std::vector<int32_t>> read_favorites_file(const std::u16string& path);

// read_favorites_file with each favourite checked against its record: the
// identifier its card has now, or dropped when the card is gone.
std::optional<std::vector<int32_t>> read_favorites(const std::u16string& path, const FavoriteCards& cards);

// The file's bytes for the identifiers.
std::string format_favorites(const std::vector<int32_t>& ids);

// Replaces the file atomically (a temporary file, synced, renamed), creating
// its folder; a crash during the save leaves the old file. False on failure.
bool write_favorites_file(const std::u16string& path, const std::vector<int32_t>& ids);

// A change by one program on top of another's: under the lock file
// path + ".lock" (which every writer takes), reads the identifiers on disk
// (checked through cards when given), lets change edit them and writes the
// result, with the cards' records, when it differs. So the command-line
// tool and a running program never undo each other's change. False, and
// nothing written, when the lock fails, when the file on disk cannot be
// read (a save must not wipe favourites it could not see) or the write
// fails.
bool update_favorites_file(const std::u16string& path, const std::function<void(std::vector<int32_t>&)>& change,
                           const FavoriteCards* cards = nullptr);

}  // namespace teldora
