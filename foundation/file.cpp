/*
 * Wraps native files in File and adds text reading, folder search and the starting of programs and
 * web addresses. Paths go through host_file_path before they reach the fs calls, while callers and
 * visitors keep seeing paths in their own form. File holds a native file only while it is open, so
 * its operations need no error state: on a closed File they give 0 or false. execute_file and
 * open_url check their text first and hand it to the launcher last.
 */
#include "foundation/file.h"

#include <limits>
#include <vector>

#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/registry.h"
#include "platform/ascii_case.h"
#include "platform/fs.h"
#include "platform/host.h"
#include "platform/launcher.h"

namespace teldora {

namespace {

fs::OpenMode native_mode(File::Mode mode) {
  switch (mode) {
    case File::Read: return fs::OpenMode::Read;
    case File::WriteNew: return fs::OpenMode::WriteNew;
    case File::Append: return fs::OpenMode::Append;
    case File::ReadWrite: return fs::OpenMode::ReadWrite;
  }
  return fs::OpenMode::Read;
}

// Native sizes are 64-bit but File reports 32 bits. A 5 GB file reports 4294967295 instead of its
// wrapped low bits.
uint32_t clamp32(uint64_t value) {
  return value > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                      : static_cast<uint32_t>(value);
}

// '*' any run, '?' one character; both texts already lower-cased.
bool matches(std::u16string_view pattern, std::u16string_view name) {
  size_t p = 0, n = 0;
  // star is the place of the last '*' met, and resume is where in the name the text after it is
  // being tried.
  size_t star = std::u16string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      resume = n;
    } else if (star != std::u16string_view::npos) {
      // On a mismatch the last '*' takes one more character and the rest is tried again. For
      // "*.vcf" and "a.b.vcf", the '.' at 1 fits but 'b' does not fit 'v', so the search resumes
      // at 2, then at 3, where ".vcf" fits.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  // The name is used up here, so the pattern must be too: "a?" does not match "a".
  return p == pattern.size();
}

std::u16string name_pattern(const std::u16string& pattern) {
  // matches compares exact characters, so the callers lower-case the entry names as well.
  std::u16string lower = to_lower(pattern);
  // "*.*" means every name, also those without a dot.
  return lower == u"*.*" ? u"*" : lower;
}

// Splits an argument text on blanks; a double-quoted run keeps its blanks
// and loses its quotes.
std::vector<std::u16string> split_arguments(const std::u16string& text) {
  std::vector<std::u16string> args;
  std::u16string current;
  // have tells an empty quoted argument from a mere gap: a "" b gives three arguments, the second
  // one empty.
  bool in_quotes = false, have = false;
  for (char16_t c : text) {
    if (c == u'"') {
      in_quotes = !in_quotes;
      have = true;
    } else if ((c == u' ' || c == u'\t') && !in_quotes) {
      if (have) args.push_back(current);
      current.clear();
      have = false;
    } else {
      current += c;
      have = true;
    }
  }
  // The last argument has no blank after it to end it; a quote left open also ends here.
  if (have) args.push_back(current);
  return args;
}

}  // namespace

File::File() = default;
// A failed open is not reported from here; ask is_open() afterwards.
File::File(const std::u16string& path, Mode mode) { open(path, mode); }
File::~File() = default;
File::File(File&&) noexcept = default;
File& File::operator=(File&&) noexcept = default;

bool File::open(const std::u16string& path, Mode mode) {
  // Closing first means that a failed open leaves the File closed, not still on the earlier file.
  close();
  auto file = std::make_unique<fs::NativeFile>(host_file_path(path), native_mode(mode));
  if (file->is_open()) m_file = std::move(file);
  return is_open();
}

bool File::is_open() const { return m_file && m_file->is_open(); }

uint32_t File::read(void* buffer, uint32_t count) {
  return is_open() ? static_cast<uint32_t>(m_file->read(buffer, count)) : 0;
}

uint32_t File::write(const void* buffer, uint32_t count) {
  return is_open() ? static_cast<uint32_t>(m_file->write(buffer, count)) : 0;
}

uint32_t File::skip(uint32_t count) {
  if (!is_open()) return 0;
  uint64_t from = m_file->position();
  uint64_t end = m_file->size();
  // The sum is 64-bit, so it does not wrap near 4 GB. At position 90 of 100 bytes, skip(50) moves
  // to 100 and returns 10.
  uint64_t to = from + count > end ? end : from + count;
  // A position already past the end would make to smaller than from; the file then stays where it
  // is.
  if (to < from || !m_file->seek(to)) return 0;
  return static_cast<uint32_t>(to - from);
}

uint32_t File::size() const { return is_open() ? clamp32(m_file->size()) : 0; }
uint32_t File::position() const { return is_open() ? clamp32(m_file->position()) : 0; }
bool File::seek(uint32_t position) { return is_open() && m_file->seek(position); }
bool File::flush() { return is_open() && m_file->flush(); }
void File::close() { m_file.reset(); }

std::u16string host_file_path(const std::u16string& path) {
  std::u16string expanded = expand_path(path);
  // The device folder \Temp, in any letter case, is the host's temporary
  // folder.
  constexpr std::u16string_view temp = u"/temp";
  // The prefix must be a whole folder name: "/Temp/a.txt" is mapped, "/temperature" is not.
  if (expanded.size() >= temp.size() &&
      iequals(std::u16string_view(expanded).substr(0, temp.size()), temp) &&
      (expanded.size() == temp.size() || expanded[temp.size()] == u'/'))
    expanded = host::temp_folder() + expanded.substr(temp.size());
  return fs::resolve_case(expanded);
}

std::u16string read_text(File& file, uint32_t most) {
  if (!file.is_open()) return {};
  uint32_t size = file.size();
  uint32_t position = file.position();
  // Guards the unsigned subtraction when the position lies past the end.
  uint32_t n = size > position ? size - position : 0;
  if (n > most) n = most;

  std::u16string out;
  auto widen_bytes = [&out](const unsigned char* bytes, size_t count) {
    // Each byte becomes the character of the same value, so 0xE9 gives U+00E9; UTF-8 sequences are
    // not decoded. Signed bytes would extend to 0xFFE9.
    for (size_t i = 0; i < count; ++i) out += static_cast<char16_t>(bytes[i]);
  };
  // An odd count cannot be whole UTF-16 units, and fewer than two bytes cannot hold a mark.
  if (n % 2 == 1 || n < 2) {
    std::vector<unsigned char> bytes(n);
    if (file.read(bytes.data(), n) != n) return {};
    widen_bytes(bytes.data(), n);
    return out;
  }
  unsigned char mark[2];
  if (file.read(mark, 2) != 2) return {};
  std::vector<unsigned char> rest(n - 2);
  if (file.read(rest.data(), n - 2) != n - 2) return {};
  // The little-endian UTF-16 mark is looked for at the current position, so reading must start
  // there. It is dropped from the result, and the bytes 41 00 become U+0041.
  if (mark[0] == 0xFF && mark[1] == 0xFE) {
    out.reserve((n - 2) / 2);
    for (size_t i = 0; i + 1 < rest.size(); i += 2)
      out += static_cast<char16_t>(rest[i] | (rest[i + 1] << 8));
  } else {
    // Without a mark these two bytes are text and go back in front.
    widen_bytes(mark, 2);
    widen_bytes(rest.data(), rest.size());
  }
  return out;
}

static void find_files_in(FileVisitor& visitor, const std::u16string& folder, const std::u16string& file_pattern,
                   const std::u16string& folder_pattern, bool recursive, bool& stopped) {
  std::u16string host = host_file_path(folder.empty() ? u"." : folder);
  // The listing is taken once, before the visitor is called, so changes it makes in this folder do
  // not alter the walk.
  std::vector<fs::DirEntry> entries = fs::list_folder(host);
  std::u16string files = name_pattern(file_pattern);
  for (const fs::DirEntry& entry : entries) {
    if (entry.is_folder || !matches(files, to_lower(entry.name))) continue;
    if (!visitor.on_file(join_path(folder, entry.name))) {
      stopped = true;
      return;
    }
  }
  // "do_not_search" is how the catalogs ask for no folders at all.
  if (folder_pattern == u"do_not_search") return;
  std::u16string folders = name_pattern(folder_pattern);
  for (const fs::DirEntry& entry : entries) {
    // A folder that does not match is not entered either, so its files are never offered.
    if (!entry.is_folder || !matches(folders, to_lower(entry.name))) continue;
    std::u16string path = join_path(folder, entry.name);
    if (!visitor.on_folder(path)) {
      stopped = true;
      return;
    }
    if (recursive) {
      find_files_in(visitor, path, file_pattern, folder_pattern, recursive, stopped);
      // Without this check the parent would go on to the next folder after the visitor had asked
      // to stop.
      if (stopped) return;
    }
  }
}

void find_files(FileVisitor& visitor, const std::u16string& folder, const std::u16string& file_pattern,
                const std::u16string& folder_pattern, bool recursive) {
  bool stopped = false;
  find_files_in(visitor, folder, file_pattern, folder_pattern, recursive, stopped);
}

bool execute_file(const std::u16string& file, const std::u16string& arguments) {
  std::u16string expanded = expand_path(file);
  log() << u"execute_file(" << expanded << u"} {" << arguments << u")\n";
  std::u16string host = host_file_path(file);
  // A name that could be read as an option is never handed on.
  if (host.empty() || host[0] == u'-' || !fs::exists(host)) return false;
  // Arguments reach only an executable; other files are opened without them.
  if (fs::is_executable(host)) return launcher().spawn(host, split_arguments(arguments));
  return launcher().open(host);
}

bool open_url(const std::u16string& address) {
  size_t first = address.find_first_not_of(u" \t");
  if (first == std::u16string::npos) return false;
  std::u16string url = address.substr(first, address.find_last_not_of(u" \t") + 1 - first);
  if (url[0] == u'-') return false;
  for (char16_t c : url) {
    if (c < 0x20 || c == 0x7F) return false;
  }
  // A scheme is letters, digits, '+', '-' and '.' after a letter, before a
  // ':'. "host:8080/x" is a host with a port, not a scheme.
  size_t colon = url.find(u':');
  bool has_scheme = false;
  if (colon != std::u16string::npos && colon > 0) {
    has_scheme = (url[0] >= u'a' && url[0] <= u'z') || (url[0] >= u'A' && url[0] <= u'Z');
    for (size_t i = 1; i < colon && has_scheme; ++i) {
      char16_t c = url[i];
      has_scheme = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                   c == u'+' || c == u'-' || c == u'.';
    }
    if (has_scheme) {
      size_t end = url.find_first_of(u"/?#", colon + 1);
      std::u16string_view port = std::u16string_view(url).substr(colon + 1, end == url.npos ? url.npos : end - colon - 1);
      bool digits = !port.empty();
      for (char16_t c : port) digits = digits && c >= u'0' && c <= u'9';
      if (digits) has_scheme = false;
    }
  }
  if (!has_scheme) {
    url = u"http://" + url;
  } else {
    std::u16string scheme = to_lower(url.substr(0, colon));
    // Other schemes, such as "mailto:" or "file:", are refused instead of being passed to the
    // launcher.
    if (scheme != u"http" && scheme != u"https") return false;
  }
  return launcher().open(url);
}

bool installed_file(const std::u16string& program_name, const std::u16string& file_name,
                    std::u16string& out_path) {
  reg_read_string(u"HKEY_LOCAL_MACHINE\\Software\\Apps\\" + program_name, u"InstallDir", out_path);
  if (out_path.empty()) return false;
  out_path = out_path + u"/" + file_name;
  // Only the check uses the host path; out_path keeps the joined one, even when the file is not
  // found, so callers must go by the result.
  return fs::exists(host_file_path(out_path));
}

}  // namespace teldora
