/*
 * Turns the things a font match depends on into short text states, stores them beside the matches
 * in a checksummed text file, and trusts the stored matches only while fresh observations give the
 * same text. On the way in, load() has parse() fill the members and all_as_seen() observe
 * everything again. Later, watch() replaces the recorded states and decides whether writing is
 * allowed, and keep() adds an answer and rewrites the whole file through serialise() and write().
 * watch() has to come before keep() for anything to reach the disk, and load() before watch() for
 * stored matches to survive it.
 */
#include "platform/font_match_cache.h"

#include <errno.h>
#include <fontconfig/fontconfig.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/fs.h"
#include "platform/whole_file.h"
#include "platform/utf.h"

extern char** environ;

namespace teldora {

namespace {

// The first line; a file of another format is a miss and is written anew.
constexpr std::string_view kHeader = "teldora font matches 1";
constexpr uint64_t kMaxBytes = 1 << 20;
// File times come from the kernel's coarse clock, which may lag the wall
// clock by a tick: a change this close before fontconfig began to read
// counts as made while it read.
constexpr int64_t kClockSlackNs = 20'000'000;

// The state is only ever compared for equality, so its wording matters just in being the same from
// run to run. The time serves watch() and keep(), which ask whether a path changed too recently.
struct Observation {
  std::string state;
  int64_t changed_ns = 0;  // the later of the path's modification and change times; 0 for others
};

int64_t ns_of(const struct timespec& t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

Observation observe_path(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    // Absence is a state like any other, so a path that appears later differs from its record.
    // Other errors keep their number for the same reason.
    if (errno == ENOENT || errno == ENOTDIR) return {"absent", 0};
    return {"error " + std::to_string(errno), 0};
  }
  const int64_t mtime = ns_of(st.st_mtim);
  const int64_t ctime = ns_of(st.st_ctim);
  std::string state = S_ISDIR(st.st_mode) ? "dir" : "file s=" + std::to_string(st.st_size);
  // The change time catches an edit whose modification time was set back, and inode and device
  // catch another file moved into the same place.
  state += " m=" + std::to_string(mtime) + " c=" + std::to_string(ctime) +
           " i=" + std::to_string(st.st_ino) + " d=" + std::to_string(st.st_dev);
  return {state, std::max(mtime, ctime)};
}

std::string program_name() {
  std::string name = program_invocation_short_name ? program_invocation_short_name : "";
  char exe[4096];
  // readlink neither terminates its result nor reports truncation, so a completely filled buffer
  // is taken as cut off and the path is left out.
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe);
  name += '\n';
  if (n > 0 && size_t(n) < sizeof exe) name.append(exe, size_t(n));
  return name;
}

Observation observe_thing(const std::string& what) {
  // Gives the rest of the name after the prefix, or null when it does not match. The pointer leads
  // into what. The space ending "env " keeps it from matching "env-prefix ".
  auto after = [&](std::string_view prefix) -> const char* {
    return what.compare(0, prefix.size(), prefix) == 0 ? what.c_str() + prefix.size() : nullptr;
  };
  if (const char* path = after("path ")) return observe_path(path);
  if (const char* name = after("env ")) {
    const char* value = ::getenv(name);
    // The "=" keeps a variable set to the word unset ("=unset") or to nothing ("=") apart from one
    // that is not set.
    return {value ? std::string("=") + value : std::string("unset"), 0};
  }
  if (const char* prefix = after("env-prefix ")) {
    std::vector<std::string> found;
    const size_t length = std::strlen(prefix);
    for (char** entry = environ; entry && *entry; ++entry)
      if (std::strncmp(*entry, prefix, length) == 0) found.emplace_back(*entry);
    // Sorted so that the order of the environment, which carries no meaning here, cannot cause a
    // miss.
    std::sort(found.begin(), found.end());
    std::string state;
    for (const std::string& entry : found) state += entry + '\n';
    return {state, 0};
  }
  if (what == "program") return {program_name(), 0};
  if (what == "fontconfig") return {std::to_string(FcGetVersion()), 0};
  return {"unknown", 0};
}

// Fields are separated by tabs and lines end in LF: both, CR and the
// backslash are escaped inside a field.
std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

// Reverses escaped(). A lone backslash at the end or an unknown escape makes the field invalid,
// and out may then hold a part of it.
bool unescape(std::string_view field, std::string& out) {
  size_t i = field.find('\\');
  out.assign(field.substr(0, i));
  if (i == std::string_view::npos) return true;
  for (; i < field.size(); ++i) {
    if (field[i] != '\\') {
      out += field[i];
      continue;
    }
    if (++i == field.size()) return false;
    switch (field[i]) {
      case '\\': out += '\\'; break;
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      default: return false;
    }
  }
  return true;
}

// There is one field more than there are tabs, so even an empty line yields one empty field and
// parse() may look at fields[0] unchecked. The views point into the line's bytes.
std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

// 64-bit FNV-1a: it detects damage, and serialise() and parse() must compute it over the same
// bytes.
uint64_t fnv1a(std::string_view bytes) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

// Sixteen digits with leading zeros, filled from the right: 255 gives 00000000000000ff.
std::string hex_of(uint64_t value) {
  char digits[17];
  for (int i = 15; i >= 0; --i) {
    digits[i] = "0123456789abcdef"[value & 15];
    value >>= 4;
  }
  digits[16] = 0;
  return digits;
}

bool flag_of(std::string_view field, bool& out) {
  if (field != "0" && field != "1") return false;
  out = field == "1";
  return true;
}

// The whole field must be a number from 0 up that fits: "12" passes, while "12x", "-1" and an
// overflowing value fail.
bool index_of(std::string_view field, int32_t& out) {
  const char* end = field.data() + field.size();
  auto [at, error] = std::from_chars(field.data(), end, out);
  return error == std::errc() && at == end && out >= 0 && !field.empty();
}

std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

FontMatchCache::FontMatchCache(std::string file) : m_file(std::move(file)) {}

std::string FontMatchCache::key_of(const std::string& family, bool bold, bool italic) {
  return family + (bold ? "\tbold" : "\tregular") + (italic ? "\titalic" : "\tupright");
}

// The attempt is marked before anything can fail, so a miss is not retried. parse() fills the
// members as it goes, hence the clearing after any failure.
void FontMatchCache::load() {
  if (m_load_tried) return;
  m_load_tried = true;
  if (m_file.empty()) return;
  const WholeFile read = read_whole_file(from_host_bytes(m_file), kMaxBytes);
  if (read.status != WholeFile::Status::ok || !parse(read.bytes) || !all_as_seen()) {
    m_seen.clear();
    m_matches.clear();
    return;
  }
  m_loaded = true;
}

bool FontMatchCache::parse(const std::string& bytes) {
  // The last line is "end", a tab and the checksum of everything before it:
  // a file cut short or changed by anyone else is not read.
  if (bytes.empty() || bytes.back() != '\n') return false;
  // Starts before the final newline to find the one ending the body. For "H\nend\tX\n", 8 bytes,
  // last is 1: the body is "H\n" and the end line has 8 - 1 - 2 = 5 bytes.
  const size_t last = bytes.rfind('\n', bytes.size() - 2);
  if (last == std::string::npos) return false;
  const std::string_view body(bytes.data(), last + 1);
  const std::string_view end_line(bytes.data() + last + 1, bytes.size() - last - 2);
  if (end_line != "end\t" + hex_of(fnv1a(body))) return false;

  size_t start = 0;
  bool header = true;
  bool has_version = false;
  while (start < body.size()) {
    const size_t newline = body.find('\n', start);
    const std::string_view line = body.substr(start, newline - start);
    start = newline + 1;
    if (header) {
      if (line != kHeader) return false;
      header = false;
      continue;
    }
    const std::vector<std::string_view> fields = fields_of(line);
    if (fields[0] == "seen" && fields.size() == 3) {
      Seen seen;
      if (!unescape(fields[1], seen.what) || !unescape(fields[2], seen.state)) return false;
      if (seen.what == "fontconfig") has_version = true;
      m_seen.push_back(std::move(seen));
    } else if (fields[0] == "match" && fields.size() == 8) {
      std::string key;
      Match match;
      if (!unescape(fields[1], key) || !unescape(fields[2], match.face.file) ||
          !index_of(fields[3], match.face.index) || !unescape(fields[4], match.face.family) ||
          !flag_of(fields[5], match.face.synth_bold) || !flag_of(fields[6], match.face.synth_italic) ||
          !unescape(fields[7], match.file_state) || match.face.file.empty())
        return false;
      // The writer takes its keys from a map, so a repeated key means the file is not one it
      // wrote.
      if (!m_matches.emplace(std::move(key), std::move(match)).second) return false;
    } else {
      return false;
    }
  }
  // Without the library's version nothing says the answers are its own.
  return !header && has_version;
}

bool FontMatchCache::all_as_seen() const {
  for (const Seen& seen : m_seen)
    if (observe_thing(seen.what).state != seen.state) return false;
  // Font files are checked on their own because rewriting one in place leaves its folder's times
  // alone.
  for (const auto& [key, match] : m_matches)
    if (observe_path(match.face.file).state != match.file_state) return false;
  return true;
}

// The pointer leads into the map and dies when the matches are cleared by watch() or forget_all().
const KeptFace* FontMatchCache::find(const std::string& key) const {
  auto found = m_matches.find(key);
  return found == m_matches.end() ? nullptr : &found->second.face;
}

void FontMatchCache::watch(const Watches& watches, int64_t not_before_ns) {
  std::vector<Seen> seen;
  bool settled = true;
  for (const std::string& what : watches) {
    Observation now = observe_thing(what);
    // With a start at 1,000,000,000 the limit is 980,000,000: a change at 985,000,000 unsettles
    // the run, one at 980,000,000 does not.
    if (now.changed_ns > not_before_ns - kClockSlackNs) settled = false;
    seen.push_back({what, std::move(now.state)});
  }
  // Kept answers hold only while fontconfig sees what they were made from.
  if (!m_loaded || seen != m_seen) {
    m_matches.clear();
    m_loaded = false;
  }
  m_seen = std::move(seen);
  m_not_before_ns = not_before_ns;
  m_watching = true;
  // An empty list gives no record to check against later, so nothing is written then.
  m_writable = settled && !m_file.empty() && !watches.empty();
}

void FontMatchCache::keep(const std::string& key, const KeptFace& face) {
  Observation file = observe_path(face.file);
  // One font file changed too recently stops writing for later answers as well, until watch() is
  // called again, since each write covers every match. The answer itself is still kept in memory.
  if (file.changed_ns > m_not_before_ns - kClockSlackNs) m_writable = false;
  m_matches[key] = Match{face, std::move(file.state)};
  if (m_watching && m_writable) write();
}

// The file on disk stays until the next write. With m_loaded false, the next watch() also clears
// whatever was kept in between.
void FontMatchCache::forget_all() {
  m_matches.clear();
  m_loaded = false;
}

// Field order and counts, 3 for "seen" and 8 for "match", must agree with parse(); a change of
// layout needs a new header line.
std::string FontMatchCache::serialise() const {
  std::string body(kHeader);
  body += '\n';
  for (const Seen& seen : m_seen) body += "seen\t" + escaped(seen.what) + '\t' + escaped(seen.state) + '\n';
  for (const auto& [key, match] : m_matches) {
    const KeptFace& face = match.face;
    body += "match\t" + escaped(key) + '\t' + escaped(face.file) + '\t' + std::to_string(face.index) + '\t' +
            escaped(face.family) + '\t' + (face.synth_bold ? "1" : "0") + '\t' + (face.synth_italic ? "1" : "0") +
            '\t' + escaped(match.file_state) + '\n';
  }
  return body + "end\t" + hex_of(fnv1a(body)) + '\n';
}

void FontMatchCache::write() {
  // Folders made here are the user's own (0700); the file is written whole
  // and renamed into place.
  const std::string folder = folder_of(m_file);
  std::string error;
  if (!fs::make_folders(from_host_bytes(folder), 0700, fs::LetterCase::Exact)) {
    error = folder + ": " + std::strerror(errno);
  } else if (!fs::replace_file(from_host_bytes(m_file), serialise(), 0600, fs::LetterCase::Exact)) {
    error = m_file + ": " + std::strerror(errno);
  } else {
    return;
  }
  // Only the first failure is recorded; once it has been told, later ones stay silent.
  if (!m_problem_told && m_problem.empty()) m_problem = error;
}

std::string FontMatchCache::take_problem() {
  // Asking before any failure does not set the told flag, so the first real problem can still be
  // reported.
  if (m_problem.empty()) return {};
  m_problem_told = true;
  return std::exchange(m_problem, std::string());
}

}  // namespace teldora
