/*
 * Turns a size text into numbers and draws one skin node into a frame of that size. The skin is
 * loaded first, then the tree is built, laid out and drawn. The result carries skin and tree along
 * with the frame.
 */
#include "tools/skin-render/skin_render.h"

#include <charconv>

#include "gfx/bitmap16.h"
#include "gfx/fill_op.h"
#include "gfx/rect_ops.h"
#include "skin/node_exceptions.h"

namespace teldora {
namespace {

bool read_number(const char*& p, const char* end, int32_t& value) {
  auto [next, error] = std::from_chars(p, end, value);
  // Overflow is an error too; a minus sign is read and left to the caller's range check.
  if (error != std::errc() || next == p) return false;
  p = next;
  return true;
}

}  // namespace

bool parse_screen_size(const std::string& text, ScreenSize& screen_size) {
  const char* p = text.data();
  const char* end = p + text.size();
  ScreenSize s;
  if (!read_number(p, end, s.width) || p == end || *p++ != 'x') return false;
  if (!read_number(p, end, s.height)) return false;
  if (p != end) {
    // "240x320" keeps 96 dpi, "240x320@" fails, and so does any text after the number.
    if (*p++ != '@' || !read_number(p, end, s.dpi) || p != end) return false;
  }
  if (s.width < 1 || s.height < 1 || s.width > Bitmap16::kMaxSide ||
      s.height > Bitmap16::kMaxSide || s.dpi < 1)
    return false;
  // Written only on success, so a rejected text leaves the caller's size alone.
  screen_size = s;
  return true;
}

RenderedScreen render_screen(const std::u16string& skin_path, const std::u16string& node,
                             const ScreenSize& screen, bool& loaded) {
  RenderedScreen out;
  out.skin = std::make_unique<LoadedSkin>();
  loaded = out.skin->load_skin(skin_path, screen.dpi);
  if (!loaded) return out;
  out.root = std::make_unique<Element>();
  if (!out.root->load_from_named_node(*out.skin, node)) throw NodeNotFoundInSkin(node);
  out.root->set_horizontal(0, screen.width);
  out.root->set_vertical(0, screen.height);
  out.frame.recreate({screen.width, screen.height});
  const Rgba outside =
      out.skin->get_color(out.skin->find_node(node), u"outside_color", Rgba{0, 0, 0, 255});
  // Fills the frame first, so the colour stays wherever the node draws nothing.
  apply_rect(out.frame, {0, 0}, out.frame.size(), FillOp(outside));
  out.root->draw_element(out.frame, {0, 0});
  return out;
}

}  // namespace teldora
