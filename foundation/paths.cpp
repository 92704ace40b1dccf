/*
 * Finds out where the program and its data are, expands path macros, and splits, joins and
 * compares paths as text. The program paths are computed on first use and kept in g_paths;
 * expand_path and special_folder draw on them, and normalize_path builds on expand_path. The log
 * names its file through expand_path, while program_paths can itself end in fatal, so the two
 * modules call each other.
 */
#include "foundation/paths.h"

#include <mutex>

#include "foundation/log.h"
#include "platform/fs.h"
#include "platform/host.h"

namespace teldora {

namespace {

// The longest program path the device could hold; a longer one is a broken
// installation, not something to work around.
constexpr size_t kMostPathChars = 1024;

// path begins as the executable's folder and may end as the data folder, so it need not be the
// folder part of full_name.
struct ProgramPaths {
  bool computed = false;
  bool overridden = false;
  std::u16string module;  // what the host reported, or the test's value
  std::u16string full_name;
  std::u16string path;
  std::u16string name;
};

// Recursive because fatal, called with the lock held, may open the log, whose file name leads back
// into program_paths on the same thread.
std::recursive_mutex g_paths_mutex;
ProgramPaths g_paths;

size_t last_separator(const std::u16string& path) {
  size_t back = path.rfind(u'\\');
  size_t slash = path.rfind(u'/');
  // npos is the largest size_t, so taking the greater index at once would prefer a missing
  // separator to a real one. With both present the later wins: "C:\a/b" has them at 2 and 4 and
  // gives 4.
  if (back == std::u16string::npos) return slash;
  if (slash == std::u16string::npos) return back;
  return back > slash ? back : slash;
}

// Where the program's data is: beside the executable, as in a build's bin/
// folder or an unpacked copy, or, for a copy installed under a prefix
// (PREFIX/bin/teldora), in PREFIX/share/teldora. keyboard.txt ships with
// every copy, so it marks the folder.
std::u16string data_folder(const std::u16string& executable_folder) {
  if (fs::exists(executable_folder + u"/keyboard.txt")) return executable_folder;
  const std::u16string prefix = strip_separator(dir_part(executable_folder));
  // An executable folder of "/bin" leaves an empty prefix, and /share/teldora is then not tried.
  if (prefix.empty()) return executable_folder;
  const std::u16string installed = prefix + u"/share/teldora";
  return fs::exists(installed + u"/keyboard.txt") ? installed : executable_folder;
}

// The reference is used after the lock is gone. That holds because g_paths stays fixed once
// computed, until set_app_full_name_for_testing replaces it; no other thread may be using the
// paths at that moment.
const ProgramPaths& program_paths() {
  std::lock_guard<std::recursive_mutex> lock(g_paths_mutex);
  if (!g_paths.computed) {
    if (!g_paths.overridden) g_paths.module = host::executable_path();
    g_paths.full_name = g_paths.module;
    // "/opt/x/bin/teldora" gives the path "/opt/x/bin" and the name "teldora"; data_folder may
    // then turn the path into "/opt/x/share/teldora".
    g_paths.path = strip_separator(dir_part(g_paths.full_name));
    g_paths.name = file_part(g_paths.full_name);
    // Marked computed before the length check: fatal logs, and the log's file
    // name needs app_name.
    g_paths.computed = true;
    if (g_paths.module.size() >= kMostPathChars)
      fatal(u"get_app_path()", u"path is more then MAX_PATH long");
    g_paths.path = data_folder(g_paths.path);
  }
  return g_paths;
}

}  // namespace

const std::u16string& app_full_name() { return program_paths().full_name; }
const std::u16string& app_path() { return program_paths().path; }
const std::u16string& app_name() { return program_paths().name; }

void set_app_full_name_for_testing(const std::u16string& full_name) {
  std::lock_guard<std::recursive_mutex> lock(g_paths_mutex);
  // Clearing computed makes the next accessor work everything out again, including the search for
  // the data folder on disk.
  g_paths = ProgramPaths{};
  g_paths.overridden = true;
  g_paths.module = full_name;
}

std::u16string expand_path(const std::u16string& text) {
  const ProgramPaths& paths = program_paths();
  struct Macro {
    std::u16string_view name;
    int folder;  // 0: one of the program paths
    const std::u16string* value;
  };
  const Macro macros[] = {
      {u"%app_full_name%", 0, &paths.full_name},
      {u"%app_path%", 0, &paths.path},
      {u"%app_name%", 0, &paths.name},
      {u"%my_documents%", FolderPersonal, nullptr},
      {u"%windows%", FolderWindows, nullptr},
      {u"%startup%", FolderStartup, nullptr},
      {u"%programs%", FolderPrograms, nullptr},
      {u"%start_menu%", FolderStartMenu, nullptr},
      {u"%program_files%", FolderProgramFiles, nullptr},
  };
  std::u16string out;
  size_t skip = 0;
  // Only a macro at the very start counts, in exactly this letter case; elsewhere it stays as
  // ordinary text. The closing '%' keeps any name from being the beginning of another, so the
  // order of the table does not matter.
  for (const Macro& macro : macros) {
    if (!std::u16string_view(text).starts_with(macro.name)) continue;
    out = macro.value ? *macro.value : special_folder(macro.folder);
    skip = macro.name.size();
    break;
  }
  out.reserve(out.size() + text.size() - skip);
  // Separators are converted in the remaining text only; the macro's value goes in unchanged. With
  // the path "/opt/x", "%app_path%\skins" becomes "/opt/x/skins".
  for (size_t i = skip; i < text.size(); ++i) out += text[i] == u'\\' ? u'/' : text[i];
  return out;
}

// Keeps the separator, so dir_part followed by file_part gives the path back: "/a/b.txt" splits
// into "/a/" and "b.txt".
std::u16string dir_part(const std::u16string& path) {
  size_t sep = last_separator(path);
  return sep == std::u16string::npos ? std::u16string() : path.substr(0, sep + 1);
}

std::u16string file_part(const std::u16string& path) {
  size_t sep = last_separator(path);
  return sep == std::u16string::npos ? path : path.substr(sep + 1);
}

// The dot is sought in the file name alone, so dots in folder names do no harm. "a.tar.gz" gives
// "a.tar", and ".profile" gives an empty name.
std::u16string base_name(const std::u16string& path) {
  std::u16string name = file_part(path);
  size_t dot = name.rfind(u'.');
  return dot == std::u16string::npos ? name : name.substr(0, dot);
}

// Removes one separator at most: "a//" becomes "a/", and the root "/" becomes empty.
std::u16string strip_separator(const std::u16string& path) {
  if (!path.empty() && (path.back() == u'\\' || path.back() == u'/'))
    return path.substr(0, path.size() - 1);
  return path;
}

std::u16string join_path(const std::u16string& folder, const std::u16string& name) {
  // An empty folder must not add a '/', which would make a relative name absolute. The root still
  // works: "/" is stripped to nothing and gets its '/' back.
  if (folder.empty()) return name;
  return strip_separator(folder) + u'/' + name;
}

// Without the strip, "/a/b/" would be its own parent; with it the result is "/a/".
std::u16string parent_folder(const std::u16string& path) { return dir_part(strip_separator(path)); }

// Works on the text alone, so ".." and links are not resolved. Lower case comes last so that it
// covers the macro's value too.
std::u16string normalize_path(const std::u16string& text) {
  return to_lower(strip_separator(expand_path(text)));
}

bool same_path(const std::u16string& a, const std::u16string& b) {
  return normalize_path(a) == normalize_path(b);
}

std::u16string special_folder(int number) {
  // An unknown base stays empty; adding the rest to it would name a folder at the root, such as
  // "/autostart".
  auto below = [](const std::u16string& base, std::u16string_view rest) {
    return base.empty() ? std::u16string() : base + std::u16string(rest);
  };
  switch (number) {
    case FolderPersonal: return host::documents_folder();
    case FolderWindows: return u"/usr/share";
    case FolderStartup: return below(host::config_home(), u"/autostart");
    case FolderPrograms:
    case FolderStartMenu: return below(host::data_home(), u"/applications");
    // The parent of the data folder, not always of the executable's: "/opt/x/share/teldora" gives
    // "/opt/x/share".
    case FolderProgramFiles: return strip_separator(dir_part(app_path()));
    default: return {};
  }
}

std::u16string books_folder() {
  const std::u16string data = host::data_home();
  // Empty when there is no data home, so a caller has to test the result before joining a name to
  // it.
  return data.empty() ? std::u16string() : data + u"/teldora/books";
}

std::u16string to_lower(const std::u16string& text) { return fs::lower_case(text); }

}  // namespace teldora
