#include "platform/contact_folder.h"

#include <cerrno>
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
// What earlier versions kept: the index in the contacts folder, one
// favorites.dat beside the books.
constexpr char16_t kOldIndexName[] = u".teldora-ids";

constexpr uint64_t kMostIndexBytes = 64u * 1024 * 1024;

std::u16string strip_slashes(std::u16string path) {
  while (path.size() > 1 && path.back() == u'/') path.pop_back();
  return path;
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
  PosixContactFolder(std::u16string path, const std::u16string& books_root) : m_path(strip_slashes(std::move(path))) {
    if (!fs::is_folder(m_path, kExact)) fs::make_folders(m_path, 0700, kExact);
    if (!books_root.empty()) {
      std::u16string real = fs::real_path(m_path);
      m_real = real.empty() ? m_path : real;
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
    std::vector<std::u16string> names;
    for (const fs::DirEntry& entry : fs::list_folder(m_path, kExact)) {
      if (!entry.is_folder && is_card_name(entry.name)) names.push_back(entry.name);
    }
    return names;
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
    return noted(fs::replace_file(card_path(name), bytes, 0600, kExact));
  }

  FolderOutcome remove(std::u16string_view name) override {
    if (!is_card_name(name)) return {false, "not a card: " + to_utf8(name)};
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
    m_watch = make_inotify_folder_watch(to_utf8(m_path), post);
    if (m_watch && !m_book.empty() && make_book()) {
      FolderWatchOptions options;
      options.source = msg::StoreChange::Source::Favorites;
      options.reported = [](std::u16string_view name) { return name == kFavoritesName; };
      m_book_watch = make_inotify_folder_watch(to_utf8(m_book), std::move(post), std::move(options));
    }
    return m_watch != nullptr;
  }

  std::u16string card_path(std::u16string_view name) const override {
    return m_path + u"/" + std::u16string(name);
  }

 private:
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
    fs::replace_file(m_book + u"/" + kFolderNote, to_utf8(m_real) + "\n", 0600, kExact);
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
  std::unique_ptr<FolderWatch> m_watch;
  std::unique_ptr<FolderWatch> m_book_watch;
};

}  // namespace

std::unique_ptr<ContactFolder> make_posix_contact_folder(const std::u16string& path,
                                                         const std::u16string& books_root) {
  return std::make_unique<PosixContactFolder>(path, books_root);
}

}  // namespace teldora
