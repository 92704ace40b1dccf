// The settings store on one text file in the registry export format:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Quarn]
//   "Log"=dword:00000001
//   "Skin"="default"
//
// The file is UTF-8. Strings escape '\' and '"' with a backslash. Blank lines
// and lines starting with ';' are comments. Every other line that cannot be
// read (a value of another type, a hand-made typo, a value outside any key)
// is skipped when reading and written back as it stood when the file is
// rewritten.
//
// Several processes share the file. Every write takes the advisory lock on
// "<file>.lock", re-reads the file, applies its one change and replaces the
// file atomically, so no process loses another's change and a crash leaves
// the old or the new file. Reads reuse the parsed file while its stamp
// (modification time, size, inode) stays the same.

#include "platform/settings_store.h"

#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/fs.h"
#include "platform/utf.h"

namespace teldora {

namespace {

constexpr std::string_view kSignature = "Windows Registry Editor Version 5.00";
// Larger files are not ours; they are read as empty and never rewritten
// (as is anything at the path that is not a readable regular file).
constexpr uint64_t kMostBytes = 64u << 20;

struct Line {
  enum class Kind { Other, Header, Value };
  Kind kind = Kind::Other;
  std::string raw;         // the line as read, or as last written
  std::u16string key;      // Header: the path as written
  std::u16string name;     // Value: the name as written
  SettingValue value;      // Value
  size_t section = 0;      // Value: index of its header line
};

bool valid_utf8(std::string_view text) { return to_utf8(from_utf8(text)) == text; }

std::string_view trim_end(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// A quoted text with \\ and \" escapes at the start of in; advances in past
// the closing quote. None when it is not one.
std::optional<std::string> parse_quoted(std::string_view& in) {
  if (in.empty() || in[0] != '"') return std::nullopt;
  std::string out;
  size_t i = 1;
  while (i < in.size()) {
    char c = in[i];
    if (c == '"') {
      in.remove_prefix(i + 1);
      return out;
    }
    if (c == '\\') {
      if (i + 1 >= in.size() || (in[i + 1] != '\\' && in[i + 1] != '"')) return std::nullopt;
      out += in[i + 1];
      i += 2;
      continue;
    }
    out += c;
    ++i;
  }
  return std::nullopt;
}

// A value line: "NAME"=dword:XXXXXXXX or "NAME"="TEXT".
bool parse_value(std::string_view text, std::u16string& name, SettingValue& value) {
  std::string_view in = trim_end(text);
  std::optional<std::string> raw_name = parse_quoted(in);
  if (!raw_name || in.empty() || in[0] != '=') return false;
  in.remove_prefix(1);
  if (in.size() >= 6 && iequals(in.substr(0, 6), "dword:")) {
    std::string_view digits = in.substr(6);
    if (digits.empty() || digits.size() > 8) return false;
    uint32_t number = 0;
    for (char c : digits) {
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else return false;
      number = number * 16 + static_cast<uint32_t>(d);
    }
    value.type = SettingValue::Type::Dword;
    value.dword = number;
    value.text.clear();
  } else {
    std::optional<std::string> raw_text = parse_quoted(in);
    if (!raw_text || !in.empty() || !valid_utf8(*raw_text)) return false;
    value.type = SettingValue::Type::String;
    value.text = from_utf8(*raw_text);
    value.dword = 0;
  }
  if (!valid_utf8(*raw_name)) return false;
  name = from_utf8(*raw_name);
  return true;
}

std::string quote(std::u16string_view text) {
  std::string out = "\"";
  for (char c : to_utf8(text)) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

std::string value_line(std::u16string_view name, const SettingValue& value) {
  std::string line = quote(name) + "=";
  if (value.type == SettingValue::Type::Dword) {
    static const char hex[] = "0123456789abcdef";
    line += "dword:";
    for (int shift = 28; shift >= 0; shift -= 4) line += hex[(value.dword >> shift) & 0xF];
  } else {
    line += quote(value.text);
  }
  return line;
}

// The parsed file, with an index by lower-cased key path and value name.
class RegFile {
 public:
  void parse(std::string_view bytes) {
    m_lines.clear();
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    size_t section = SIZE_MAX;
    while (!bytes.empty()) {
      size_t end = bytes.find('\n');
      std::string_view text = bytes.substr(0, end);
      bytes.remove_prefix(end == bytes.npos ? bytes.size() : end + 1);
      if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      Line line;
      line.raw = std::string(text);
      std::string_view trimmed = trim_end(text);
      if (!trimmed.empty() && trimmed[0] == '[') {
        // A header that cannot be read ends the previous key: its values
        // must not be taken for that key's.
        section = SIZE_MAX;
        if (trimmed.size() > 2 && trimmed.back() == ']' && trimmed[1] != '-' &&
            valid_utf8(trimmed.substr(1, trimmed.size() - 2))) {
          line.kind = Line::Kind::Header;
          line.key = from_utf8(trimmed.substr(1, trimmed.size() - 2));
          section = m_lines.size();
        }
      } else if (!trimmed.empty() && trimmed[0] == '"' && section != SIZE_MAX) {
        if (parse_value(text, line.name, line.value)) {
          line.kind = Line::Kind::Value;
          line.section = section;
        }
      }
      m_lines.push_back(std::move(line));
    }
    reindex();
  }

  std::string serialize() const {
    std::string out;
    for (const Line& line : m_lines) {
      out += line.raw;
      out += '\n';
    }
    return out;
  }

  bool has_key(std::u16string_view key) const { return m_keys.count(fs::lower_case(key)) != 0; }

  const SettingValue* find(std::u16string_view key, std::u16string_view name) const {
    auto k = m_keys.find(fs::lower_case(key));
    if (k == m_keys.end()) return nullptr;
    auto v = k->second.values.find(fs::lower_case(name));
    return v == k->second.values.end() ? nullptr : &m_lines[v->second].value;
  }

  void add_key(std::u16string_view key) {
    if (has_key(key)) return;
    start_if_empty();
    if (!m_lines.back().raw.empty()) m_lines.push_back(Line{});
    Line header;
    header.kind = Line::Kind::Header;
    header.key = std::u16string(key);
    header.raw = "[" + to_utf8(key) + "]";
    m_lines.push_back(std::move(header));
    reindex();
  }

  void set(std::u16string_view key, std::u16string_view name, const SettingValue& value) {
    add_key(key);
    const KeyIndex& index = m_keys.at(fs::lower_case(key));
    auto v = index.values.find(fs::lower_case(name));
    if (v != index.values.end()) {
      // The name keeps the letter case it was first written in.
      Line& line = m_lines[v->second];
      line.value = value;
      line.raw = value_line(line.name, value);
    } else {
      Line line;
      line.kind = Line::Kind::Value;
      line.name = std::u16string(name);
      line.value = value;
      line.raw = value_line(name, value);
      line.section = index.header;
      size_t at = index.last + 1;
      m_lines.insert(m_lines.begin() + static_cast<ptrdiff_t>(at), std::move(line));
      for (size_t i = at + 1; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Line::Kind::Value && m_lines[i].section >= at) ++m_lines[i].section;
      }
    }
    reindex();
  }

 private:
  struct KeyIndex {
    size_t header = 0;  // the key's last header line
    size_t last = 0;    // the last header or value line of that section
    std::map<std::u16string, size_t> values;  // lower-cased name -> line
  };

  void start_if_empty() {
    if (!m_lines.empty()) return;
    Line signature;
    signature.raw = std::string(kSignature);
    m_lines.push_back(std::move(signature));
  }

  void reindex() {
    m_keys.clear();
    std::map<size_t, std::u16string> folded_sections;
    for (size_t i = 0; i < m_lines.size(); ++i) {
      Line& line = m_lines[i];
      if (line.kind == Line::Kind::Header) {
        std::u16string folded = fs::lower_case(line.key);
        KeyIndex& index = m_keys[folded];
        index.header = i;
        index.last = i;
        folded_sections[i] = std::move(folded);
      } else if (line.kind == Line::Kind::Value) {
        // A key written twice in the file reads as the editor would import
        // it: later values win, and the last section takes new values.
        KeyIndex& index = m_keys[folded_sections[line.section]];
        index.values[fs::lower_case(line.name)] = i;
        if (line.section == index.header) index.last = i;
      }
    }
  }

  std::vector<Line> m_lines;
  std::map<std::u16string, KeyIndex> m_keys;
};

bool storable(std::u16string_view text) {
  return text.find(u'\n') == text.npos && text.find(u'\r') == text.npos;
}

class FileSettingsStore : public SettingsStore {
 public:
  explicit FileSettingsStore(std::u16string path) : m_path(std::move(path)) {}

  bool open_key(std::u16string_view key) override {
    if (!storable(key) || key.empty()) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    refresh();
    if (m_file.has_key(key)) return true;
    return change([&](RegFile& file) { file.add_key(key); });
  }

  bool read(std::u16string_view key, std::u16string_view name, SettingValue& out) override {
    if (!storable(key) || key.empty()) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    refresh();
    // A read never writes: an absent key stays absent, so reading settings
    // on a fresh profile leaves no file behind.
    const SettingValue* value = m_file.find(key, name);
    if (!value) return false;
    out = *value;
    return true;
  }

  bool write(std::u16string_view key, std::u16string_view name, const SettingValue& value) override {
    if (key.empty() || !storable(key) || !storable(name)) return false;
    SettingValue stored = value;
    if (stored.type == SettingValue::Type::String) {
      stored.text = stored.text.substr(0, stored.text.find(u'\0'));
      if (!storable(stored.text)) return false;
    } else {
      stored.text.clear();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    return change([&](RegFile& file) { file.set(key, name, stored); });
  }

  uint64_t change_stamp() override {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::optional<fs::Stamp> now = fs::stamp(m_path);
    if (now != m_seen) {
      m_seen = now;
      m_change = next_settings_stamp();
    }
    return m_change;
  }

 private:
  // Loads the file unless the parsed copy is of the file as it is now.
  // Caller holds m_mutex.
  void refresh() {
    std::optional<fs::Stamp> now = fs::stamp(m_path);
    if (m_loaded && now == m_stamp) return;
    load(now);
  }

  void load(std::optional<fs::Stamp> now) {
    m_stamp = now;
    m_loaded = true;
    m_foreign = false;
    std::string bytes;
    if (now) {
      fs::NativeFile in(m_path, fs::OpenMode::Read);
      // Too large, or no regular file we can read (a FIFO, a folder, a
      // device): not ours to read, nor to replace.
      if (now->size > kMostBytes || !in.is_open()) {
        m_foreign = true;
      } else {
        bytes.resize(static_cast<size_t>(now->size));
        bytes.resize(in.read(bytes.data(), bytes.size()));
      }
    }
    m_file.parse(m_foreign ? std::string_view() : std::string_view(bytes));
  }

  // Applies one change to the file as it is on disk now, under the lock
  // shared with other processes. Caller holds m_mutex.
  template <typename F>
  bool change(F apply) {
    std::u16string folder = m_path.substr(0, m_path.rfind(u'/'));
    if (!folder.empty() && !fs::make_folders(folder, 0700)) return false;
    fs::FileLock lock(m_path + u".lock", 0600, fs::FileLock::kSharedWaitMs);
    if (!lock.locked()) return false;
    remove_stale_temporaries(folder);
    load(fs::stamp(m_path));
    if (m_foreign) return false;
    apply(m_file);
    if (!fs::replace_file(m_path, m_file.serialize(), 0600)) {
      m_loaded = false;
      return false;
    }
    m_stamp = fs::stamp(m_path);
    return true;
  }

  // A writer killed between creating its temporary file and renaming it
  // leaves "<file>.tmp-XXXXXX" behind. Temporaries are only made under the
  // lock, so while we hold it every one of them is stale.
  void remove_stale_temporaries(const std::u16string& folder) {
    std::u16string prefix = m_path.substr(m_path.rfind(u'/') + 1) + u".tmp-";
    for (const fs::DirEntry& entry : fs::list_folder(folder.empty() ? u"." : folder)) {
      if (entry.is_folder || entry.name.size() != prefix.size() + 6 ||
          entry.name.compare(0, prefix.size(), prefix) != 0)
        continue;
      fs::remove_file(folder + u"/" + entry.name);
    }
  }

  std::mutex m_mutex;
  std::u16string m_path;
  RegFile m_file;
  bool m_loaded = false;
  bool m_foreign = false;  // the file is there but not one we read or write
  std::optional<fs::Stamp> m_stamp;  // of the file m_file was parsed from
  std::optional<fs::Stamp> m_seen;   // at the last change_stamp()
  uint64_t m_change = next_settings_stamp();
};

}  // namespace

std::unique_ptr<SettingsStore> make_file_settings_store(std::u16string path) {
  return std::make_unique<FileSettingsStore>(std::move(path));
}

}  // namespace teldora
