// Fuzz target: arbitrary bytes as a skin image. Opening must refuse or
// accept without reading outside the image; on an accepted image every
// lookup, record, name and child is read. The checker runs too, and an image
// it accepts must also open; such an image must survive the dump and
// compile round trip with the same content.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <variant>
#include <vector>

#include "skin/skin_check.h"
#include "skin/skin_file.h"
#include "tools/skinc/skin_dumper.h"
#include "tools/skinc/skin_source.h"
#include "tools/skinc/skin_writer.h"

using namespace teldora;

namespace {

volatile size_t g_sink;

void visit(const SkinNode& node, int depth) {
  if (depth > skin_format::kMaxDepth) std::abort();  // open() promised no deeper trees
  size_t sum = 0;
  for (int t = 0; t < skin_format::kTableCount; ++t) {
    const auto table = static_cast<SkinTable>(t);
    for (size_t i = 0; i <= node.record_count(table); ++i) {  // one past the end too
      if (const auto name = node.record_name(table, i)) sum += node.find(table, *name).value_or(0);
      sum += node.integer_at(i) + node.font_at(i) + node.point_at(i).y + node.string_at(i) +
             node.picture_at(i).coords[7] + node.color_at(i).blue;
    }
    for (std::u16string_view name : {u"", u"id", u"type", u"grow", u"\uFFFF\uFFFF"}) {
      sum += node.find(table, name).has_value();
    }
  }
  g_sink = sum;
  if (node.child(node.child_count())) std::abort();  // past the list
  for (size_t i = 0; i < node.child_count(); ++i) {
    if (const SkinNode child = node.child(i)) visit(child, depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> image(data, data + size);
  const SkinCheckResult check = check_skin(image);
  const auto skin = SkinFile::open(image);
  if (check.ok && !skin) std::abort();  // the checker is the stricter of the two
  if (!skin) return 0;
  for (const SkinFile::Entry& entry : skin->entries()) {
    if (!(skin->find_node(entry.name) == entry.node)) std::abort();
    visit(entry.node, 1);
  }
  for (std::u16string_view name : {u"", u"Main", u"Splash", u"\uFFFF"}) g_sink = skin->find_node(name).offset();
  if (check.ok) {
    // A valid skin dumps to a source that compiles into a valid skin whose
    // dump is the same text.
    const std::string text = skinc::format_skin_source(skinc::document_from_skin(*skin));
    auto parsed = skinc::parse_skin_source(text);
    if (!std::holds_alternative<skinc::SkinDocument>(parsed)) std::abort();
    auto written = skinc::write_skin(std::get<skinc::SkinDocument>(parsed));
    // A hand-made skin can hold what the writer refuses (shared subtrees
    // that unfold past a node's limits are not), so only check success.
    if (auto* bytes = std::get_if<std::vector<uint8_t>>(&written)) {
      if (!check_skin(*bytes).ok) std::abort();
      const auto again = SkinFile::open(*bytes);
      if (!again || skinc::format_skin_source(skinc::document_from_skin(*again)) != text) std::abort();
    }
  }
  return 0;
}
