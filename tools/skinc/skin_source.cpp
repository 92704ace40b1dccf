#include "tools/skinc/skin_source.h"

#include <charconv>
#include <set>
#include <utility>

#include "platform/utf.h"

namespace teldora::skinc {

namespace {

enum class TokenKind { End, Word, String, Number, Punct };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;       // Word, Punct (one character)
  std::u16string value;   // String
  int64_t number = 0;     // Number
  int line = 0;
};

struct Failure {
  SourceError error;
};

[[noreturn]] void fail(int line, std::string message) { throw Failure{{line, std::move(message)}}; }

bool is_word_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '#' || c == '.' || c == ':' || c == '-';
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class Lexer {
 public:
  explicit Lexer(std::string_view text) : m_text(text) {}

  Token next() {
    skip_blanks();
    Token token;
    token.line = m_line;
    if (m_pos >= m_text.size()) return token;
    const char c = m_text[m_pos];
    if (c == '"') {
      token.kind = TokenKind::String;
      token.value = read_string();
      return token;
    }
    const bool sign = (c == '-' || c == '+') && m_pos + 1 < m_text.size() &&
                      m_text[m_pos + 1] >= '0' && m_text[m_pos + 1] <= '9';
    if ((c >= '0' && c <= '9') || sign) {
      token.kind = TokenKind::Number;
      token.number = read_number();
      return token;
    }
    if (is_word_char(c)) {
      token.kind = TokenKind::Word;
      while (m_pos < m_text.size() && is_word_char(m_text[m_pos])) token.text.push_back(m_text[m_pos++]);
      return token;
    }
    if (c == '{' || c == '}' || c == '(' || c == ')' || c == ',' || c == '=') {
      token.kind = TokenKind::Punct;
      token.text = std::string(1, c);
      ++m_pos;
      return token;
    }
    fail(m_line, std::string("unexpected character '") + c + "'");
  }

 private:
  void skip_blanks() {
    while (m_pos < m_text.size()) {
      const char c = m_text[m_pos];
      if (c == '\n') {
        ++m_line;
        ++m_pos;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        ++m_pos;
      } else if (c == '/' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '/') {
        // A comment, to the end of the line.
        while (m_pos < m_text.size() && m_text[m_pos] != '\n') ++m_pos;
      } else {
        break;
      }
    }
  }

  int64_t read_number() {
    const size_t start = m_pos;
    bool negative = false;
    if (m_text[m_pos] == '-' || m_text[m_pos] == '+') negative = m_text[m_pos++] == '-';
    int base = 10;
    if (m_pos + 1 < m_text.size() && m_text[m_pos] == '0' && (m_text[m_pos + 1] == 'x' || m_text[m_pos + 1] == 'X')) {
      base = 16;
      m_pos += 2;
    }
    const size_t digits = m_pos;
    while (m_pos < m_text.size() && is_word_char(m_text[m_pos])) ++m_pos;
    uint64_t value = 0;
    const auto result = std::from_chars(m_text.data() + digits, m_text.data() + m_pos, value, base);
    if (digits == m_pos || result.ptr != m_text.data() + m_pos || result.ec != std::errc() ||
        value > (uint64_t{1} << 32)) {
      fail(m_line, "bad number '" + std::string(m_text.substr(start, m_pos - start)) + "'");
    }
    return negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
  }

  std::u16string read_string() {
    const int line = m_line;
    ++m_pos;  // the opening quote
    std::u16string out;
    std::string run;  // UTF-8 bytes since the last escape
    auto flush = [&] {
      out += from_utf8(run);
      run.clear();
    };
    for (;;) {
      if (m_pos >= m_text.size() || m_text[m_pos] == '\n') fail(line, "string not closed on its line");
      const char c = m_text[m_pos++];
      if (c == '"') break;
      if (c != '\\') {
        run.push_back(c);
        continue;
      }
      if (m_pos >= m_text.size()) fail(line, "string not closed on its line");
      const char e = m_text[m_pos++];
      flush();
      switch (e) {
        case '"': out.push_back(u'"'); break;
        case '\\': out.push_back(u'\\'); break;
        case 'n': out.push_back(u'\n'); break;
        case 't': out.push_back(u'\t'); break;
        case 'r': out.push_back(u'\r'); break;
        case 'u': {
          // \uXXXX: one UTF-16 code unit, exactly four hex digits.
          uint32_t unit = 0;
          for (int i = 0; i < 4; ++i) {
            const int h = m_pos < m_text.size() ? hex_value(m_text[m_pos]) : -1;
            if (h < 0) fail(line, "\\u needs four hex digits");
            unit = unit * 16 + static_cast<uint32_t>(h);
            ++m_pos;
          }
          if (unit == 0) fail(line, "a string cannot hold the code unit 0");
          out.push_back(static_cast<char16_t>(unit));
          break;
        }
        default: fail(line, std::string("unknown escape '\\") + e + "'");
      }
    }
    flush();
    return out;
  }

  std::string_view m_text;
  size_t m_pos = 0;
  int m_line = 1;
};

class Parser {
 public:
  explicit Parser(std::string_view text) : m_lexer(text) { advance(); }

  SkinDocument parse() {
    SkinDocument document;
    std::set<std::u16string> names;
    while (m_token.kind != TokenKind::End) {
      const Token keyword = expect_word("'node', 'picture', 'font' or 'string'");
      if (keyword.text == "node") {
        SourceNode node;
        node.line = keyword.line;
        node.name = read_name();
        if (!names.insert(node.name).second) fail(keyword.line, "a second top-level node named " + quoted(node.name));
        read_body(node, 1);
        document.nodes.push_back(std::move(node));
      } else if (keyword.text == "picture") {
        document.declared_pictures.push_back(read_string_value());
      } else if (keyword.text == "font") {
        document.declared_fonts.push_back(read_string_value());
      } else if (keyword.text == "string") {
        document.declared_strings.push_back(read_string_value());
      } else {
        fail(keyword.line, "expected 'node', 'picture', 'font' or 'string', found '" + keyword.text + "'");
      }
    }
    return document;
  }

 private:
  void advance() { m_token = m_lexer.next(); }

  static std::string quoted(const std::u16string& name) { return "\"" + to_utf8(name) + "\""; }

  std::string describe(const Token& token) const {
    switch (token.kind) {
      case TokenKind::End: return "the end of the file";
      case TokenKind::String: return "a string";
      case TokenKind::Number: return "a number";
      default: return "'" + token.text + "'";
    }
  }

  Token expect_word(const std::string& what) {
    if (m_token.kind != TokenKind::Word) fail(m_token.line, "expected " + what + ", found " + describe(m_token));
    Token token = m_token;
    advance();
    return token;
  }

  void expect_punct(char c) {
    if (m_token.kind != TokenKind::Punct || m_token.text[0] != c) {
      fail(m_token.line, std::string("expected '") + c + "', found " + describe(m_token));
    }
    advance();
  }

  bool at_punct(char c) const { return m_token.kind == TokenKind::Punct && m_token.text[0] == c; }

  std::u16string read_name() {
    if (m_token.kind == TokenKind::String) {
      std::u16string name = m_token.value;
      advance();
      return name;
    }
    return from_utf8(expect_word("a name").text);
  }

  std::u16string read_string_value() {
    if (m_token.kind != TokenKind::String) fail(m_token.line, "expected a string, found " + describe(m_token));
    std::u16string value = m_token.value;
    advance();
    return value;
  }

  int64_t read_number(int64_t low, int64_t high, const char* what) {
    if (m_token.kind != TokenKind::Number) fail(m_token.line, std::string("expected ") + what + ", found " + describe(m_token));
    const int64_t value = m_token.number;
    if (value < low || value > high) {
      fail(m_token.line, "bad number " + std::to_string(value) + ": " + what + " is " + std::to_string(low) +
                             " to " + std::to_string(high));
    }
    advance();
    return value;
  }

  // "(a, b)" or "(a, b, c)".
  void read_tuple(int64_t* out, int count, int64_t low, int64_t high, const char* what) {
    expect_punct('(');
    for (int i = 0; i < count; ++i) {
      if (i) expect_punct(',');
      out[i] = read_number(low, high, what);
    }
    expect_punct(')');
  }

  SkinColorValue read_color() {
    int64_t rgb[3] = {};
    if (m_token.kind == TokenKind::Word && m_token.text.size() == 7 && m_token.text[0] == '#') {
      for (int c = 0; c < 3; ++c) {
        const int hi = hex_value(m_token.text[1 + 2 * c]);
        const int lo = hex_value(m_token.text[2 + 2 * c]);
        if (hi < 0 || lo < 0) fail(m_token.line, "bad colour '" + m_token.text + "'");
        rgb[c] = hi * 16 + lo;
      }
      advance();
    } else if (at_punct('(')) {
      read_tuple(rgb, 3, 0, 255, "a colour channel");
    } else {
      fail(m_token.line, "expected a colour (r, g, b) or #RRGGBB, found " + describe(m_token));
    }
    return {static_cast<uint8_t>(rgb[0]), static_cast<uint8_t>(rgb[1]), static_cast<uint8_t>(rgb[2])};
  }

  void read_body(SourceNode& node, int depth) {
    if (depth > skin_format::kMaxDepth) fail(node.line, "nodes nest more than " + std::to_string(skin_format::kMaxDepth) + " deep");
    expect_punct('{');
    std::set<std::pair<int, std::u16string>> seen;  // (table, name)
    for (const SourceProperty& p : node.properties) seen.insert({static_cast<int>(p.table), p.name});
    auto add = [&](SourceProperty property) {
      if (!seen.insert({static_cast<int>(property.table), property.name}).second) {
        fail(property.line, "duplicate name " + quoted(property.name) + " in one table of a node");
      }
      node.properties.push_back(std::move(property));
    };
    while (!at_punct('}')) {
      const Token keyword = expect_word("a property type, 'child' or '}'");
      if (keyword.text == "child") {
        SourceNode child;
        child.line = keyword.line;
        if (!at_punct('{')) {
          // "child TYPE {": shorthand for the string property "type".
          SourceProperty type;
          type.table = SkinTable::Strings;
          type.name = u"type";
          type.text = read_name();
          type.line = keyword.line;
          child.properties.push_back(std::move(type));
        }
        read_body(child, depth + 1);
        node.children.push_back(std::move(child));
        continue;
      }
      SourceProperty property;
      property.line = keyword.line;
      if (keyword.text == "int") property.table = SkinTable::Integers;
      else if (keyword.text == "font") property.table = SkinTable::Fonts;
      else if (keyword.text == "point") property.table = SkinTable::Points;
      else if (keyword.text == "string") property.table = SkinTable::Strings;
      else if (keyword.text == "picture") property.table = SkinTable::Pictures;
      else if (keyword.text == "color") property.table = SkinTable::Colors;
      else fail(keyword.line, "unknown property type '" + keyword.text + "'");
      property.name = read_name();
      expect_punct('=');
      switch (property.table) {
        case SkinTable::Integers:
          property.integer = static_cast<int32_t>(read_number(INT32_MIN, INT32_MAX, "an integer"));
          break;
        case SkinTable::Fonts:
        case SkinTable::Strings: property.text = read_string_value(); break;
        case SkinTable::Points: {
          int64_t xy[2];
          read_tuple(xy, 2, INT16_MIN, INT16_MAX, "a point coordinate");
          property.point = {static_cast<int16_t>(xy[0]), static_cast<int16_t>(xy[1])};
          break;
        }
        case SkinTable::Pictures: {
          property.text = read_string_value();
          for (int p = 0; p < 4; ++p) {
            int64_t xy[2];
            read_tuple(xy, 2, 0, UINT16_MAX, "a picture coordinate");
            property.picture.coords[2 * p] = static_cast<uint16_t>(xy[0]);
            property.picture.coords[2 * p + 1] = static_cast<uint16_t>(xy[1]);
          }
          for (int axis = 0; axis < 2; ++axis) {
            for (int k = 0; k < 3; ++k) {
              if (property.picture.coords[2 * k + axis] > property.picture.coords[2 * k + 2 + axis]) {
                fail(keyword.line, "picture corners must not decrease: (x0, y0) <= (x1, y1) <= (x2, y2) <= (x3, y3)");
              }
            }
          }
          if (m_token.kind == TokenKind::Word && m_token.text == "flag") {
            advance();
            property.picture.flag = static_cast<uint8_t>(read_number(0, 255, "a picture flag"));
          }
          break;
        }
        case SkinTable::Colors: property.color = read_color(); break;
      }
      add(std::move(property));
    }
    expect_punct('}');
  }

  Lexer m_lexer;
  Token m_token;
};

}  // namespace

std::variant<SkinDocument, SourceError> parse_skin_source(std::string_view text) {
  try {
    return Parser(text).parse();
  } catch (const Failure& failure) {
    return failure.error;
  }
}

}  // namespace teldora::skinc
