#include "platform/fs.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/utf.h"

namespace teldora::fs {

namespace {

bool lstat_ok(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Folder entries as raw names (bytes), without "." and "..".
std::vector<std::string> raw_entries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return names;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    names.push_back(std::move(name));
  }
  ::closedir(dir);
  return names;
}

int open_flags(OpenMode mode) {
  switch (mode) {
    case OpenMode::Read: return O_RDONLY;
    case OpenMode::WriteNew: return O_WRONLY | O_CREAT | O_TRUNC;
    case OpenMode::Append: return O_WRONLY | O_CREAT;
    case OpenMode::ReadWrite: return O_RDWR | O_CREAT;
    case OpenMode::CreateNew: return O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_APPEND;
    case OpenMode::AppendOnly: return O_WRONLY | O_NOFOLLOW | O_APPEND;
  }
  return O_RDONLY;
}

std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Makes a rename in folder durable.
void sync_folder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool write_all(int fd, const char* data, size_t count) {
  while (count > 0) {
    ssize_t n = ::write(fd, data, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

// The host path of a wide path, with or without the letter-case fall-back.
std::string host_path(std::u16string_view path, LetterCase letter_case) {
  return letter_case == LetterCase::Exact ? to_host_bytes(path) : resolve(path);
}

}  // namespace

std::string resolve(std::u16string_view path) {
  std::string exact = to_host_bytes(path);
  if (exact.empty() || lstat_ok(exact)) return exact;

  // Walk the components; the first that does not exist as written is looked
  // up ignoring letter case among its folder's entries. Once one matches
  // nothing, the folder below it cannot exist, so the rest is kept as written.
  std::string out = exact[0] == '/' ? "/" : "";
  bool searching = true;
  size_t pos = 0;
  while (pos < exact.size()) {
    size_t slash = exact.find('/', pos);
    if (slash == std::string::npos) slash = exact.size();
    std::string component = exact.substr(pos, slash - pos);
    pos = slash + 1;
    if (component.empty()) continue;
    std::string prefix = out.empty() || out.back() == '/' ? out : out + "/";
    std::string candidate = prefix + component;
    if (searching && component != "." && component != ".." && !lstat_ok(candidate)) {
      std::u16string wanted = lower_case(from_host_bytes(component));
      std::vector<std::string> matches;
      for (const std::string& name : raw_entries(out.empty() ? "." : out)) {
        if (lower_case(from_host_bytes(name)) == wanted) matches.push_back(name);
      }
      if (matches.empty()) {
        searching = false;
      } else {
        // Several names may differ only in letter case; take the same one
        // every time.
        std::sort(matches.begin(), matches.end());
        candidate = prefix + matches[0];
      }
    }
    out = std::move(candidate);
  }
  if (exact.back() == '/' && out.back() != '/') out += '/';
  return out;
}

std::u16string resolve_case(std::u16string_view path) { return from_host_bytes(resolve(path)); }

NativeFile::NativeFile(std::u16string_view path, OpenMode mode, unsigned create_mode, LetterCase letter_case) {
  std::string host = host_path(path, letter_case);
  if (host.empty()) return;
  // Opened without blocking: a FIFO (or a device) named like one of our
  // files would otherwise hang open() until some writer came along. Only
  // regular files are ours to read and write; blocking is restored after.
  int fd;
  do {
    fd = ::open(host.c_str(), open_flags(mode) | O_CLOEXEC | O_NONBLOCK,
                static_cast<mode_t>(create_mode));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return;
  struct stat st {};
  const int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return;
  }
  m_fd = fd;
  if (mode == OpenMode::Append && ::lseek(m_fd, 0, SEEK_END) < 0) close();
}

NativeFile::~NativeFile() { close(); }

NativeFile::NativeFile(NativeFile&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }

NativeFile& NativeFile::operator=(NativeFile&& other) noexcept {
  if (this != &other) {
    close();
    m_fd = other.m_fd;
    other.m_fd = -1;
  }
  return *this;
}

size_t NativeFile::read(void* buffer, size_t count) {
  if (m_fd < 0) return 0;
  size_t done = 0;
  char* out = static_cast<char*>(buffer);
  while (done < count) {
    ssize_t n = ::read(m_fd, out + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

size_t NativeFile::write(const void* buffer, size_t count) {
  if (m_fd < 0) return 0;
  size_t done = 0;
  const char* in = static_cast<const char*>(buffer);
  while (done < count) {
    ssize_t n = ::write(m_fd, in + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

uint64_t NativeFile::size() const {
  struct stat st {};
  if (m_fd < 0 || ::fstat(m_fd, &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

uint64_t NativeFile::position() const {
  if (m_fd < 0) return 0;
  off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
  return pos < 0 ? 0 : static_cast<uint64_t>(pos);
}

bool NativeFile::seek(uint64_t position) {
  if (m_fd < 0) return false;
  return ::lseek(m_fd, static_cast<off_t>(position), SEEK_SET) >= 0;
}

bool NativeFile::flush() { return m_fd >= 0 && ::fsync(m_fd) == 0; }

void NativeFile::close() {
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
}

std::vector<DirEntry> list_folder(std::u16string_view folder, LetterCase letter_case) {
  std::vector<DirEntry> entries;
  std::string host = host_path(folder, letter_case);
  if (host.empty()) return entries;
  for (const std::string& name : raw_entries(host)) {
    struct stat st {};
    std::string full = host.back() == '/' ? host + name : host + "/" + name;
    // A link to a folder lists as a folder, as the shell shows it.
    bool folder_entry = ::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    entries.push_back({from_host_bytes(name), folder_entry});
  }
  return entries;
}

bool exists(std::u16string_view path) {
  std::string host = resolve(path);
  struct stat st {};
  return !host.empty() && ::stat(host.c_str(), &st) == 0;
}

bool is_folder(std::u16string_view path, LetterCase letter_case) {
  std::string host = host_path(path, letter_case);
  struct stat st {};
  return !host.empty() && ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_executable(std::u16string_view path) {
  std::string host = resolve(path);
  struct stat st {};
  return !host.empty() && ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         ::access(host.c_str(), X_OK) == 0;
}

bool make_folders(std::u16string_view path, unsigned mode, LetterCase letter_case) {
  std::string host = host_path(path, letter_case);
  if (host.empty()) return false;
  for (size_t pos = 1; pos <= host.size(); ++pos) {
    if (pos != host.size() && host[pos] != '/') continue;
    std::string part = host.substr(0, pos);
    if (::mkdir(part.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool replace_file(std::u16string_view path, std::string_view bytes, unsigned create_mode, LetterCase letter_case) {
  std::string host = host_path(path, letter_case);
  if (host.empty()) return false;
  // The old file's permissions carry over; a symbolic link is replaced by
  // the file itself only when it is the file we were given, so follow it.
  char real[PATH_MAX];
  if (::realpath(host.c_str(), real)) host = real;
  mode_t mode = static_cast<mode_t>(create_mode);
  struct stat old {};
  if (::stat(host.c_str(), &old) == 0) mode = old.st_mode & 07777;

  std::string temp = host + ".tmp-XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // Held until the rename: a sweep tells a live writer's file from a dead
  // one's by it.
  ::flock(fd, LOCK_EX | LOCK_NB);
  bool ok = ::fchmod(fd, mode) == 0 && write_all(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(temp.c_str(), host.c_str()) == 0) {
    sync_folder(folder_of(host));
    return true;
  }
  ::unlink(temp.c_str());
  return false;
}

int sweep_temporary_files(std::u16string_view folder, bool (*is_ours)(std::u16string_view name),
                          int min_age_seconds) {
  const std::string host = to_host_bytes(folder);
  if (host.empty()) return 0;
  constexpr std::string_view kMark = ".tmp-";
  constexpr size_t kTail = kMark.size() + 6;
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  int removed = 0;
  for (const std::string& name : raw_entries(host)) {
    if (name.size() <= kTail || name.compare(name.size() - kTail, kMark.size(), kMark) != 0) continue;
    const std::string_view random = std::string_view(name).substr(name.size() - 6);
    if (!std::all_of(random.begin(), random.end(), [](char c) {
          return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        })) {
      continue;
    }
    if (!is_ours(from_host_bytes(name.substr(0, name.size() - kTail)))) continue;
    const std::string full = host + "/" + name;
    int fd = ::open(full.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st {};
    const bool stale = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                       now.tv_sec - st.st_mtim.tv_sec >= min_age_seconds;
    // A writer still at work holds its file's lock (an older one's too
    // young to be stale).
    if (stale && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(full.c_str()) == 0) ++removed;
    ::close(fd);
  }
  return removed;
}

bool remove_file(std::u16string_view path, LetterCase letter_case) {
  std::string host = host_path(path, letter_case);
  return !host.empty() && ::unlink(host.c_str()) == 0;
}

std::u16string real_path(std::u16string_view path) {
  std::string host = to_host_bytes(path);
  if (host.empty()) return {};
  char real[PATH_MAX];
  if (!::realpath(host.c_str(), real)) return {};
  return from_host_bytes(real);
}

std::optional<Stamp> stamp(std::u16string_view path) {
  // The path as written, without the letter-case fall-back: this is the
  // cheap check, one stat.
  std::string host = to_host_bytes(path);
  struct stat st {};
  if (host.empty() || ::stat(host.c_str(), &st) != 0) return std::nullopt;
  Stamp s;
  s.mtime_ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s.size = static_cast<uint64_t>(st.st_size);
  s.inode = static_cast<uint64_t>(st.st_ino);
  return s;
}

FileLock::FileLock(std::u16string_view path, unsigned create_mode, int wait_ms) {
  std::string host = resolve(path);
  if (host.empty()) {
    m_error = "no lock file";
    return;
  }
  int fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, static_cast<mode_t>(create_mode));
  if (fd < 0) {
    m_error = "cannot open the lock file " + host + ": " + std::strerror(errno);
    return;
  }
  // Polled rather than waited for, so that a holder that never lets go
  // (a stopped or hung program) costs a bounded wait, not a hang.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(wait_ms, 0));
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      m_fd = fd;
      return;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      m_error = "cannot lock " + host + ": " + std::strerror(errno);
      break;
    }
    if (std::chrono::steady_clock::now() >= until) {
      m_error = "gave up after " + std::to_string(wait_ms) + " ms waiting for the lock file " + host +
                ", which another program holds";
      break;
    }
    ::usleep(2 * 1000);
  }
  ::close(fd);
}

FileLock::~FileLock() { release(); }

void FileLock::release() {
  if (m_fd >= 0) {
    ::close(m_fd);  // closing the last descriptor drops the lock
    m_fd = -1;
  }
}

}  // namespace teldora::fs
