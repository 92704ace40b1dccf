#include "platform/contact_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "platform/folder_watch.h"
#include "platform/fs.h"
#include "platform/utf.h"

namespace teldora {

namespace {

constexpr fs::LetterCase kExact = fs::LetterCase::Exact;

// In the book.
constexpr char16_t kIndexName[] = u"contact-ids";
constexpr char16_t kIndexLockName[] = u"contact-ids.lock";
constexpr char16_t kFolderNote[] = u"folder";  // the contacts folder's real path, for people
constexpr char16_t kFavoritesName[] = u"favorites.dat";
constexpr char16_t kFavoritesKeysName[] = u"favorites.dat.keys";  // which card each favourite is
// Taken by every Teldora writer of a card in the folder (see rewrite).
constexpr char16_t kCardLockName[] = u"cards.lock";
// What earlier versions kept: the index in the contacts folder, one
// favorites.dat beside the books.
constexpr char16_t kOldIndexName[] = u".teldora-ids";

constexpr uint64_t kMostIndexBytes = 64u * 1024 * 1024;
// How often a rewrite starts again because another program replaced the
// card meanwhile, before it gives up.
constexpr int kRewriteTries = 8;

// What a replaced card changes: its inode, or its time, size and status
// change time when it was written in place.
struct FileState {
  uint64_t inode = 0;
  int64_t mtime_ns = 0;
  int64_t ctime_ns = 0;
  uint64_t size = 0;
  bool regular = false;
};

FileState state_of(const struct stat& st) {
  return FileState{uint64_t(st.st_ino), int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                   int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec, uint64_t(st.st_size),
                   S_ISREG(st.st_mode)};
}

// The state of what is at path, not following a link; none when nothing is.
std::optional<FileState> entry_state(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  return state_of(st);
}

// The same file with the same content. The status change time is left out:
// a rename of the file changes it.
bool same_content(const FileState& a, const FileState& b) {
  return a.regular && b.regular && a.inode == b.inode && a.mtime_ns == b.mtime_ns && a.size == b.size;
}

bool write_all(int fd, const char* data, size_t count) {
  while (count > 0) {
    ssize_t n = ::write(fd, data, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    count -= size_t(n);
  }
  return true;
}

void sync_folder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A card's bytes read through one descriptor, with the state they go with.
struct CardRead {
  std::string bytes;
  FileState state;
  int error = 0;  // errno of the failure; 0 when read
};

CardRead read_card(const std::string& host, size_t max_bytes) {
  CardRead out;
  // No link is followed and nothing but a regular file is read: O_NONBLOCK
  // keeps a FIFO put there from blocking the open.
  int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) {
    out.error = errno;
    return out;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) out.error = errno;
  else if (!S_ISREG(st.st_mode)) out.error = EINVAL;
  else if (uint64_t(st.st_size) > max_bytes) out.error = EFBIG;
  if (out.error == 0) {
    out.state = state_of(st);
    out.bytes.resize(size_t(st.st_size));
    size_t got = 0;
    while (got < out.bytes.size()) {
      ssize_t n = ::read(fd, out.bytes.data() + got, out.bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) out.error = errno;
      if (n <= 0) break;
      got += size_t(n);
    }
    out.bytes.resize(got);
  }
  ::close(fd);
  return out;
}

std::u16string strip_slashes(std::u16string path) {
  while (path.size() > 1 && path.back() == u'/') path.pop_back();
  return path;
}

// The real path a folder has, or will have once it is made: the real path of
// its deepest existing ancestor, followed by the rest as written. So a
// folder that does not exist yet has the book it will have.
std::u16string real_path_to_be(const std::u16string& path) {
  std::u16string rest;
  std::u16string at = path;
  for (;;) {
    const std::u16string real = fs::real_path(at);
    if (!real.empty()) {
      if (rest.empty()) return real;
      return (real == u"/" ? real : real + u"/") + rest;
    }
    const size_t slash = at.rfind(u'/');
    const std::u16string last = slash == std::u16string::npos ? at : at.substr(slash + 1);
    // "." and ".." below a missing folder cannot be resolved by name.
    if (at.empty() || last == u"." || last == u"..") return path;
    if (!last.empty()) rest = rest.empty() ? last : last + u"/" + rest;
    at = slash == std::u16string::npos ? u"." : slash == 0 ? u"/" : at.substr(0, slash);
  }
}

// A whole small file, exact name; none when it does not exist or is too big.
std::optional<std::string> read_whole(const std::u16string& path, uint64_t max_bytes) {
  fs::NativeFile file(path, fs::OpenMode::Read, 0644, kExact);
  if (!file.is_open()) return std::nullopt;
  uint64_t size = file.size();
  if (size > max_bytes) return std::nullopt;
  std::string bytes(size_t(size), '\0');
  size_t got = size ? file.read(bytes.data(), bytes.size()) : 0;
  bytes.resize(got);
  return bytes;
}

class PosixContactFolder : public ContactFolder {
 public:
  // A missing folder is made only when a card is written or the folder is
  // watched: looking at an address book writes nothing.
  PosixContactFolder(std::u16string path, const std::u16string& books_root,
                     std::function<void(std::u16string_view)> before_replace)
      : m_path(strip_slashes(std::move(path))), m_before_replace(std::move(before_replace)) {
    if (!books_root.empty()) {
      m_real = real_path_to_be(m_path);
      m_books = strip_slashes(books_root);
      m_book = m_books + u"/" + book_key(m_real);
    }
  }

  ~PosixContactFolder() override {
    m_watch.reset();
    m_book_watch.reset();
  }

  std::u16string path() const override { return m_path; }

  std::vector<std::u16string> list() override {
    // The listing says what each entry is: only a link (or an entry of a
    // file system that does not say) needs a stat, to leave out a link to a
    // folder.
    std::vector<std::u16string> names;
    const std::string host = to_host_bytes(m_path);
    DIR* dir = ::opendir(host.empty() ? "." : host.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
      if (entry->d_type == DT_DIR) continue;
      std::u16string name = from_host_bytes(entry->d_name);
      if (!is_card_name(name)) continue;
      if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode)) continue;
      }
      names.push_back(std::move(name));
    }
    ::closedir(dir);
    return names;
  }

  // read_card keeps nothing of its own between calls.
  bool reads_in_parallel() const override { return true; }

  CardBytes read_card(std::u16string_view name, size_t max_bytes) override {
    // One open and one fstat: the stamp is the opened file's, so it goes with
    // the bytes read. A link is followed, as stamp and read follow it.
    CardBytes out;
    if (!is_card_name(name)) return out;
    const std::string host = to_host_bytes(card_path(name));
    int fd;
    do {
      fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      out.status = errno == ENOENT || errno == ENOTDIR || errno == ELOOP ? CardBytes::Status::gone
                                                                         : CardBytes::Status::unreadable;
      return out;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      out.status = CardBytes::Status::unreadable;
    } else if (S_ISDIR(st.st_mode)) {
      out.status = CardBytes::Status::gone;
    } else {
      out.stamp = CardStamp{int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec, uint64_t(st.st_size),
                            uint64_t(st.st_ino)};
      if (uint64_t(st.st_size) > max_bytes) {
        out.status = CardBytes::Status::too_large;
      } else if (!S_ISREG(st.st_mode)) {
        // A FIFO or a device named like a card is never read.
        out.status = CardBytes::Status::unreadable;
      } else {
        // What a read error leaves is what was read, as with read().
        out.bytes.resize(size_t(st.st_size));
        size_t got = 0;
        while (got < out.bytes.size()) {
          const ssize_t n = ::read(fd, out.bytes.data() + got, out.bytes.size() - got);
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) break;
          got += size_t(n);
        }
        out.bytes.resize(got);
        out.status = CardBytes::Status::ok;
      }
    }
    ::close(fd);
    return out;
  }

  std::optional<CardStamp> stamp(std::u16string_view name) override {
    if (!is_card_name(name)) return std::nullopt;
    std::u16string full = card_path(name);
    if (fs::is_folder(full, kExact)) return std::nullopt;
    std::optional<fs::Stamp> s = fs::stamp(full);
    if (!s) return std::nullopt;
    return CardStamp{s->mtime_ns, s->size, s->inode};
  }

  std::optional<std::string> read(std::u16string_view name, size_t max_bytes) override {
    if (!is_card_name(name)) return std::nullopt;
    return read_whole(card_path(name), max_bytes);
  }

  bool write(std::u16string_view name, std::string_view bytes) override {
    if (!is_card_name(name)) return false;
    if (!fs::is_folder(m_path, kExact) && !noted(fs::make_folders(m_path, 0700, kExact))) return false;
    return noted(fs::replace_file(card_path(name), bytes, 0600, kExact));
  }

  FolderOutcome rewrite(std::u16string_view name, size_t max_bytes,
                        const std::function<std::string(const std::string&)>& change) override {
    if (!is_card_name(name)) return {false, "not a card: " + to_utf8(host_name_for_people(name))};
    std::unique_ptr<fs::FileLock> lock = lock_cards();
    const std::string host = to_host_bytes(card_path(name));
    for (int attempt = 0; attempt < kRewriteTries; ++attempt) {
      CardRead card = ::teldora::read_card(host, max_bytes);
      if (card.error != 0) return refusal(name, card.error);
      std::string next = change(card.bytes);
      if (next == card.bytes) return {true, {}};
      Replaced replaced = replace_if_unchanged(name, host, next, card.state);
      if (replaced == Replaced::Done) return {true, {}};
      if (replaced == Replaced::Gone) return refusal(name, ENOENT);
      if (replaced == Replaced::Failed) return failure(name, "could not write");
      // Replaced by another program meanwhile: change what it wrote.
    }
    return {false, "the card " + to_utf8(host_name_for_people(name)) + " kept changing while it was written; nothing was changed"};
  }

  FolderOutcome remove(std::u16string_view name) override {
    if (!is_card_name(name)) return {false, "not a card: " + to_utf8(host_name_for_people(name))};
    // A rewrite holding the lock has read the card; it must not put it back.
    std::unique_ptr<fs::FileLock> lock = lock_cards();
    fs::TrashResult trashed = fs::move_to_trash(card_path(name));
    if (!trashed.ok) m_error = trashed.error;
    return {trashed.ok, trashed.error};
  }

  IndexUpdate update_index(const std::function<std::string(const std::string&)>& update) override {
    if (m_book.empty() || !make_book()) {
      noted(false);
      return IndexUpdate::no_book;
    }
    fs::FileLock lock(m_book + u"/" + kIndexLockName);
    if (!lock.locked()) {
      m_error = lock.error();
      return IndexUpdate::failed;
    }
    sweep();
    const std::u16string index_path = m_book + u"/" + kIndexName;
    std::string current;
    bool adopted = false;
    if (fs::stamp(index_path)) {
      std::optional<std::string> bytes = read_whole(index_path, kMostIndexBytes);
      if (!bytes) {
        noted(false);
        return IndexUpdate::failed;
      }
      current = std::move(*bytes);
    } else if (std::optional<std::string> old = read_whole(card_path(kOldIndexName), kMostIndexBytes)) {
      // A folder an earlier version used: its identifiers carry over (the
      // favourites name them), and so do the favourites of those days.
      current = std::move(*old);
      adopted = true;
    }
    std::string next = update(current);
    if (next == current && !adopted) return IndexUpdate::stored;
    if (!noted(fs::replace_file(index_path, next, 0600, kExact))) return IndexUpdate::failed;
    if (adopted) adopt_old_favorites();
    return IndexUpdate::stored;
  }

  std::u16string book_path() const override { return m_book; }

  std::string last_error() const override { return m_error; }

  bool watch(std::function<void(Message)> post) override {
    // The program shows the folder from now on: it is made, so that cards
    // another program puts there are seen.
    if (!fs::is_folder(m_path, kExact)) fs::make_folders(m_path, 0700, kExact);
    m_watch = make_inotify_folder_watch(to_host_bytes(m_path), post);
    if (m_watch && !m_book.empty() && make_book()) {
      FolderWatchOptions options;
      options.source = msg::StoreChange::Source::Favorites;
      options.reported = [](std::u16string_view name) { return name == kFavoritesName; };
      m_book_watch = make_inotify_folder_watch(to_host_bytes(m_book), std::move(post), std::move(options));
    }
    return m_watch != nullptr;
  }

  std::u16string card_path(std::u16string_view name) const override {
    return m_path + u"/" + std::u16string(name);
  }

 private:
  enum class Replaced { Done, Moved, Gone, Failed };

  // The card lock in the book. None when the folder has no book or the lock
  // cannot be had: then the checks before the rename are all there is, as
  // for the programs that take no lock.
  std::unique_ptr<fs::FileLock> lock_cards() {
    if (m_book.empty() || !make_book()) return nullptr;
    auto lock = std::make_unique<fs::FileLock>(m_book + u"/" + kCardLockName, 0600, fs::FileLock::kSharedWaitMs);
    return lock->locked() ? std::move(lock) : nullptr;
  }

  // Puts bytes at the card's name when the card there is still the one
  // read (state); Moved when another program replaced it meanwhile.
  Replaced replace_if_unchanged(std::u16string_view name, const std::string& host, const std::string& bytes,
                                const FileState& state) {
    std::string temp = host + ".tmp-XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
      noted(false);
      return Replaced::Failed;
    }
    // The card's permissions carry over.
    struct stat st {};
    bool ok = ::lstat(host.c_str(), &st) == 0 ? ::fchmod(fd, st.st_mode & 07777) == 0 : true;
    ok = ok && write_all(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok) return discard(temp, Replaced::Failed);
    if (m_before_replace) m_before_replace(name);

    std::optional<FileState> current = entry_state(host);
    if (!current) return discard(temp, Replaced::Gone);
    if (!same_content(*current, state) || current->ctime_ns != state.ctime_ns) return discard(temp, Replaced::Moved);
    // An exchange instead of a rename where the file system has one: it
    // fails when the card was deleted in the instant since the check (so it
    // stays deleted), and what it took away can be checked once more.
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, host.c_str(), RENAME_EXCHANGE) == 0) {
      std::optional<FileState> taken = entry_state(temp);
      if (!taken || !same_content(*taken, state)) {
        // Replaced in that instant: its version goes back, and is changed.
        // Should that fail, it stays under the temporary name rather than
        // being lost.
        if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, host.c_str(), RENAME_EXCHANGE) != 0) {
          noted(false);
          return Replaced::Failed;
        }
        return discard(temp, Replaced::Moved);
      }
      ::unlink(temp.c_str());
      sync_folder(to_host_bytes(m_path));
      return Replaced::Done;
    }
    if (errno == ENOENT) return discard(temp, Replaced::Gone);
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return discard(temp, Replaced::Failed);
    if (::rename(temp.c_str(), host.c_str()) != 0) return discard(temp, Replaced::Failed);
    sync_folder(to_host_bytes(m_path));
    return Replaced::Done;
  }

  // Removes a temporary file, keeping the failure's errno.
  Replaced discard(const std::string& temp, Replaced result) {
    if (result == Replaced::Failed) noted(false);
    const int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    return result;
  }

  FolderOutcome failure(std::u16string_view name, const std::string& what) {
    return {false, what + " the card " + to_utf8(host_name_for_people(name)) + (m_error.empty() ? std::string() : ": " + m_error)};
  }

  // Why a card cannot be rewritten (errno of the failure), naming it.
  FolderOutcome refusal(std::u16string_view name, int error) {
    const std::string card = to_utf8(host_name_for_people(name));
    if (error == ENOENT) return {false, "the card " + card + " no longer exists", true};
    if (error == EFBIG) return {false, "the card " + card + " is too big to be read"};
    if (error == EINVAL) return {false, "the card " + card + " is not a regular file"};
    if (error != ELOOP) {
      m_error = std::strerror(error);
      return failure(name, "could not read");
    }
    // A symbolic link. Where it leads only shapes the message.
    const std::u16string real = fs::real_path(card_path(name));
    const std::u16string folder = fs::real_path(m_path);
    const size_t slash = real.rfind(u'/');
    const bool inside = !real.empty() && !folder.empty() && slash != std::u16string::npos &&
                        std::u16string_view(real).substr(0, slash) == folder;
    if (!inside) {
      return {false, "the card " + card + " is a link to " + (real.empty() ? std::string("nothing") : to_utf8(host_name_for_people(real))) +
                         ", outside the contacts folder; Teldora changes no file through a link"};
    }
    return {false, "the card " + card + " is a link to the card " + to_utf8(host_name_for_people(real.substr(slash + 1))) +
                       "; Teldora changes a card only where it is a file of its own"};
  }

  // Keeps the system's reason of a failure (errno is still the failed
  // call's here) for whoever reports it to a person.
  bool noted(bool ok) {
    if (!ok) m_error = errno != 0 ? std::strerror(errno) : "";
    return ok;
  }

  // The book's folder, made 0700 with a note of whose book it is.
  bool make_book() {
    if (fs::is_folder(m_book, kExact)) return true;
    if (!fs::make_folders(m_book, 0700, kExact)) return false;
    fs::replace_file(m_book + u"/" + kFolderNote, to_host_bytes(m_real) + "\n", 0600, kExact);
    return true;
  }

  // Temporary files of writers that were killed before their rename, in
  // the contacts folder (cards) and in the book (the index, favourites).
  // Once a minute at most: a listing of a big folder is not free.
  void sweep() {
    const uint64_t now = tick_count_us();
    if (m_last_sweep_us != 0 && now - m_last_sweep_us < 60 * 1000 * 1000) return;
    m_last_sweep_us = now;
    fs::sweep_temporary_files(m_path, [](std::u16string_view name) { return is_card_name(name); });
    fs::sweep_temporary_files(m_book, [](std::u16string_view name) {
      return name == kIndexName || name == kFavoritesName || name == kFavoritesKeysName || name == kFolderNote;
    });
  }

  void adopt_old_favorites() {
    const std::u16string old_path = m_books.substr(0, m_books.rfind(u'/') + 1) + kFavoritesName;
    const std::u16string new_path = m_book + u"/" + kFavoritesName;
    if (m_books.find(u'/') == std::u16string::npos || fs::stamp(new_path)) return;
    std::optional<std::string> bytes = read_whole(old_path, kMostIndexBytes);
    if (bytes && fs::replace_file(new_path, *bytes, 0600, kExact)) fs::remove_file(old_path, kExact);
  }

  std::u16string m_path;
  std::u16string m_real;   // the real path the book is keyed by
  std::u16string m_books;  // the folder of all books
  std::u16string m_book;   // empty: no book
  std::string m_error;
  uint64_t m_last_sweep_us = 0;
  std::function<void(std::u16string_view)> m_before_replace;
  std::unique_ptr<FolderWatch> m_watch;
  std::unique_ptr<FolderWatch> m_book_watch;
};

}  // namespace

std::unique_ptr<ContactFolder> make_posix_contact_folder(const std::u16string& path, const std::u16string& books_root,
                                                         std::function<void(std::u16string_view)> before_replace) {
  return std::make_unique<PosixContactFolder>(path, books_root, std::move(before_replace));
}

}  // namespace teldora
