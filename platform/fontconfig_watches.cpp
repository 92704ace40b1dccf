#include "platform/fontconfig_watches.h"

#include <fontconfig/fontconfig.h>
#include <stdlib.h>

#include <algorithm>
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

std::string without_comments(std::string_view text) {
  std::string out;
  size_t start = 0;
  for (;;) {
    const size_t open = text.find("<!--", start);
    out.append(text.substr(start, open == std::string_view::npos ? std::string_view::npos : open - start));
    if (open == std::string_view::npos) return out;
    const size_t close = text.find("-->", open + 4);
    if (close == std::string_view::npos) return out;
    start = close + 3;
  }
}

std::string xml_text(std::string_view text) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    bool replaced = false;
    if (text[i] == '&') {
      for (const auto& [entity, c] : kEntities) {
        if (text.compare(i, entity.size(), entity) == 0) {
          out += c;
          i += entity.size() - 1;
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += text[i];
  }
  const size_t first = out.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(" \t\r\n") - first + 1);
}

std::string attribute(std::string_view tag, std::string_view name) {
  for (size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
    if (at == 0 || (tag[at - 1] != ' ' && tag[at - 1] != '\t' && tag[at - 1] != '\n')) continue;
    size_t i = at + name.size();
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t')) ++i;
    if (i >= tag.size() || tag[i] != '=') continue;
    ++i;
    while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t')) ++i;
    if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
    const size_t end = tag.find(tag[i], i + 1);
    if (end == std::string_view::npos) return {};
    return xml_text(tag.substr(i + 1, end - i - 1));
  }
  return {};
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
  const std::string text = without_comments(file.bytes);
  const std::string home = env8("HOME");
  for (size_t at = text.find("<include"); at != std::string::npos; at = text.find("<include", at + 1)) {
    const size_t tag_end = text.find('>', at);
    if (tag_end == std::string::npos) return;
    const std::string_view tag(text.data() + at, tag_end - at);
    if (tag.size() > 8 && tag[8] != ' ' && tag[8] != '\t' && tag[8] != '\n' && tag[8] != '\r') continue;
    if (tag.back() == '/') continue;
    const size_t close = text.find("</include>", tag_end);
    if (close == std::string::npos) return;
    const std::string name = xml_text(std::string_view(text).substr(tag_end + 1, close - tag_end - 1));
    if (name.empty()) continue;
    const std::string prefix = attribute(tag, "prefix");
    if (prefix == "xdg") {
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
