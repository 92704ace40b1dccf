#pragma once
// The store's identifiers, kept in the book's index file (never in the
// contacts folder) so that they survive restarts, renames and edits by other
// programs, read-only folders included.
//
// A card is known by its UID ("U" + UID), or by its file name ("F" + name)
// when it has none. Identifiers count up from 1 and are never reused: the
// file remembers the next one even after cards are deleted.
//
// Identifiers run from 1 to kLastId. 0 means "no contact", and 4294967295
// is refused: favorites.dat writes it as -1, which hand-made and damaged
// files use for "none", and an index line naming it would leave no room to
// count on. A damaged line (no number, a number out of range) is skipped,
// so its card gets a new identifier instead of sharing one. Two keys may
// name one identifier (a card that got a UID). The counter never wraps: while max + 1 fits it is the next
// identifier; once the range is spent (only a damaged file gets there) the
// lowest one no key holds is taken.
//
// File format (UTF-8 text, LF line ends):
//   teldora-contact-ids 1
//   next 43
//   17 Uf81d4fae-7dec-11d0-a765-00a0c91e6bf6
//   18 Fjohn.vcf

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace teldora {

class ContactIndex {
 public:
  static constexpr uint32_t kLastId = 0xFFFFFFFEu;

  // Replaces the table with the file's content; a broken line is skipped.
  void parse(std::string_view text);
  std::string format() const;

  // The identifier of a key, giving it the next free one when it has none.
  uint32_t assign(const std::string& key);
  // Makes key name id as well (a card that got a UID keeps its identifier).
  // Nothing changes when the key already has an identifier or id is out of
  // range.
  void alias(const std::string& key, uint32_t id);
  // The identifier of a key, or 0.
  uint32_t find(const std::string& key) const;
  size_t size() const { return m_ids.size(); }
  // The identifier assign gives the next new key.
  uint32_t next() const;

  static std::string uid_key(std::string_view uid);
  static std::string file_key(std::u16string_view file_name);

 private:
  std::unordered_map<std::string, uint32_t> m_ids;
  std::unordered_set<uint32_t> m_used;
  // Past the last identifier (kLastId + 1) once the range is spent.
  uint64_t m_next = 1;
};

}  // namespace teldora
