#pragma once
// The folder of vCard files behind the contact store (a vdir): one contact a
// file, plus the store's hidden index of identifiers.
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

// What changes when a card file is rewritten.
struct CardStamp {
  int64_t mtime_ns = 0;
  uint64_t size = 0;
  uint64_t inode = 0;
  bool operator==(const CardStamp&) const = default;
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
  // Replaces (or creates) a card file atomically: a temporary file in the
  // same folder, written, synced and renamed over the old one. A crash at any
  // point leaves the old content or the new one, never a mix.
  virtual bool write(std::u16string_view name, std::string_view bytes) = 0;
  virtual bool remove(std::u16string_view name) = 0;

  // The hidden index file, read and written atomically under a lock so that
  // two programs on one folder do not lose each other's identifiers. The
  // update function gets the current content (empty when none) and returns
  // the new one; nothing is written when it returns the same text.
  virtual bool update_index(const std::function<std::string(const std::string&)>& update) = 0;

  // Starts reporting changes through post (any thread may call it). False
  // when the folder cannot be watched.
  virtual bool watch(std::function<void(Message)> post) = 0;

  // The host path of a card, for handing it to the desktop.
  virtual std::u16string card_path(std::u16string_view name) const = 0;
};

// A folder on disk, created (0700) when missing. Changes are watched with
// inotify.
std::unique_ptr<ContactFolder> make_posix_contact_folder(const std::u16string& path);

// A folder in memory for tests. Its own writes, and the "other program"
// operations below, post their change messages synchronously.
class MemoryContactFolder : public ContactFolder {
 public:
  std::u16string path() const override { return u"/memory/contacts"; }
  std::vector<std::u16string> list() override;
  std::optional<CardStamp> stamp(std::u16string_view name) override;
  std::optional<std::string> read(std::u16string_view name, size_t max_bytes) override;
  bool write(std::u16string_view name, std::string_view bytes) override;
  bool remove(std::u16string_view name) override;
  bool update_index(const std::function<std::string(const std::string&)>& update) override;
  bool watch(std::function<void(Message)> post) override;
  std::u16string card_path(std::u16string_view name) const override;

  // Changes made as if by another program.
  void put(std::u16string_view name, std::string_view bytes);
  void erase(std::u16string_view name);
  void rename(std::u16string_view from, std::u16string_view to);

  std::string index;        // the hidden index file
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
