#include "platform/fontconfig_watches.h"

#include <expat.h>
#include <fontconfig/fontconfig.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "platform/utf.h"
#include "platform/whole_file.h"

namespace teldora {

namespace {

// The variables fontconfig reads: its own (every FC_ and FONTCONFIG_ one),
// the homes and data folders its configuration names, the locale it takes
// the default languages from, the desktop it matches <test name="desktop">
// against, and the time its caches are stamped with.
constexpr const char* kVariables[] = {
    "HOME",     "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS",         "XDG_CACHE_HOME",
    "LANG",     "LC_ALL",          "LC_CTYPE",      "XDG_CURRENT_DESKTOP",   "SOURCE_DATE_EPOCH",
};

std::string env8(const char* name) {
  const char* value = ::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string xdg_config_home() {
  const std::string value = env8("XDG_CONFIG_HOME");
  if (!value.empty() && value[0] == '/') return value;
  const std::string home = env8("HOME");
  return home.empty() ? std::string() : home + "/.config";
}

std::string trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

// The <include> elements of one configuration file, read with expat as
// fontconfig reads them: each element's prefix attribute and its text.
struct Includes {
  struct Include {
    std::string prefix;
    std::string name;
  };
  std::vector<Include> found;
  bool inside = false;
  Include current;

  static void XMLCALL start(void* data, const XML_Char* element, const XML_Char** attributes) {
    Includes& self = *static_cast<Includes*>(data);
    if (std::strcmp(element, "include") != 0) return;
    self.inside = true;
    self.current = Include{};
    for (const XML_Char** a = attributes; a[0]; a += 2)
      if (std::strcmp(a[0], "prefix") == 0) self.current.prefix = trimmed(a[1]);
  }
  static void XMLCALL end(void* data, const XML_Char* element) {
    Includes& self = *static_cast<Includes*>(data);
    if (!self.inside || std::strcmp(element, "include") != 0) return;
    self.inside = false;
    self.current.name = trimmed(self.current.name);
    if (!self.current.name.empty()) self.found.push_back(std::move(self.current));
  }
  static void XMLCALL text(void* data, const XML_Char* chars, int length) {
    Includes& self = *static_cast<Includes*>(data);
    if (self.inside) self.current.name.append(chars, size_t(length));
  }
};

// What expat reads of the file before the end or its first error.
std::vector<Includes::Include> includes_of(const std::string& bytes) {
  Includes includes;
  XML_Parser parser = XML_ParserCreate(nullptr);
  if (!parser) return {};
  XML_SetUserData(parser, &includes);
  XML_SetElementHandler(parser, &Includes::start, &Includes::end);
  XML_SetCharacterDataHandler(parser, &Includes::text);
  XML_Parse(parser, bytes.data(), int(bytes.size()), XML_TRUE);
  XML_ParserFree(parser);
  return std::move(includes.found);
}

// The folders fontconfig looks for a relative name of an <include> in: each
// of FONTCONFIG_PATH, then its own configuration folder.
std::vector<std::string> include_search_path(FcConfig* config) {
  std::vector<std::string> search;
  const std::string config_path = env8("FONTCONFIG_PATH");
  for (size_t start = 0; !config_path.empty();) {
    const size_t colon = config_path.find(':', start);
    const std::string part = config_path.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (!part.empty()) search.push_back(part);
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  for (const char* name : {static_cast<const char*>(nullptr), "fonts.conf"}) {
    FcChar8* file = FcConfigGetFilename(config, reinterpret_cast<const FcChar8*>(name));
    if (!file) continue;
    const std::string folder = folder_of(reinterpret_cast<const char*>(file));
    FcStrFree(file);
    if (!folder.empty() && std::find(search.begin(), search.end(), folder) == search.end()) search.push_back(folder);
  }
  return search;
}

// Where the <include> elements of one configuration file point: each name
// resolved the ways fontconfig resolves it (the user's configuration home
// for prefix "xdg", the home for "~", the search path for a relative name).
// Recorded whether or not they exist, so that making one is a change.
void add_includes(const std::string& path, const std::vector<std::string>& search, std::vector<std::string>& out) {
  const WholeFile file = read_whole_file(from_host_bytes(path), 1 << 20);
  if (file.status != WholeFile::Status::ok) return;
  const std::string home = env8("HOME");
  for (const Includes::Include& include : includes_of(file.bytes)) {
    const std::string& name = include.name;
    if (include.prefix == "xdg") {
      const std::string base = xdg_config_home();
      if (!base.empty()) out.push_back(base + "/" + name);
    } else if (name[0] == '~') {
      if (!home.empty()) out.push_back(home + name.substr(1));
    } else if (name[0] == '/') {
      out.push_back(name);
    } else {
      for (const std::string& folder : search) out.push_back(folder + "/" + name);
    }
  }
}

void add_list(FcStrList* list, std::vector<std::string>& out) {
  if (!list) return;
  while (FcChar8* item = FcStrListNext(list)) out.emplace_back(reinterpret_cast<const char*>(item));
  FcStrListDone(list);
}

}  // namespace

FontMatchCache::Watches fontconfig_watches(FcConfig* config) {
  if (!config || FcConfigGetSysRoot(config)) return {};
  std::vector<std::string> paths;
  std::vector<std::string> config_files;
  add_list(FcConfigGetConfigFiles(config), config_files);
  const std::vector<std::string> search = include_search_path(config);
  for (const std::string& file : config_files) {
    paths.push_back(file);
    // A file added to or removed from the folder changes its time.
    if (!folder_of(file).empty()) paths.push_back(folder_of(file));
    add_includes(file, search, paths);
  }
  // The user's own configuration, in the places fontconfig's shipped
  // configuration reads it from.
  const std::string config_home = xdg_config_home();
  if (!config_home.empty()) {
    paths.push_back(config_home + "/fontconfig/fonts.conf");
    paths.push_back(config_home + "/fontconfig/conf.d");
  }
  const std::string home = env8("HOME");
  if (!home.empty()) {
    paths.push_back(home + "/.fonts.conf");
    paths.push_back(home + "/.fonts.conf.d");
  }
  add_list(FcConfigGetConfigDirs(config), paths);
  // The font folders and every folder below them that fontconfig scanned:
  // a font added or removed changes its folder's time.
  add_list(FcConfigGetFontDirs(config), paths);

  FontMatchCache::Watches watches{"fontconfig", "program", "env-prefix FC_", "env-prefix FONTCONFIG_"};
  for (const char* name : kVariables) watches.push_back(std::string("env ") + name);
  std::unordered_set<std::string> seen;
  for (const std::string& path : paths)
    if (!path.empty() && seen.insert(path).second) watches.push_back("path " + path);
  return watches;
}

}  // namespace teldora
