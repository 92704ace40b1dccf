// move_to_trash: the freedesktop.org trash, home trash and top-directory
// trashes.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

#include "platform/fs.h"
#include "platform/host.h"
#include "platform/utf.h"

namespace teldora::fs {

namespace {

// relative stays false for the home trash, whose info files record an absolute Path=. choose_trash
// sets it together with topdir for a trash on another file system.
struct Trash {
  std::string folder;      // holds files/ and info/
  std::string topdir;      // for a top-directory trash: Path= is relative to it
  bool relative = false;
};

std::string error_text(const std::string& what, const std::string& path, int error) {
  return what + " " + path + ": " + std::strerror(error);
}

// Works on the text alone: "/a/b" gives "/a", "/a" gives "/", and a name without a slash gives
// ".". Both "/" and "." are their own parents, so a caller that climbs must stop there.
std::string parent_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The device of path, or of its nearest existing parent.
bool device_of(std::string path, dev_t& device) {
  struct stat st {};
  // The trash may not exist yet, so a failed stat moves up one level: a new folder would land on
  // the file system of its nearest existing parent.
  while (::stat(path.c_str(), &st) != 0) {
    if (path == "/" || path == ".") return false;
    path = parent_of(path);
  }
  device = st.st_dev;
  return true;
}

// A folder made 0700 when missing, with its missing parents; an existing one
// must be a real folder (not a link) of this user.
bool private_folder(const std::string& path, std::string& error) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) {
      error = error_text("cannot look at", path, errno);
      return false;
    }
    const std::string parent = parent_of(path);
    // Missing parents are made first by recursion and pass the same checks. A parent that already
    // exists is not checked, so it may belong to root. Comparing with path ends the recursion at
    // "/" and ".".
    if (parent != path && ::lstat(parent.c_str(), &st) != 0 && !private_folder(parent, error)) return false;
    // EEXIST is no failure here: another process may have made the folder since the first lstat,
    // and the checks below then judge it.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
      error = error_text("cannot make the trash folder", path, errno);
      return false;
    }
    // The parent's lstat may have overwritten st, so the folder itself is read again before its
    // type and owner are tested.
    if (::lstat(path.c_str(), &st) != 0) {
      error = error_text("cannot look at", path, errno);
      return false;
    }
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
    error = "the trash folder " + path + " is not a folder of this user";
    return false;
  }
  return true;
}

// The trash comes before its two subfolders, and && stops at the first failure, so error describes
// the folder that failed.
bool usable(const std::string& trash, std::string& error) {
  return private_folder(trash, error) && private_folder(trash + "/files", error) &&
         private_folder(trash + "/info", error);
}

// The top directory of the file system that holds folder (its mount point).
std::string top_directory(const std::string& folder, dev_t device) {
  // folder must be absolute, since "." would be its own parent without end. With a drive mounted
  // at /media/usb, /media/usb/a/b climbs to /media/usb and stops, because /media is on another
  // device.
  std::string top = folder;
  while (top != "/") {
    const std::string up = parent_of(top);
    struct stat st {};
    if (::stat(up.c_str(), &st) != 0 || st.st_dev != device) break;
    top = up;
  }
  return top;
}

// Chooses by device number, because rename cannot move a file from one file system to another.
bool choose_trash(const std::string& folder, Trash& trash, std::string& error) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) {
    error = error_text("cannot look at", folder, errno);
    return false;
  }
  const std::u16string data_home = host::data_home();
  dev_t home_device = 0;
  if (!data_home.empty()) {
    const std::string home_trash = to_host_bytes(data_home) + "/Trash";
    if (device_of(home_trash, home_device) && home_device == st.st_dev) {
      trash.folder = home_trash;
      // Once the home trash is on the right device, its result is final: if it is unusable, the
      // trashes at the top directory are not tried.
      return usable(trash.folder, error);
    }
  }
  // Another file system: its own trash, at its top directory.
  const std::string top = top_directory(folder, st.st_dev);
  // An empty base for the root gives "/.Trash" instead of "//.Trash".
  const std::string base = top == "/" ? "" : top;
  const std::string uid = std::to_string(unsigned(::geteuid()));
  trash.topdir = top;
  trash.relative = true;
  struct stat shared {};
  std::string ignored;
  // The administrator's shared trash counts only when it is a real folder
  // with the sticky bit; otherwise the user's own one is used.
  if (::lstat((base + "/.Trash").c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX)) {
    trash.folder = base + "/.Trash/" + uid;
    // A failure here only leads on to the user's own trash, so its text goes to ignored and never
    // reaches the caller.
    if (usable(trash.folder, ignored)) return true;
  }
  trash.folder = base + "/.Trash-" + uid;
  if (usable(trash.folder, error)) return true;
  error = "no trash can take a file of " + top + " (" + error + "); the file was not deleted";
  return false;
}

// Works byte by byte, so a multi-byte character becomes several escapes: a space gives %20, and a
// UTF-8 é gives %C3%A9. Slashes stay as they are.
std::string percent_encoded(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       std::strchr("/-_.~!*'()", c) != nullptr;
    // strchr also matches the terminating zero of its list, so a zero byte has to be excluded
    // separately.
    if (plain && c != 0) {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string local_time_now() {
  time_t now = ::time(nullptr);
  struct tm local {};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

// "Anna.vcf", then "Anna.2.vcf", "Anna.3.vcf" …
std::string numbered(const std::string& name, int n) {
  // The number goes before the last dot only: "a.tar.gz" becomes "a.tar.2.gz". A name without a
  // dot, or whose only dot is the first character, gets it at the end: ".profile" becomes
  // ".profile.2".
  if (n == 1) return name;
  size_t dot = name.rfind('.');
  if (dot == 0 || dot == std::string::npos) return name + "." + std::to_string(n);
  return name.substr(0, dot) + "." + std::to_string(n) + name.substr(dot);
}

// write may take only part of the text or be interrupted by a signal, so the loop continues from
// done until everything is written.
bool write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

}  // namespace

TrashResult move_to_trash(std::u16string_view path) {
  TrashResult result;
  const std::string host = to_host_bytes(path);
  struct stat st {};
  // lstat does not follow links, so a symbolic link, even a dangling one, is trashed itself and
  // not its target.
  if (host.empty() || ::lstat(host.c_str(), &st) != 0) {
    result.error = error_text("cannot delete", host, host.empty() ? ENOENT : errno);
    return result;
  }
  size_t slash = host.rfind('/');
  const std::string name = slash == std::string::npos ? host : host.substr(slash + 1);
  char real[PATH_MAX];
  const std::string folder_as_given = slash == std::string::npos ? "." : slash == 0 ? "/" : host.substr(0, slash);
  // Only the folder is resolved, never the last name, which could be a link. The absolute result
  // serves both the device search and the recorded original path.
  if (!::realpath(folder_as_given.c_str(), real)) {
    result.error = error_text("cannot find the folder of", host, errno);
    return result;
  }
  const std::string folder = real;
  Trash trash;
  if (!choose_trash(folder, trash, result.error)) return result;

  std::string original = (folder == "/" ? "" : folder) + "/" + name;
  if (trash.relative) {
    const std::string prefix = trash.topdir == "/" ? "/" : trash.topdir + "/";
    // With topdir "/media/usb", "/media/usb/a/b.txt" is recorded as "a/b.txt".
    if (original.compare(0, prefix.size(), prefix) == 0) original = original.substr(prefix.size());
  }
  const std::string info_text =
      "[Trash Info]\nPath=" + percent_encoded(original) + "\nDeletionDate=" + local_time_now() + "\n";

  for (int n = 1; n < 10000; ++n) {
    const std::string trashed = numbered(name, n);
    const std::string info = trash.folder + "/info/" + trashed + ".trashinfo";
    const std::string target = trash.folder + "/files/" + trashed;
    // The info file is made first and exclusively: it reserves the name
    // against other programs trashing at the same time.
    int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      // The name is already reserved or used, so the next number is tried. Any other error would
      // hit the next name too and ends the attempt.
      if (errno == EEXIST) continue;
      result.error = error_text("cannot write", info, errno);
      return result;
    }
    struct stat taken {};
    if (::lstat(target.c_str(), &taken) == 0) {
      // A file without its info (left by a crash): not ours to replace.
      ::close(fd);
      ::unlink(info.c_str());
      continue;
    }
    // The info is flushed to disk before the file moves, so that a crash after the rename still
    // leaves a record of where the file came from.
    const bool written = write_all(fd, info_text) && ::fsync(fd) == 0;
    // Saved at once, because close and unlink may change errno.
    const int write_error = errno;
    ::close(fd);
    if (!written) {
      ::unlink(info.c_str());
      result.error = error_text("cannot write", info, write_error);
      return result;
    }
    // The original stays in place until this succeeds. On failure the info file is removed again,
    // which frees the reserved name.
    if (::rename(host.c_str(), target.c_str()) != 0) {
      const int error = errno;
      ::unlink(info.c_str());
      result.error = error_text("cannot move to the trash:", host, error);
      return result;
    }
    result.ok = true;
    result.trashed_path = from_host_bytes(target);
    return result;
  }
  result.error = "the trash holds too many files named " + name;
  return result;
}

}  // namespace teldora::fs
