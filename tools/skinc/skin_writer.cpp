#include "tools/skinc/skin_writer.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "platform/utf.h"
#include "skin/skin_format.h"

namespace teldora::skinc {

using namespace skin_format;

namespace {

struct Failure {
  SourceError error;
};

[[noreturn]] void fail(int line, std::string message) { throw Failure{{line, std::move(message)}}; }

// Properties of one node, by table and then by name.
std::vector<const SourceProperty*> sorted_properties(const SourceNode& node) {
  std::vector<const SourceProperty*> out;
  for (const SourceProperty& p : node.properties) out.push_back(&p);
  std::sort(out.begin(), out.end(), [](const SourceProperty* a, const SourceProperty* b) {
    if (a->table != b->table) return a->table < b->table;
    return a->name < b->name;  // char16_t is unsigned: ordinal order
  });
  return out;
}

std::vector<const SourceNode*> sorted_nodes(const SkinDocument& document) {
  std::vector<const SourceNode*> out;
  for (const SourceNode& n : document.nodes) out.push_back(&n);
  std::sort(out.begin(), out.end(), [](const SourceNode* a, const SourceNode* b) { return a->name < b->name; });
  return out;
}

class Numbering {
 public:
  explicit Numbering(const std::vector<std::u16string>& declared) : m_list(declared) {
    for (size_t i = 0; i < m_list.size(); ++i) m_numbers.emplace(m_list[i], i);  // first wins
  }
  size_t number(const std::u16string& text) {
    const auto [it, added] = m_numbers.emplace(text, m_list.size());
    if (added) m_list.push_back(text);
    return it->second;
  }
  const std::vector<std::u16string>& list() const { return m_list; }

 private:
  std::vector<std::u16string> m_list;
  std::map<std::u16string, size_t> m_numbers;
};

struct Numberings {
  Numbering pictures, fonts, strings;
};

void number_node(const SourceNode& node, Numberings& n) {
  for (const SourceProperty* p : sorted_properties(node)) {
    if (p->table == SkinTable::Pictures) n.pictures.number(p->text);
    if (p->table == SkinTable::Fonts) n.fonts.number(p->text);
    if (p->table == SkinTable::Strings) n.strings.number(p->text);
  }
  for (const SourceNode& child : node.children) number_node(child, n);
}

class Writer {
 public:
  explicit Writer(const SkinDocument& document)
      : m_document(document),
        m_numbers{Numbering(document.declared_pictures), Numbering(document.declared_fonts),
                  Numbering(document.declared_strings)} {}

  std::vector<uint8_t> write();

 private:
  void put16(uint32_t at, uint32_t value) {
    m_out[at] = static_cast<uint8_t>(value);
    m_out[at + 1] = static_cast<uint8_t>(value >> 8);
  }
  void put32(uint32_t at, uint32_t value) {
    put16(at, value & 0xFFFF);
    put16(at + 2, value >> 16);
  }
  uint32_t grow(size_t bytes) {
    const size_t at = m_out.size();
    if (at + bytes > 0x7FFFFFFF) fail(0, "the skin grows beyond 2 GiB");
    m_out.resize(at + bytes, 0);
    return static_cast<uint32_t>(at);
  }
  void align4() { grow((4 - m_out.size() % 4) % 4); }
  uint32_t put_string(const std::u16string& text) {
    const uint32_t at = grow(2 * (text.size() + 1));
    for (size_t i = 0; i < text.size(); ++i) put16(at + 2 * static_cast<uint32_t>(i), text[i]);
    return at;
  }
  void write_node(const SourceNode& node, uint32_t at);
  uint32_t link_tree(const std::vector<uint32_t>& entries, size_t lo, size_t hi);

  const SkinDocument& m_document;
  Numberings m_numbers;
  std::vector<uint8_t> m_out;
  std::map<std::u16string, uint32_t> m_names;  // name pool offsets
};

std::vector<uint8_t> Writer::write() {
  const std::vector<const SourceNode*> nodes = sorted_nodes(m_document);
  for (size_t i = 1; i < nodes.size(); ++i) {
    if (nodes[i]->name == nodes[i - 1]->name) {
      fail(std::max(nodes[i]->line, nodes[i - 1]->line), "a second top-level node named \"" + to_utf8(nodes[i]->name) + "\"");
    }
  }
  for (const SourceNode* node : nodes) number_node(*node, m_numbers);
  if (m_numbers.pictures.list().size() > 256) {
    fail(0, "more than 256 pictures (" + std::to_string(m_numbers.pictures.list().size()) + ")");
  }
  if (m_numbers.strings.list().size() > 65536) fail(0, "more than 65536 different strings");

  grow(kHeaderSize);
  const uint16_t* magic = kMagic;
  for (uint32_t i = 0; i < 4; ++i) put16(2 * i, magic[i]);
  const char note[] = "teldora-skin 1";
  std::memcpy(m_out.data() + kWriterNoteOffset, note, sizeof note - 1);

  // The name pool: property names first (their offsets are 16 bits wide),
  // then top-level names.
  std::set<std::u16string> property_names;
  std::vector<const SourceNode*> pending(nodes.begin(), nodes.end());
  while (!pending.empty()) {
    const SourceNode* node = pending.back();
    pending.pop_back();
    for (const SourceProperty& p : node->properties) property_names.insert(p.name);
    for (const SourceNode& child : node->children) pending.push_back(&child);
  }
  for (const std::u16string& name : property_names) {
    const uint32_t at = put_string(name);
    if (at >= kPropertyNameLimit) fail(0, "the property names take more than 64 KiB");
    m_names.emplace(name, at);
  }
  for (const SourceNode* node : nodes) {
    if (!m_names.count(node->name)) m_names.emplace(node->name, put_string(node->name));
  }

  // The string block.
  put32(kStringBlockOffset, static_cast<uint32_t>(m_out.size()));
  put32(kPictureCountOffset, static_cast<uint32_t>(m_numbers.pictures.list().size()));
  put32(kFontCountOffset, static_cast<uint32_t>(m_numbers.fonts.list().size()));
  put32(kStringCountOffset, static_cast<uint32_t>(m_numbers.strings.list().size()));
  for (const auto* list : {&m_numbers.pictures.list(), &m_numbers.fonts.list(), &m_numbers.strings.list()}) {
    for (const std::u16string& text : *list) put_string(text);
  }

  // Index entries, each followed by its node and the node's descendants.
  std::vector<uint32_t> entries;
  for (const SourceNode* node : nodes) {
    align4();
    const uint32_t entry = grow(kEntrySize);
    entries.push_back(entry);
    put32(entry + kEntryName, m_names.at(node->name));
    write_node(*node, static_cast<uint32_t>(m_out.size()));
  }
  put32(kRootOffset, link_tree(entries, 0, entries.size()));
  return std::move(m_out);
}

// Links entries[lo, hi) as a balanced search tree; returns its root.
uint32_t Writer::link_tree(const std::vector<uint32_t>& entries, size_t lo, size_t hi) {
  if (lo == hi) return kNone;
  const size_t mid = (lo + hi) / 2;
  put32(entries[mid] + kEntryLess, link_tree(entries, lo, mid));
  put32(entries[mid] + kEntryGreater, link_tree(entries, mid + 1, hi));
  return entries[mid];
}

// Writes the node at the end of the output (at must be the current end,
// 4-byte aligned), then its children after it, depth first.
void Writer::write_node(const SourceNode& node, uint32_t at) {
  const std::vector<const SourceProperty*> properties = sorted_properties(node);
  for (size_t i = 1; i < properties.size(); ++i) {
    if (properties[i]->table == properties[i - 1]->table && properties[i]->name == properties[i - 1]->name) {
      fail(std::max(properties[i]->line, properties[i - 1]->line),
           "duplicate name \"" + to_utf8(properties[i]->name) + "\" in one table of a node");
    }
  }
  if (node.children.size() > 0xFFFF) fail(node.line, "a node has more than 65535 children");
  uint64_t span = kNodeHeadSize + kChildLinkSize * node.children.size();
  for (const SourceProperty* p : properties) span += record_size(p->table);
  if (span > kMaxNodeSpan) {
    fail(node.line, "node too large: its head and tables take " + std::to_string(span) +
                        " bytes, more than 65535");
  }
  grow(span);
  uint32_t offset = kNodeHeadSize + kChildLinkSize * static_cast<uint32_t>(node.children.size());
  size_t next = 0;
  for (int t = 0; t < kTableCount; ++t) {
    put16(at + 2 * t, offset);
    for (; next < properties.size() && static_cast<int>(properties[next]->table) == t; ++next) {
      const SourceProperty& p = *properties[next];
      const uint32_t r = at + offset;
      put16(r, m_names.at(p.name));
      switch (p.table) {
        case SkinTable::Integers: put32(r + kValueOffset, static_cast<uint32_t>(p.integer)); break;
        case SkinTable::Fonts: put32(r + kValueOffset, static_cast<uint32_t>(m_numbers.fonts.number(p.text))); break;
        case SkinTable::Points:
          put16(r + 4, static_cast<uint16_t>(p.point.x));
          put16(r + 6, static_cast<uint16_t>(p.point.y));
          break;
        case SkinTable::Strings: put16(r + kStringNumberOffset, static_cast<uint32_t>(m_numbers.strings.number(p.text))); break;
        case SkinTable::Pictures:
          for (uint32_t c = 0; c < 8; ++c) put16(r + kPictureCoordsOffset + 2 * c, p.picture.coords[c]);
          m_out[r + kPictureNumberOffset] = static_cast<uint8_t>(m_numbers.pictures.number(p.text));
          m_out[r + kPictureFlagOffset] = p.picture.flag;
          break;
        case SkinTable::Colors:
          m_out[r + 4] = p.color.red;
          m_out[r + 5] = p.color.green;
          m_out[r + 6] = p.color.blue;
          break;
      }
      offset += record_size(p.table);
    }
  }
  put16(at + 2 * kTableCount, offset);
  put16(at + kNodeChildCount, static_cast<uint32_t>(node.children.size()));
  for (size_t i = 0; i < node.children.size(); ++i) {
    const uint32_t child = static_cast<uint32_t>(m_out.size());
    put32(at + kNodeHeadSize + kChildLinkSize * static_cast<uint32_t>(i), child);
    write_node(node.children[i], child);
  }
}

}  // namespace

SkinLists number_lists(const SkinDocument& document) {
  Numberings n{Numbering(document.declared_pictures), Numbering(document.declared_fonts),
               Numbering(document.declared_strings)};
  for (const SourceNode* node : sorted_nodes(document)) number_node(*node, n);
  return {n.pictures.list(), n.fonts.list(), n.strings.list()};
}

std::variant<std::vector<uint8_t>, SourceError> write_skin(const SkinDocument& document) {
  try {
    return Writer(document).write();
  } catch (const Failure& failure) {
    return failure.error;
  }
}

}  // namespace teldora::skinc
