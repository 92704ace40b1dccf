#include "tools/skinc/skin_dumper.h"

#include <cstdio>

#include "platform/utf.h"
#include "tools/skinc/skin_writer.h"

namespace teldora::skinc {

namespace {

const std::u16string& entry(const std::vector<std::u16string>& list, size_t i) {
  static const std::u16string empty;
  return i < list.size() ? list[i] : empty;
}

SourceNode node_from_skin(const SkinFile& skin, const SkinNode& node) {
  SourceNode out;
  for (int t = 0; t < skin_format::kTableCount; ++t) {
    const auto table = static_cast<SkinTable>(t);
    for (size_t i = 0; i < node.record_count(table); ++i) {
      SourceProperty p;
      p.table = table;
      p.name = node.record_name(table, i).value_or(u"");
      switch (table) {
        case SkinTable::Integers: p.integer = node.integer_at(i); break;
        case SkinTable::Fonts: p.text = entry(skin.font_descriptions(), node.font_at(i)); break;
        case SkinTable::Points: p.point = node.point_at(i); break;
        case SkinTable::Strings: p.text = entry(skin.strings(), node.string_at(i)); break;
        case SkinTable::Pictures:
          p.picture = node.picture_at(i);
          p.text = entry(skin.picture_names(), p.picture.picture);
          break;
        case SkinTable::Colors: p.color = node.color_at(i); break;
      }
      out.properties.push_back(std::move(p));
    }
  }
  for (size_t i = 0; i < node.child_count(); ++i) {
    out.children.push_back(node_from_skin(skin, node.child(i)));
  }
  return out;
}

bool is_word_char(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         c == u'_' || c == u'#' || c == u'.' || c == u':' || c == u'-';
}

std::string quote(const std::u16string& text) {
  std::string out = "\"";
  std::u16string run;
  auto flush = [&] {
    out += to_utf8(run);
    run.clear();
  };
  auto escape = [&](char16_t c) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(c));
    flush();
    out += buffer;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const bool high = c >= 0xD800 && c <= 0xDBFF;
    const bool low = c >= 0xDC00 && c <= 0xDFFF;
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      run.push_back(c);
      run.push_back(text[++i]);
    } else if (high || low) {
      escape(c);
    } else if (c == u'"' || c == u'\\') {
      flush();
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == u'\n') {
      flush();
      out += "\\n";
    } else if (c == u'\t') {
      flush();
      out += "\\t";
    } else if (c == u'\r') {
      flush();
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      escape(c);
    } else {
      run.push_back(c);
    }
  }
  flush();
  return out + "\"";
}

std::string name(const std::u16string& text) {
  bool word = !text.empty() && !(text[0] >= u'0' && text[0] <= u'9') && text[0] != u'-';
  for (char16_t c : text) word = word && is_word_char(c);
  return word ? to_utf8(text) : quote(text);
}

std::string point(int a, int b) { return "(" + std::to_string(a) + ", " + std::to_string(b) + ")"; }

void format_node(const SourceNode& node, int depth, bool top, std::string& out) {
  const std::string indent(2 * depth, ' ');
  const SourceProperty* type = nullptr;
  if (!top) {
    for (const SourceProperty& p : node.properties) {
      if (p.table == SkinTable::Strings && p.name == u"type") type = &p;
    }
  }
  out += indent;
  if (top) out += "node " + name(node.name) + " {\n";
  else out += type ? "child " + name(type->text) + " {\n" : "child {\n";
  const std::string inner(2 * depth + 2, ' ');
  for (const SourceProperty& p : node.properties) {
    if (&p == type) continue;
    out += inner;
    switch (p.table) {
      case SkinTable::Integers: out += "int " + name(p.name) + " = " + std::to_string(p.integer); break;
      case SkinTable::Fonts: out += "font " + name(p.name) + " = " + quote(p.text); break;
      case SkinTable::Points: out += "point " + name(p.name) + " = " + point(p.point.x, p.point.y); break;
      case SkinTable::Strings: out += "string " + name(p.name) + " = " + quote(p.text); break;
      case SkinTable::Pictures: {
        out += "picture " + name(p.name) + " = " + quote(p.text);
        for (int k = 0; k < 4; ++k) out += " " + point(p.picture.coords[2 * k], p.picture.coords[2 * k + 1]);
        if (p.picture.flag) out += " flag " + std::to_string(p.picture.flag);
        break;
      }
      case SkinTable::Colors:
        out += "color " + name(p.name) + " = (" + std::to_string(p.color.red) + ", " +
               std::to_string(p.color.green) + ", " + std::to_string(p.color.blue) + ")";
        break;
    }
    out += "\n";
  }
  for (const SourceNode& child : node.children) format_node(child, depth + 1, false, out);
  out += indent + "}\n";
}

}  // namespace

SkinDocument document_from_skin(const SkinFile& skin) {
  SkinDocument document;
  for (const SkinFile::Entry& e : skin.entries()) {
    SourceNode node = node_from_skin(skin, e.node);
    node.name = e.name;
    document.nodes.push_back(std::move(node));
  }
  // Declare the lists only when the nodes alone would number them otherwise.
  const SkinLists natural = number_lists(document);
  if (natural.pictures != skin.picture_names()) document.declared_pictures = skin.picture_names();
  if (natural.fonts != skin.font_descriptions()) document.declared_fonts = skin.font_descriptions();
  if (natural.strings != skin.strings()) document.declared_strings = skin.strings();
  return document;
}

std::string format_skin_source(const SkinDocument& document) {
  std::string out;
  for (const auto& [keyword, list] : {std::pair{"picture", &document.declared_pictures},
                                      std::pair{"font", &document.declared_fonts},
                                      std::pair{"string", &document.declared_strings}}) {
    for (const std::u16string& text : *list) out += std::string(keyword) + " " + quote(text) + "\n";
    if (!list->empty()) out += "\n";
  }
  for (size_t i = 0; i < document.nodes.size(); ++i) {
    if (i) out += "\n";
    format_node(document.nodes[i], 0, true, out);
  }
  return out;
}

}  // namespace teldora::skinc
