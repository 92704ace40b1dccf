/*
 * Finds the user's folders from environment variables, falling back to the password database and
 * fixed defaults, and hands them out as wide text. The internal helpers work on byte strings and
 * signal "unknown" with an empty string, which the public functions pass on. Paths from the
 * environment count only when they start with '/', and each lookup reads the environment afresh,
 * since nothing is cached. Apart from runtime_folder, which creates and checks its folder, the
 * functions do not test whether a folder exists.
 */
#include "platform/host.h"

#include <errno.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/utf.h"

namespace teldora::host {

namespace {

// Unset and set-but-empty look the same to callers. The value is copied, because a later change to
// the environment may invalidate the pointer.
std::string env8(const char* name) {
  const char* value = ::getenv(name);
  return value ? std::string(value) : std::string();
}

// "/home/anna//" becomes "/home/anna", while a lone "/" is kept so that the root does not turn
// into an empty text.
std::string without_trailing_slash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string home8() {
  std::string home = env8("HOME");
  if (!home.empty() && home[0] == '/') return without_trailing_slash(home);
  // The strings in pw point into this buffer, so it must live until pw_dir has been copied.
  std::vector<char> buffer(16384);
  passwd pw{};
  passwd* result = nullptr;
  // getpwuid_r also returns 0 when the user has no entry; only a null result tells that case
  // apart.
  if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &result) == 0 && result &&
      result->pw_dir && result->pw_dir[0] == '/')
    return without_trailing_slash(result->pw_dir);
  return {};
}

// An XDG base folder: the variable when it holds an absolute path (relative
// ones are invalid and ignored), else home + fallback.
std::string xdg8(const char* variable, const char* fallback) {
  std::string value = env8(variable);
  if (!value.empty() && value[0] == '/') return without_trailing_slash(value);
  std::string home = home8();
  // Without a home the answer is empty; the bare fallback would be an absolute path such as
  // "/.config".
  return home.empty() ? std::string() : home + fallback;
}

// XDG_DOCUMENTS_DIR from user-dirs.dirs, as xdg-user-dir reads it: a quoted
// "$HOME/..." or absolute path. Empty when the file does not set it.
std::string user_dirs_documents() {
  std::string config = xdg8("XDG_CONFIG_HOME", "/.config");
  if (config.empty()) return {};
  std::ifstream in(config + "/user-dirs.dirs");
  std::string line;
  std::string found;
  // A later valid line replaces an earlier one, and a missing file simply yields no lines.
  // Commented lines fail the key comparison because they start with '#'.
  while (std::getline(in, line)) {
    const std::string key = "XDG_DOCUMENTS_DIR=";
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    std::string value = line.substr(start + key.size());
    // Trailing blanks and a carriage return go first, or the closing quote would not be the last
    // character.
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t'))
      value.pop_back();
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    if (value.compare(0, 5, "$HOME") == 0) {
      std::string home = home8();
      if (home.empty()) continue;
      // With the home /home/anna, "$HOME/Papers" becomes "/home/anna/Papers".
      value = home + value.substr(5);
    }
    if (!value.empty() && value[0] == '/') found = without_trailing_slash(value);
  }
  return found;
}

}  // namespace

std::u16string env(std::string_view name) { return from_utf8(env8(std::string(name).c_str())); }

std::u16string executable_path() {
  std::vector<char> buffer(4096);
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    // readlink adds no terminator and cuts a long path silently, so a completely filled buffer may
    // hold only part of it. The size then doubles from 4096 bytes up to 1 MiB before giving up.
    if (static_cast<size_t>(n) < buffer.size()) return from_utf8(std::string_view(buffer.data(), n));
    if (buffer.size() >= (1u << 20)) return {};
    buffer.resize(buffer.size() * 2);
  }
}

std::u16string home_folder() { return from_utf8(home8()); }
std::u16string config_home() { return from_utf8(xdg8("XDG_CONFIG_HOME", "/.config")); }
std::u16string data_home() { return from_utf8(xdg8("XDG_DATA_HOME", "/.local/share")); }
std::u16string cache_home() { return from_host_bytes(xdg8("XDG_CACHE_HOME", "/.cache")); }

// The user's settings file wins over the environment variable, and Documents in the home is the
// last choice.
std::u16string documents_folder() {
  std::string documents = user_dirs_documents();
  if (documents.empty()) {
    std::string value = env8("XDG_DOCUMENTS_DIR");
    if (!value.empty() && value[0] == '/') documents = without_trailing_slash(value);
  }
  if (documents.empty()) {
    std::string home = home8();
    if (!home.empty()) documents = home + "/Documents";
  }
  return from_utf8(documents);
}

std::u16string temp_folder() {
  std::string value = env8("TMPDIR");
  if (value.empty() || value[0] != '/') value = "/tmp";
  return from_utf8(without_trailing_slash(value));
}

std::u16string runtime_folder() {
  std::string base = env8("XDG_RUNTIME_DIR");
  std::string folder;
  if (!base.empty() && base[0] == '/')
    folder = without_trailing_slash(base) + "/teldora";
  else
    folder = "/tmp/teldora-" + std::to_string(::getuid());
  // Only the last folder is made, so a missing base gives an empty result. An existing folder is
  // accepted here and judged below.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  // Another user may have made the folder first (in /tmp anyone can), or it
  // may be a link: then it is not ours to put a lock and a socket in.
  struct stat st {};
  // lstat makes a link fail the folder test. The mask includes the set-id and sticky bits, so the
  // mode must be exactly 0700.
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & 07777) != 0700)
    return {};
  return from_utf8(folder);
}

unsigned user_id() { return static_cast<unsigned>(::getuid()); }

}  // namespace teldora::host
