/*
 * Looks up a style's font and colour in a skin by node name; the style keeps the name even without
 * the node.
 */
#include "screens/text_style.h"

#include "gfx/loaded_skin.h"

namespace teldora {

TextStyle read_text_style(const LoadedSkin& skin, std::u16string_view name) {
  TextStyle style;
  style.name = std::u16string(name);
  const SkinNode node = skin.find_node(name);
  if (!node) return style;
  style.font = skin.get_font(node, u"font", style.font);
  style.color = skin.get_color(node, u"color", style.color);
  return style;
}

}  // namespace teldora
