#include "model/vcard.h"

#include <algorithm>

#include "platform/ascii_case.h"
#include "platform/contact_text.h"
#include "platform/utf.h"

namespace teldora {

namespace {

char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_upper(c);
  return out;
}

std::string_view trim(std::string_view text) {
  size_t b = 0;
  size_t e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  return text.substr(b, e - b);
}

// Without a byte-order mark, UTF-16 shows itself by its zero bytes: the high
// byte of every ASCII character. +1 little-endian, -1 big-endian, 0 neither.
int bomless_utf16(std::string_view bytes) {
  const size_t n = std::min<size_t>(bytes.size(), 512) & ~size_t(1);
  if (n < 8) return 0;
  size_t zero_even = 0;
  size_t zero_odd = 0;
  for (size_t i = 0; i < n; i += 2) {
    zero_even += bytes[i] == 0;
    zero_odd += bytes[i + 1] == 0;
  }
  // Mostly ASCII text (BEGIN, VERSION, property names): most high bytes are
  // zero, hardly any low byte is.
  const size_t pairs = n / 2;
  if (zero_odd * 4 >= pairs * 3 && zero_even * 8 < pairs) return 1;
  if (zero_even * 4 >= pairs * 3 && zero_odd * 8 < pairs) return -1;
  return 0;
}

// Converts UTF-16 files (with a byte-order mark or recognised without one)
// to UTF-8 into text; false (text untouched) for anything else, which is
// taken as it is.
bool utf16_file_text(std::string_view bytes, std::string& text) {
  if (bytes.size() >= 2) {
    uint8_t b0 = uint8_t(bytes[0]);
    uint8_t b1 = uint8_t(bytes[1]);
    bool le = b0 == 0xFF && b1 == 0xFE;
    bool be = b0 == 0xFE && b1 == 0xFF;
    size_t start = 2;
    if (!le && !be) {
      const int guess = bomless_utf16(bytes);
      le = guess > 0;
      be = guess < 0;
      start = 0;
    }
    if (le || be) {
      std::u16string wide;
      wide.reserve(bytes.size() / 2);
      for (size_t i = start; i + 1 < bytes.size(); i += 2) {
        uint8_t lo = uint8_t(bytes[le ? i : i + 1]);
        uint8_t hi = uint8_t(bytes[le ? i + 1 : i]);
        wide.push_back(char16_t(lo | (hi << 8)));
      }
      text = to_utf8(wide);
      return true;
    }
  }
  return false;
}

struct Line {
  size_t start = 0;
  size_t content_end = 0;
  size_t end = 0;  // after the line end
};

std::vector<Line> split_lines(const std::string& text, size_t from) {
  std::vector<Line> lines;
  size_t i = from;
  const size_t n = text.size();
  while (i < n) {
    Line line;
    line.start = i;
    while (i < n && text[i] != '\r' && text[i] != '\n') ++i;
    line.content_end = i;
    if (i < n && text[i] == '\r') ++i;
    if (i < n && text[i] == '\n') ++i;
    line.end = i;
    lines.push_back(line);
  }
  return lines;
}

// Parses "group.NAME;PARAM=V;BARE:" of "group.NAME;PARAM=V;BARE:value";
// the value starts at value_start. False when there is no ':' after a
// non-empty name.
bool parse_header(std::string_view s, bool honour_quotes, VCardProperty& p, size_t& value_start,
                  bool& saw_21_syntax) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n && s[i] != ';' && s[i] != ':') ++i;
  if (i >= n) return false;
  std::string_view full_name = trim(s.substr(0, i));
  if (full_name.empty()) return false;
  size_t dot = full_name.rfind('.');
  if (dot != std::string_view::npos) {
    p.group = std::string(full_name.substr(0, dot));
    p.name = upper(full_name.substr(dot + 1));
  } else {
    p.group.clear();
    p.name = upper(full_name);
  }
  p.params.clear();
  while (i < n && s[i] == ';') {
    ++i;
    size_t name_start = i;
    while (i < n && s[i] != '=' && s[i] != ';' && s[i] != ':') ++i;
    std::string param_name = upper(trim(s.substr(name_start, i - name_start)));
    if (i < n && s[i] == '=') {
      ++i;
      std::string value;
      bool quoted = false;
      while (i < n) {
        char c = s[i];
        if (honour_quotes && c == '"') {
          quoted = !quoted;
          ++i;
          continue;
        }
        if (!quoted && (c == ';' || c == ':')) break;
        value.push_back(c);
        ++i;
      }
      if (quoted) return false;
      if (!param_name.empty()) p.params.push_back({std::move(param_name), std::move(value)});
    } else if (!param_name.empty()) {
      // 2.1's bare parameter: a type, or an encoding or charset value.
      saw_21_syntax = true;
      if (param_name == "QUOTED-PRINTABLE" || param_name == "BASE64" || param_name == "8BIT" ||
          param_name == "7BIT") {
        p.params.push_back({"ENCODING", param_name});
      } else {
        p.params.push_back({"TYPE", param_name});
      }
    }
  }
  if (i >= n || s[i] != ':') return false;
  value_start = i + 1;
  return true;
}

std::string_view line_text(const std::string& text, const Line& line) {
  return std::string_view(text).substr(line.start, line.content_end - line.start);
}

bool line_starts_with_blank(const std::string& text, const Line& line) {
  return line.content_end > line.start && (text[line.start] == ' ' || text[line.start] == '\t');
}

// The logical line that starts at lines[next]: the physical line and the
// ones folded onto it (they start with a blank or tab). next ends after them.
std::string unfold(const std::string& text, const std::vector<Line>& lines, size_t& next) {
  // Sized first: a folded photo is megabytes of short lines.
  size_t size = line_text(text, lines[next]).size();
  size_t last = next + 1;
  for (; last < lines.size() && line_starts_with_blank(text, lines[last]); ++last) {
    size += line_text(text, lines[last]).size() - 1;
  }
  std::string logical;
  logical.reserve(size);
  logical.append(line_text(text, lines[next]));
  for (++next; next < last; ++next) logical.append(line_text(text, lines[next]).substr(1));
  return logical;
}

// 2.1's own continuations of a value, after the logical line: the soft line
// breaks of quoted-printable, and base64 blocks whose lines need not be
// indented and which end with a blank line. next ends after them.
void read_21_continuations(const std::string& text, const std::vector<Line>& lines, size_t& next, VCardProperty& p,
                           bool& saw_21_syntax) {
  if (p.is_quoted_printable()) {
    saw_21_syntax = true;
    // Soft line breaks: a trailing '=' joins the next physical line.
    while (!p.value.empty() && p.value.back() == '=' && next < lines.size()) {
      p.value.pop_back();
      p.value.append(text, lines[next].start, lines[next].content_end - lines[next].start);
      ++next;
    }
  } else if (iequals(p.param("ENCODING"), "BASE64")) {
    // A line with a ':' is the next property. Only the line itself is
    // searched: a search to the text's end would pass over the rest of the
    // block for every line of it.
    while (next < lines.size()) {
      const std::string_view line = line_text(text, lines[next]);
      if (line.empty() || line.find(':') != std::string_view::npos) break;
      p.value.append(trim(line));
      ++next;
    }
    if (next < lines.size() && lines[next].content_end == lines[next].start) ++next;
  }
}

bool is_begin(const VCardProperty& p) { return p.valid && p.name == "BEGIN" && iequals(trim(p.value), "VCARD"); }
bool is_end(const VCardProperty& p) { return p.valid && p.name == "END" && iequals(trim(p.value), "VCARD"); }

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string qp_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '=' && i + 2 < text.size()) {
      int hi = hex_digit(text[i + 1]);
      int lo = hex_digit(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(char(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

// A charset name that says the bytes are UTF-8 (or says nothing about 8-bit
// bytes).
bool is_utf8_name(std::string_view charset) {
  return iequals(charset, "UTF-8") || iequals(charset, "UTF8") || iequals(charset, "US-ASCII");
}

bool is_ascii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uint8_t(c) < 0x80; });
}

// The charsets for the card's text without a CHARSET of its own.
void find_charsets(VCardText& card) {
  std::string legacy;
  for (const VCardProperty& p : card.properties) {
    if (!p.valid || p.is_base64()) continue;
    std::string_view charset;
    for (const VCardParam& param : p.params) {
      if (param.name == "CHARSET") {
        charset = param.value;
        break;
      }
    }
    if (card.declared_charset.empty() && !charset.empty() && !iequals(charset, "US-ASCII")) {
      card.declared_charset = std::string(charset);
    }
    if (!charset.empty() && !is_utf8_name(charset)) continue;
    // Most values are plain 8-bit text: looked at where they are.
    if (!p.is_quoted_printable()) {
      if (is_ascii(p.value) || contact_is_utf8(p.value)) continue;
      legacy += p.value;
    } else {
      std::string bytes = qp_decode(p.value);
      if (is_ascii(bytes) || contact_is_utf8(bytes)) continue;
      legacy += bytes;
    }
    legacy.push_back('\n');
  }
  if (!legacy.empty()) card.detected_charset = contact_detect_charset(legacy);
}

}  // namespace

std::string VCardProperty::param(std::string_view param_name) const {
  for (const VCardParam& p : params) {
    if (p.name == param_name) return p.value;
  }
  return {};
}

bool VCardProperty::has_param(std::string_view param_name) const {
  for (const VCardParam& p : params) {
    if (p.name == param_name) return true;
  }
  return false;
}

bool VCardProperty::has_type(std::string_view type) const {
  for (const VCardParam& p : params) {
    if (p.name != "TYPE") continue;
    std::string_view rest = p.value;
    while (true) {
      size_t comma = rest.find(',');
      if (iequals(trim(rest.substr(0, comma)), type)) return true;
      if (comma == std::string_view::npos) break;
      rest = rest.substr(comma + 1);
    }
  }
  return false;
}

bool VCardProperty::is_quoted_printable() const {
  for (const VCardParam& p : params) {
    if (p.name == "ENCODING" && iequals(p.value, "QUOTED-PRINTABLE")) return true;
  }
  return false;
}

bool VCardProperty::is_base64() const {
  for (const VCardParam& p : params) {
    if (p.name == "ENCODING" && (iequals(p.value, "BASE64") || iequals(p.value, "B"))) return true;
  }
  return false;
}

namespace {
void parse_text(VCardText& card);
}  // namespace

VCardText parse_vcard(std::string_view bytes) {
  VCardText card;
  if (!utf16_file_text(bytes, card.text)) card.text.assign(bytes);
  parse_text(card);
  return card;
}

VCardText parse_vcard_file(std::string&& bytes) {
  VCardText card;
  if (!utf16_file_text(bytes, card.text)) card.text = std::move(bytes);
  parse_text(card);
  return card;
}

namespace {

void parse_text(VCardText& card) {
  const std::string& text = card.text;
  size_t first_lf = text.find('\n');
  card.newline = (first_lf != std::string::npos && (first_lf == 0 || text[first_lf - 1] != '\r'))
                     ? "\n"
                     : "\r\n";
  size_t from = (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) ? 3 : 0;
  std::vector<Line> lines = split_lines(text, from);
  card.card_end = text.size();
  // No more properties than lines; a photo's thousands of folded lines make
  // one property, so the guess stops early.
  card.properties.reserve(std::min<size_t>(lines.size(), 64));

  bool saw_21_syntax = false;
  int depth = 0;
  size_t k = 0;
  while (k < lines.size()) {
    VCardProperty p;
    p.begin = lines[k].start;
    size_t j = k;
    std::string logical = unfold(text, lines, j);
    size_t value_start = 0;
    p.valid = parse_header(logical, true, p, value_start, saw_21_syntax) ||
              parse_header(logical, false, p, value_start, saw_21_syntax);
    if (p.valid) {
      // The value is most of the line: it keeps the line's buffer.
      logical.erase(0, value_start);
      p.value = std::move(logical);
    }
    if (p.valid && depth > 0) read_21_continuations(text, lines, j, p, saw_21_syntax);
    p.end = lines[j - 1].end;
    k = j;

    if (depth == 0) {
      // Before the card: only its BEGIN line matters.
      if (is_begin(p)) {
        card.has_card = true;
        depth = 1;
      }
      continue;
    }
    if (is_end(p)) {
      if (depth == 1) {
        card.card_end = p.begin;
        card.has_end = true;
        depth = 0;
        break;
      }
      p.depth = depth;
      --depth;
      card.properties.push_back(std::move(p));
      continue;
    }
    if (is_begin(p)) {
      ++depth;
      p.depth = depth;
      card.properties.push_back(std::move(p));
      continue;
    }
    p.depth = depth;
    if (depth == 1 && p.valid && p.name == "VERSION" && card.version.empty()) {
      card.version = std::string(trim(p.value));
    }
    card.properties.push_back(std::move(p));
  }
  if (!card.has_card) card.card_end = text.size();
  card.v21 = card.version == "2.1" || (card.version.empty() && saw_21_syntax);
  find_charsets(card);
}

}  // namespace

std::u16string vcard_decode(const VCardText& card, const VCardProperty& property) {
  std::string decoded;
  const bool qp = property.is_quoted_printable();
  if (qp) decoded = qp_decode(property.value);
  const std::string_view bytes = qp ? std::string_view(decoded) : std::string_view(property.value);
  if (is_ascii(bytes)) return from_utf8(bytes);
  const bool utf8 = contact_is_utf8(bytes);
  std::string charset = property.param("CHARSET");
  if (charset.empty() && !(utf8 && card.version == "4.0")) charset = card.declared_charset;
  std::u16string wide;
  if (!charset.empty() && !is_utf8_name(charset) && contact_decode_charset(bytes, charset, wide)) {
    return normalize_nfc(wide);
  }
  if (utf8) return normalize_nfc(from_utf8(bytes));
  const std::string& detected = card.detected_charset.empty() ? std::string("windows-1252") : card.detected_charset;
  if (contact_decode_charset(bytes, detected, wide) || contact_decode_charset(bytes, "windows-1252", wide)) {
    return normalize_nfc(wide);
  }
  return normalize_nfc(from_utf8(bytes));
}

namespace {

// vcard_unescape over UTF-16 text or over ASCII bytes (each byte one unit),
// appended to out.
template <typename Char>
void unescape_into(std::basic_string_view<Char> text, bool v21, std::u16string& out) {
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = char16_t(text[i]);
    if (c == u'\\' && i + 1 < text.size()) {
      char16_t next = char16_t(text[i + 1]);
      if (next == u';') {
        out.push_back(u';');
        ++i;
        continue;
      }
      if (!v21) {
        switch (next) {
          case u'\\':
          case u',':
          case u':':
          case u'"':
            out.push_back(next);
            ++i;
            continue;
          case u'n':
          case u'N':
            out.push_back(u'\n');
            ++i;
            continue;
          default:
            break;
        }
      }
    }
    out.push_back(c);
  }
}

bool is_text_blank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Takes blanks, tabs and line breaks off both ends.
void trim_text(std::u16string& text) {
  size_t e = text.size();
  while (e > 0 && is_text_blank(text[e - 1])) --e;
  text.resize(e);
  size_t b = 0;
  while (b < e && is_text_blank(text[b])) ++b;
  text.erase(0, b);
}

// Plain ASCII that is not quoted-printable (most values): its decoding is
// each byte as one unit, so it is unescaped straight from the bytes.
bool is_plain_ascii(const VCardProperty& property) {
  return !property.is_quoted_printable() && is_ascii(property.value);
}

}  // namespace

std::u16string vcard_text(const VCardText& card, const VCardProperty& property) {
  std::u16string out;
  if (is_plain_ascii(property)) {
    out.reserve(property.value.size());
    unescape_into(std::string_view(property.value), card.v21, out);
  } else {
    out = vcard_unescape(vcard_decode(card, property), card.v21);
  }
  trim_text(out);
  return out;
}

std::vector<std::u16string> vcard_components(const VCardText& card, const VCardProperty& property, size_t count) {
  std::vector<std::u16string> parts;
  parts.reserve(count);
  auto split = [&](auto text) {
    // As vcard_split: an escaped character stays with its backslash.
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
      if (i < text.size() && text[i] == '\\' && i + 1 < text.size()) {
        ++i;
        continue;
      }
      if (i < text.size() && text[i] != ';') continue;
      std::u16string& part = parts.emplace_back();
      part.reserve(i - start);
      unescape_into(text.substr(start, i - start), card.v21, part);
      trim_text(part);
      start = i + 1;
    }
  };
  if (is_plain_ascii(property)) {
    split(std::string_view(property.value));
  } else {
    const std::u16string decoded = vcard_decode(card, property);
    split(std::u16string_view(decoded));
  }
  if (parts.size() < count) parts.resize(count);
  return parts;
}

std::u16string vcard_unescape(std::u16string_view text, bool v21) {
  std::u16string out;
  out.reserve(text.size());
  unescape_into(text, v21, out);
  return out;
}

std::vector<std::u16string> vcard_split(std::u16string_view text) {
  std::vector<std::u16string> parts(1);
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'\\' && i + 1 < text.size()) {
      parts.back().push_back(c);
      parts.back().push_back(text[++i]);
      continue;
    }
    if (c == u';') {
      parts.emplace_back();
      continue;
    }
    parts.back().push_back(c);
  }
  return parts;
}

std::string vcard_escape(std::u16string_view text, bool v21) {
  std::u16string out;
  out.reserve(text.size() + 4);
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'\r') {
      if (i + 1 < text.size() && text[i + 1] == u'\n') continue;
      c = u'\n';
    }
    if (v21) {
      if (c == u';') out.push_back(u'\\');
      out.push_back(c == u'\n' ? u' ' : c);
      continue;
    }
    switch (c) {
      case u'\\':
      case u',':
      case u';':
        out.push_back(u'\\');
        out.push_back(c);
        break;
      case u'\n':
        out.append(u"\\n");
        break;
      default:
        out.push_back(c);
    }
  }
  return to_utf8(out);
}

namespace {

// What each byte is in base64 text: its six bits, or one of the two marks.
constexpr uint8_t kSkip = 64;  // a blank or line break inside the data
constexpr uint8_t kStop = 65;  // '=' padding, or anything that ends the data
struct Base64Table {
  uint8_t value[256];
  constexpr Base64Table() : value() {
    for (uint8_t& v : value) v = kStop;
    for (int c = 'A'; c <= 'Z'; ++c) value[c] = uint8_t(c - 'A');
    for (int c = 'a'; c <= 'z'; ++c) value[c] = uint8_t(c - 'a' + 26);
    for (int c = '0'; c <= '9'; ++c) value[c] = uint8_t(c - '0' + 52);
    value[uint8_t('+')] = value[uint8_t('-')] = 62;
    value[uint8_t('/')] = value[uint8_t('_')] = 63;
    for (char c : {' ', '\t', '\r', '\n'}) value[uint8_t(c)] = kSkip;
  }
};
constexpr Base64Table kBase64;

}  // namespace

// Photos are megabytes of this: one table look-up a character.
bool base64_decode(std::string_view text, std::string& out) {
  out.clear();
  out.reserve(text.size() / 4 * 3 + 3);
  uint32_t buffer = 0;
  int bits = 0;
  for (char c : text) {
    const uint8_t v = kBase64.value[uint8_t(c)];
    if (v == kSkip) continue;
    if (v == kStop) break;
    buffer = (buffer << 6) | v;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(char((buffer >> bits) & 0xFF));
    }
  }
  return !out.empty();
}

}  // namespace teldora
