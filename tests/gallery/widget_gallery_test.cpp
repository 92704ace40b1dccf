// The gallery's widgets sheet on the skin the build makes: the list of
// 10,000 rows flings and comes to rest, the menu opens and closes, text
// typed into the label edit replaces its placeholder.
#include <gtest/gtest.h>

#include "gfx/loaded_skin.h"
#include "gfx/render_surface.h"
#include "ui/text_element.h"
#include "platform/utf.h"
#include "ui/button_element.h"
#include "ui/edit_element.h"
#include "ui/label_edit_element.h"
#include "ui/list_element.h"
#include "ui/menu.h"
#include "ui/multi_node_element.h"
#include "tools/gallery/widget_gallery.h"
#include "tests/ui_widgets/widget_support.h"

namespace teldora {
namespace {

// Runs the gallery's screen without a window: SetUp loads the built skin, fills the screen from
// its Widgets node and only then attaches the gallery, which works on both. Tests send pen events
// by hand and advance time through frame().
class WidgetGalleryTest : public testing::Test {
 protected:
  void SetUp() override {
    test::register_test_types();
    ASSERT_TRUE(skin.load_skin(from_utf8(TELDORA_BIN_DIR "/gallery/gallery.skin"), 96));
    ASSERT_TRUE(screen.load_from_named_node(skin, u"Widgets"));
    gallery = std::make_unique<WidgetGallery>(skin, screen);
    services.lay_out(screen);
    frame(0.01);
  }
  void frame(double seconds) {
    // The topmost open popup takes the frame in place of the screen, which is neither ticked nor
    // drawn while a menu is open.
    Element& top = services.stack.empty() ? screen : *services.stack.back();
    services.lay_out(top);
    top.tick(seconds);
    top.draw_element(surface, {0, 0});
  }
  void tap(Element& on, int32_t x, int32_t y) {
    on.on_pen({x, y, 0, 0, true, false});
    on.on_pen({x, y, 10, 0, false, false});
  }
  Point centre(const char16_t* id) {
    // The id must exist in the skin, as the result is used unchecked.
    Element* e = screen.find_descendant(id);
    return {e->x() + e->w() / 2, e->y() + e->h() / 2};
  }

  LoadedSkin skin;
  test::FakeServices services;
  Element screen;
  // Declared after skin and screen so that it is destroyed before them.
  std::unique_ptr<WidgetGallery> gallery;
  RenderSurface surface{Point{240, 320}};
};

TEST_F(WidgetGalleryTest, FlingOverTheRowsComesToRest) {
  ListElement& rows = *gallery->rows();
  EXPECT_EQ(rows.item_count(), WidgetGallery::kRows);
  const Point c = centre(u"rows");
  screen.on_pen({c.x, c.y + 60, 0, 0, true, false});
  // Six steps of 20 carry the pen from c.y + 60 up to c.y - 60, where it is released, so the
  // velocity must be negative.
  for (int i = 1; i <= 6; ++i) screen.on_pen_move({c.x, c.y + 60 - 20 * i, 10 * i});
  screen.on_pen({c.x, c.y - 60, 70, 0, false, false});
  EXPECT_LT(rows.velocity(), -900);
  int ticks = 0;
  // The limit of 1000 ticks, 20 seconds of list time, turns a fling that never ends into a failure
  // instead of a hang.
  while (rows.velocity() != 0.0 && ticks < 1000) {
    frame(0.02);
    ++ticks;
  }
  EXPECT_LT(ticks, 1000);
  EXPECT_GT(rows.first_index(), 10);
  // Few elements exist at a time although the list has 10,000 rows.
  EXPECT_LT(rows.items().size(), 20u);
  const double rest = rows.offset();
  // Zero velocity must also mean that a further frame leaves the offset alone.
  frame(0.02);
  EXPECT_EQ(rows.offset(), rest);

  // Tapping a row selects it.
  const Point row = *rows.item_position(rows.first_index() + 2);
  tap(screen, row.x + 20, row.y + 5);
  EXPECT_EQ(rows.selected_index(), rows.first_index() + 2);
}

TEST_F(WidgetGalleryTest, MenuOpensTogglesAndCloses) {
  const Point button = centre(u"menu_button");
  tap(screen, button.x, button.y);
  ASSERT_EQ(services.stack.size(), 1u);
  Menu& menu = *gallery->menu();
  // Ten frames of 0.05 give the menu half a second to open before positions are asked for.
  for (int i = 0; i < 10; ++i) frame(0.05);
  EXPECT_EQ(menu.list().item_count(), 4);
  // Looks the position up at each call, because the submenu later puts other entries in the same
  // list.
  auto entry_at = [&](int32_t index) {
    const Point p = *menu.list().item_position(index);
    return Point{p.x + 40, p.y + 10};
  };
  Point check = entry_at(1);
  // Check switches its state and leaves the menu open.
  tap(menu.root(), check.x, check.y);
  EXPECT_FALSE(gallery->checked());
  EXPECT_EQ(services.stack.size(), 1u);
  const Point sub = entry_at(0);
  tap(menu.root(), sub.x, sub.y);
  for (int i = 0; i < 10; ++i) frame(0.05);
  EXPECT_EQ(menu.list().item_count(), 2);
  const Point close = entry_at(1);
  tap(menu.root(), close.x, close.y);
  EXPECT_TRUE(services.stack.empty());
  // Opening the submenu is not recorded as a command.
  EXPECT_EQ(gallery->commands(), (std::vector<std::u16string>{u"Check", u"Close"}));
}

TEST_F(WidgetGalleryTest, TypedTextReplacesThePlaceholder) {
  auto& search = dynamic_cast<LabelEditElement&>(*screen.find_descendant(u"search"));
  const Point c = centre(u"search");
  tap(screen, c.x - 40, c.y);
  ASSERT_EQ(services.native_edit(), search.edit());
  search.edit()->set_own_text(u"Hello");
  frame(0.01);
  EXPECT_FALSE(search.label()->visible());
  EXPECT_TRUE(search.clear()->visible());
  // The movie runs.
  auto& movie = dynamic_cast<MultiNodeElement&>(*screen.find_descendant(u"movie"));
  // Thirty frames of 0.02 give the movie 0.6 seconds to reach its second node, number 1.
  for (int i = 0; i < 30; ++i) frame(0.02);
  EXPECT_EQ(movie.current(), 1);
}

}  // namespace
}  // namespace teldora
