#include "platform/contact_folder.h"

#include <cerrno>
#include <cstring>

#include "platform/folder_watch.h"
#include "platform/fs.h"
#include "platform/utf.h"

namespace teldora {

namespace {

constexpr char16_t kIndexName[] = u".teldora-ids";
constexpr char16_t kIndexLockName[] = u".teldora-ids.lock";

class PosixContactFolder : public ContactFolder {
 public:
  explicit PosixContactFolder(std::u16string path) : m_path(std::move(path)) {
    while (m_path.size() > 1 && m_path.back() == u'/') m_path.pop_back();
    if (!fs::is_folder(m_path)) fs::make_folders(m_path, 0700);
  }

  ~PosixContactFolder() override { m_watch.reset(); }

  std::u16string path() const override { return m_path; }

  std::vector<std::u16string> list() override {
    std::vector<std::u16string> names;
    for (const fs::DirEntry& entry : fs::list_folder(m_path)) {
      if (!entry.is_folder && is_card_name(entry.name)) names.push_back(entry.name);
    }
    return names;
  }

  std::optional<CardStamp> stamp(std::u16string_view name) override {
    if (!is_card_name(name)) return std::nullopt;
    std::u16string full = card_path(name);
    if (fs::is_folder(full)) return std::nullopt;
    std::optional<fs::Stamp> s = fs::stamp(full);
    if (!s) return std::nullopt;
    return CardStamp{s->mtime_ns, s->size, s->inode};
  }

  std::optional<std::string> read(std::u16string_view name, size_t max_bytes) override {
    fs::NativeFile file(card_path(name), fs::OpenMode::Read);
    if (!file.is_open()) return std::nullopt;
    uint64_t size = file.size();
    if (size > max_bytes) return std::nullopt;
    std::string bytes(size_t(size), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
      size_t got = file.read(bytes.data() + done, bytes.size() - done);
      if (got == 0) break;
      done += got;
    }
    bytes.resize(done);
    return bytes;
  }

  bool write(std::u16string_view name, std::string_view bytes) override {
    if (!is_card_name(name)) return false;
    return noted(fs::replace_file(card_path(name), bytes, 0600));
  }

  bool remove(std::u16string_view name) override {
    if (!is_card_name(name)) return false;
    return noted(fs::remove_file(card_path(name)));
  }

  bool update_index(const std::function<std::string(const std::string&)>& update) override {
    fs::FileLock lock(card_path(kIndexLockName));
    if (!lock.locked()) return noted(false);
    std::string current;
    {
      fs::NativeFile file(card_path(kIndexName), fs::OpenMode::Read);
      if (file.is_open()) {
        uint64_t size = file.size();
        if (size > 64u * 1024 * 1024) return false;
        current.resize(size_t(size));
        size_t got = size ? file.read(current.data(), current.size()) : 0;
        current.resize(got);
      }
    }
    std::string next = update(current);
    if (next == current) return true;
    return noted(fs::replace_file(card_path(kIndexName), next, 0600));
  }

  std::string last_error() const override { return m_error; }

  bool watch(std::function<void(Message)> post) override {
    m_watch = make_inotify_folder_watch(fs::resolve(m_path), std::move(post));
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

  std::u16string m_path;
  std::string m_error;
  std::unique_ptr<FolderWatch> m_watch;
};

}  // namespace

std::unique_ptr<ContactFolder> make_posix_contact_folder(const std::u16string& path) {
  return std::make_unique<PosixContactFolder>(path);
}

}  // namespace teldora
