#pragma once
// The folder of vCard files behind the contact store (a vdir): one contact a
// file. The folder is the user's and the sync tools': Teldora writes nothing
// there but the cards the user changes. What Teldora keeps about a folder
// (the index of identifiers, the favourites) lives in the folder's *book*,
// a folder of Teldora's own (see make_posix_contact_folder).
//
// Names are exact: "Anna.vcf" and "anna.vcf" are two cards, and an operation
// on a name that does not exist fails rather than finding another card.
//
// Card files are the regular files whose names end in ".vcf" (any letter
// case) and do not start with '.'; other files, hidden files and folders are
// not cards. Names are plain file names without a folder part.
//
// Changes to the folder, by Teldora or by any other program, are reported as
// msg::StoreChange messages whose change is the file name that changed, "OLD/NEW" for a rename within the folder ('/' never occurs in
// a file name), or empty when the whole folder must be looked at again. A
// burst of events on one file is reported once; files still being written
// (temporary names) are not reported until they get their final name.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window.h"

namespace teldora {

// The outcome of a change that a person may read about.
struct FolderOutcome {
  bool ok = false;
  std::string error;  // what failed, for people; empty when ok
  bool gone = false;  // failed because the card no longer exists
  explicit operator bool() const { return ok; }
};

// How an update of the book's index went.
enum class IndexUpdate {
  stored,   // read, and written when it changed
  no_book,  // the folder has no book, or it cannot be made: nothing kept
  failed,   // the book is there but its index could not be locked, read or
            // written (last_error says why): identifiers are unknown
};

// What changes when a card file is rewritten.
struct CardStamp {
  int64_t mtime_ns = 0;
  uint64_t size = 0;
  uint64_t inode = 0;
  bool operator==(const CardStamp&) const = default;
};

// A card's bytes with the stamp they were read with (read_card).
struct CardBytes {
  enum class Status {
    ok,
    gone,        // no such card (any more), or a folder
    too_large,   // larger than the limit
    unreadable,  // there, but it cannot be read
  };
  Status status = Status::gone;
  std::string bytes;
  CardStamp stamp;
};

class ContactFolder {
 public:
  virtual ~ContactFolder() = default;

  // The folder's host path (for messages and for opening a card elsewhere).
  virtual std::u16string path() const = 0;
  // The card files, in no particular order.
  virtual std::vector<std::u16string> list() = 0;
  // The stamp of a card file; none when it does not exist or is no card.
  virtual std::optional<CardStamp> stamp(std::u16string_view name) = 0;
  // The bytes of a card file (at most max_bytes); none when it cannot be
  // read or is larger.
  virtual std::optional<std::string> read(std::u16string_view name, size_t max_bytes) = 0;
  // The stamp and the bytes of a card together, as loading wants them. The
  // default asks stamp and read; a folder on disk does it with one open and
  // one fstat.
  virtual CardBytes read_card(std::u16string_view name, size_t max_bytes) {
    CardBytes out;
    std::optional<CardStamp> found = stamp(name);
    if (!found) return out;
    out.stamp = *found;
    if (found->size > max_bytes) {
      out.status = CardBytes::Status::too_large;
      return out;
    }
    std::optional<std::string> bytes = read(name, max_bytes);
    if (!bytes) {
      out.status = stamp(name) ? CardBytes::Status::unreadable : CardBytes::Status::gone;
      return out;
    }
    out.bytes = std::move(*bytes);
    out.status = CardBytes::Status::ok;
    return out;
  }
  // Whether read_card may be called from several threads at once.
  virtual bool reads_in_parallel() const { return false; }
  // Replaces (or creates) a card file atomically: a temporary file in the
  // same folder, written, synced and renamed over the old one. A crash at any
  // point leaves the old content or the new one, never a mix.
  virtual bool write(std::u16string_view name, std::string_view bytes) = 0;
  // Changes a card from what it holds now (a read-modify-write). Under the
  // folder's card lock, which every Teldora writer of a card takes, the card
  // is read and its bytes handed to change; the result replaces the file as
  // write does. Programs outside Teldora take no lock, so when the card was
  // replaced between the read and the rename, the new content is read and
  // change called again (a few times at most): change must depend on its
  // argument only. Returning the bytes unchanged writes nothing.
  //
  // Only a regular file at the card's own name is written. A symbolic link
  // is refused (reading through it is fine): writing through it would change
  // a file outside the folder or another card, and replacing it would cut
  // the link. A card that is gone stays gone: the outcome is gone. Every
  // error names the card.
  virtual FolderOutcome rewrite(std::u16string_view name, size_t max_bytes,
                                const std::function<std::string(const std::string&)>& change) = 0;
  // Moves a card file to the desktop's trash (never deletes it outright),
  // under the card lock.
  virtual FolderOutcome remove(std::u16string_view name) = 0;

  // The book's index file, read and written atomically under a lock so that
  // two programs on one book do not lose each other's identifiers. The
  // update function gets the current content (empty when none) and returns
  // the new one; nothing is written when it returns the same text. The lock
  // is waited for a few seconds at most. Under the same lock, temporary
  // files that killed writers left in the contacts folder and the book are
  // removed.
  virtual IndexUpdate update_index(const std::function<std::string(const std::string&)>& update) = 0;

  // The host path of the book's folder (favorites.dat lives there), or empty
  // when the folder has none.
  virtual std::u16string book_path() const = 0;

  // Why the last failed write, remove or index update failed, in the
  // system's words ("Permission denied"); empty when it gave no reason.
  virtual std::string last_error() const { return {}; }

  // Starts reporting changes through post (any thread may call it): the
  // cards' as StoreChange from the cards, the book's favorites.dat's as
  // StoreChange from the favourites. False when the folder cannot be watched.
  virtual bool watch(std::function<void(Message)> post) = 0;

  // The host path of a card, for handing it to the desktop.
  virtual std::u16string card_path(std::u16string_view name) const = 0;
};

// A folder on disk. A missing one reads as empty and is created (0700) by
// the first write of a card or by watch, never by reading. Changes are
// watched with inotify.
//
// Its book is books_root/KEY, KEY being book_key of the folder's real path,
// so a folder reached through a link or a different spelling of its path
// is one book. books_root is normally books_folder() ($XDG_DATA_HOME/
// teldora/books); empty means no book (identifiers then hold for one run).
//
// Earlier versions kept the index as ".teldora-ids" in the contacts folder
// and one favorites.dat beside books_root. A book that has no index yet
// adopts such an index once (it is read, never written), and with it the old
// favorites.dat, which moves into the book.
//
// before_replace, when set, runs in rewrite after the new card is in its
// temporary file and before the check of the old one and the rename: for
// tests that play another program at that moment.
std::unique_ptr<ContactFolder> make_posix_contact_folder(
    const std::u16string& path, const std::u16string& books_root,
    std::function<void(std::u16string_view name)> before_replace = {});

// The book key of a folder's real path: the 64-bit FNV-1a hash of its UTF-8
// bytes, as 16 lower-case hexadecimal digits.
std::u16string book_key(std::u16string_view real_path);

// A folder in memory for tests. Its own writes, and the "other program"
// operations below, post their change messages synchronously.
class MemoryContactFolder : public ContactFolder {
 public:
  std::u16string path() const override { return u"/memory/contacts"; }
  std::vector<std::u16string> list() override;
  std::optional<CardStamp> stamp(std::u16string_view name) override;
  std::optional<std::string> read(std::u16string_view name, size_t max_bytes) override;
  bool write(std::u16string_view name, std::string_view bytes) override;
  FolderOutcome rewrite(std::u16string_view name, size_t max_bytes,
                        const std::function<std::string(const std::string&)>& change) override;
  FolderOutcome remove(std::u16string_view name) override;
  // no_book while fail_writes is set.
  IndexUpdate update_index(const std::function<std::string(const std::string&)>& update) override;
  std::u16string book_path() const override { return book; }
  bool watch(std::function<void(Message)> post) override;
  std::u16string card_path(std::u16string_view name) const override;

  // Changes made as if by another program.
  void put(std::u16string_view name, std::string_view bytes);
  void erase(std::u16string_view name);
  void rename(std::u16string_view from, std::u16string_view to);
  // Another program replaced the book's favorites.dat.
  void favorites_changed();

  std::string index;        // the book's index file
  std::u16string book;      // book_path()
  std::vector<std::u16string> trashed;  // names removed, in order
  bool fail_writes = false; // every write and remove fails
  int writes = 0;           // successful writes

 private:
  struct File {
    std::string bytes;
    CardStamp stamp;
  };
  File* find(std::u16string_view name);
  void notify(std::u16string text);
  std::map<std::u16string, File, std::less<>> m_files;
  std::function<void(Message)> m_post;
  uint64_t m_next_inode = 1;
  int64_t m_clock = 1;
};

// Whether a file name is a card's name (see above).
bool is_card_name(std::u16string_view name);

}  // namespace teldora
