#include "model/vcard.h"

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

// Converts UTF-16 files (with a byte-order mark) to UTF-8; anything else is
// taken as it is.
std::string file_text(std::string_view bytes) {
  if (bytes.size() >= 2) {
    uint8_t b0 = uint8_t(bytes[0]);
    uint8_t b1 = uint8_t(bytes[1]);
    bool le = b0 == 0xFF && b1 == 0xFE;
    bool be = b0 == 0xFE && b1 == 0xFF;
    if (le || be) {
      std::u16string wide;
      wide.reserve(bytes.size() / 2);
      for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        uint8_t lo = uint8_t(bytes[le ? i : i + 1]);
        uint8_t hi = uint8_t(bytes[le ? i + 1 : i]);
        wide.push_back(char16_t(lo | (hi << 8)));
      }
      return to_utf8(wide);
    }
  }
  return std::string(bytes);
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

// Parses "group.NAME;PARAM=V;BARE:value". False when there is no ':' after
// a non-empty name.
bool parse_header(std::string_view s, bool honour_quotes, VCardProperty& p, bool& saw_21_syntax) {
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
  p.value = std::string(s.substr(i + 1));
  return true;
}

bool line_starts_with_blank(const std::string& text, const Line& line) {
  return line.content_end > line.start && (text[line.start] == ' ' || text[line.start] == '\t');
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

VCardText parse_vcard(std::string_view bytes) {
  VCardText card;
  card.text = file_text(bytes);
  const std::string& text = card.text;
  size_t first_lf = text.find('\n');
  card.newline = (first_lf != std::string::npos && (first_lf == 0 || text[first_lf - 1] != '\r'))
                     ? "\n"
                     : "\r\n";
  size_t from = (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) ? 3 : 0;
  std::vector<Line> lines = split_lines(text, from);
  card.card_end = text.size();

  bool saw_21_syntax = false;
  int depth = 0;
  size_t k = 0;
  while (k < lines.size()) {
    VCardProperty p;
    p.begin = lines[k].start;
    std::string logical = text.substr(lines[k].start, lines[k].content_end - lines[k].start);
    size_t j = k + 1;
    while (j < lines.size() && line_starts_with_blank(text, lines[j])) {
      logical.append(text, lines[j].start + 1, lines[j].content_end - lines[j].start - 1);
      ++j;
    }
    p.valid = parse_header(logical, true, p, saw_21_syntax) ||
              parse_header(logical, false, p, saw_21_syntax);
    if (p.valid && depth > 0) {
      if (p.is_quoted_printable()) {
        saw_21_syntax = true;
        // Soft line breaks: a trailing '=' joins the next physical line.
        while (!p.value.empty() && p.value.back() == '=' && j < lines.size()) {
          p.value.pop_back();
          p.value.append(text, lines[j].start, lines[j].content_end - lines[j].start);
          ++j;
        }
      } else if (iequals(p.param("ENCODING"), "BASE64")) {
        // 2.1 base64: continuation lines need not be indented; a blank line
        // ends the block.
        while (j < lines.size() && lines[j].content_end > lines[j].start &&
               text.find(':', lines[j].start) >= lines[j].content_end) {
          p.value.append(trim(std::string_view(text).substr(
              lines[j].start, lines[j].content_end - lines[j].start)));
          ++j;
        }
        if (j < lines.size() && lines[j].content_end == lines[j].start) ++j;
      }
    }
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
  return card;
}

std::u16string vcard_decode(const VCardProperty& property) {
  std::string bytes = property.is_quoted_printable() ? qp_decode(property.value) : property.value;
  std::string charset = property.param("CHARSET");
  std::u16string wide;
  bool done = false;
  if (!charset.empty() && !iequals(charset, "UTF-8") && !iequals(charset, "US-ASCII") &&
      !iequals(charset, "UTF8")) {
    done = contact_decode_charset(bytes, charset, wide);
  }
  if (!done) {
    if (contact_is_utf8(bytes) || !contact_decode_charset(bytes, "windows-1252", wide)) {
      wide = from_utf8(bytes);
    }
  }
  return normalize_nfc(wide);
}

std::u16string vcard_unescape(std::u16string_view text, bool v21) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'\\' && i + 1 < text.size()) {
      char16_t next = text[i + 1];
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

bool base64_decode(std::string_view text, std::string& out) {
  out.clear();
  uint32_t buffer = 0;
  int bits = 0;
  for (char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z') {
      v = c - 'A';
    } else if (c >= 'a' && c <= 'z') {
      v = c - 'a' + 26;
    } else if (c >= '0' && c <= '9') {
      v = c - '0' + 52;
    } else if (c == '+' || c == '-') {
      v = 62;
    } else if (c == '/' || c == '_') {
      v = 63;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      continue;
    } else {
      break;  // '=' padding or the end of the data
    }
    buffer = (buffer << 6) | uint32_t(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(char((buffer >> bits) & 0xFF));
    }
  }
  return !out.empty();
}

}  // namespace teldora
