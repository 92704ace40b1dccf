// The screen stack: overlays over a dimmed picture, screen transitions,
// popping, input to the top only, and the frame-time display.

#include "shell/application.h"

#include <gtest/gtest.h>

#include "foundation/registry.h"
#include "foundation/text.h"
#include "gfx/bitmap16.h"
#include "gfx/fade_op.h"
#include "gfx/fill_op.h"
#include "gfx/font_description.h"
#include "gfx/loaded_skin.h"
#include "gfx/rect_ops.h"
#include "gfx/text_drawing.h"
#include "platform/settings_store.h"
#include "tests/support/temp_env.h"
#include "ui/element.h"
#include "ui/list_adapter.h"
#include "ui/list_element.h"
#include "ui/list_item.h"
#include "ui/visibility_transition.h"

namespace teldora {
namespace {

// A screen that fills a box of itself with one colour and counts input.
class BoxScreen : public Element {
 public:
  BoxScreen(uint16_t color, Point box_min, Point box_max)
      : m_color(color), m_min(box_min), m_max(box_max) {}
  // The box, or the whole element when the box has no size.
  void draw(RenderSurface& target, Point offset) override {
    const Point max = m_max.x > 0 ? m_max : Point{w(), h()};
    apply_rect(target, Point{offset.x + m_min.x, offset.y + m_min.y},
               Point{max.x - m_min.x, max.y - m_min.y}, FillOp::with_pixel(m_color));
  }
  bool on_key(const KeyEvent&) override {
    ++keys;
    return true;
  }
  bool on_pen(const PenEvent&) override {
    ++pens;
    return true;
  }
  int keys = 0;
  int pens = 0;

 private:
  uint16_t m_color;
  Point m_min, m_max;
};

constexpr uint16_t kRed = 0xF800, kBlue = 0x001F, kGreen = 0x07E0;

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_settings_store(make_memory_settings_store());
    app = std::make_unique<Application>(u"Teldora",
                                        make_headless_window(ScreenMetrics{240, 320, 96}));
    app->set_windowed(false);
    app->set_fullscreen(0);
    target = std::make_unique<RenderSurface>(Point{240, 320});
  }
  void TearDown() override { Application::set_tick_source(nullptr); }

  // One frame as the loop runs it: tick, and draw when due. Returns whether
  // it drew.
  bool frame(double dt = 0.01) {
    app->tick(dt);
    if (!app->needs_redraw(true)) return false;
    app->draw(*target);
    return true;
  }
  uint16_t pixel(int x, int y) { return target->target()->at(x, y); }

  testing::TempEnv env;
  std::unique_ptr<Application> app;
  std::unique_ptr<RenderSurface> target;
  BoxScreen full{kRed, {0, 0}, {0, 0}};
  BoxScreen overlay{kBlue, {40, 40}, {200, 120}};
};

// List rows of 20 pixels, each filled with its own colour.
class ColorRow : public ListItem {
 public:
  ColorRow() { set_design_size({0, 20}); }
  void draw(RenderSurface& target, Point offset) override {
    apply_rect(target, offset, size(), FillOp::with_pixel(color));
  }
  void set_color(uint16_t c) {
    color = c;
    mark_dirty_up();  // up to the row itself: rows have no parent
  }
  uint16_t color = kRed;
};

class ColorRows : public ListAdapter {
 public:
  void on_item_click(ListElement&, const ListItemClick&) override {}
  std::unique_ptr<ListItem> create_item(ListElement&, int32_t index) override {
    if (index < 0 || index >= 3) return nullptr;
    auto row = std::make_unique<ColorRow>();
    made.push_back(row.get());
    return row;
  }
  std::vector<ColorRow*> made;
};

// The script driver's idle: a row that changed after the list's tick is not
// idle until a frame has drawn it.
TEST_F(ApplicationTest, IdleWaitsUntilAChangedListItemIsDrawn) {
  Element screen;
  auto owned = std::make_unique<ListElement>();
  ListElement* list = owned.get();
  static const LoadedSkin no_skin;
  screen.add_child(std::move(owned), 0, no_skin, SkinNode(), u"");
  ColorRows rows;
  list->set_adapter(&rows);
  list->set_count(3);
  app->push(&screen, Push::plain);
  for (int i = 0; i < 50 && frame(); ++i) {
  }
  ASSERT_TRUE(app->is_idle());
  ASSERT_EQ(rows.made.size(), 3u);
  EXPECT_EQ(pixel(5, 25), kRed);

  rows.made[1]->set_color(kBlue);
  EXPECT_FALSE(app->is_idle());
  EXPECT_TRUE(frame());
  EXPECT_EQ(pixel(5, 25), kBlue);
  for (int i = 0; i < 50 && frame(); ++i) {
  }
  EXPECT_TRUE(app->is_idle());

  // A hidden list's rows are not drawn, so they are not waited for.
  list->set_visible(false);
  for (int i = 0; i < 50 && frame(); ++i) {
  }
  rows.made[0]->set_color(kGreen);
  EXPECT_TRUE(app->is_idle());
  app->pop(&screen, false);
}

TEST_F(ApplicationTest, AnOverlayDimsTheScreenBelowOverEightFramesAndPoppingBrightensIt) {
  app->push(&full, Push::plain);
  ASSERT_TRUE(frame());
  EXPECT_EQ(pixel(10, 300), kRed);
  app->push(&overlay, Push::overlay);
  std::vector<int> levels;
  for (int i = 0; i < 12 && frame(); ++i) {
    EXPECT_EQ(pixel(100, 80), kBlue);  // the overlay itself is not dimmed
    levels.push_back(app->dim_level());
  }
  // Each drawn frame darkens to the level, then lowers it by 16; the frame
  // after the last change is drawn once more (the display's other buffer).
  const std::vector<int> want = {240, 224, 208, 192, 176, 160, 144, 128, 128, 128};
  EXPECT_EQ(levels, want);
  EXPECT_EQ(pixel(10, 300), fade_pixel(8, kRed));
  EXPECT_FALSE(frame());  // fully dimmed and unchanged: nothing to draw

  ASSERT_TRUE(app->pop(&overlay, true));
  EXPECT_EQ(app->top(), &full);
  EXPECT_FALSE(overlay.visible());
  levels.clear();
  for (int i = 0; i < 12 && frame(); ++i) levels.push_back(app->dim_level());
  const std::vector<int> back = {144, 160, 176, 192, 208, 224, 240, 256, 256, 256};
  EXPECT_EQ(levels, back);
  EXPECT_EQ(pixel(10, 300), kRed);
}

TEST_F(ApplicationTest, PoppingAScreenBelowTheTopRemovesItWithoutATransition) {
  BoxScreen second{kGreen, {0, 0}, {240, 320}};
  second.set_transition(make_transition(u"left"));
  app->push(&full, Push::plain);
  app->push(&second, Push::plain);
  EXPECT_FALSE(full.visible());
  EXPECT_TRUE(app->pop(&full, true));
  EXPECT_EQ(app->top(), &second);
  EXPECT_EQ(app->depth(), 1u);
  EXPECT_EQ(app->transition(), nullptr);
  EXPECT_TRUE(second.visible());
  EXPECT_FALSE(app->pop(&full, true));  // no longer on the stack
}

TEST_F(ApplicationTest, AFullScreenOverAnOverlayStartsFromTheDimmedPictureWithTheOverlay) {
  app->push(&full, Push::plain);
  frame();
  app->push(&overlay, Push::overlay);
  for (int i = 0; i < 4; ++i) frame();
  const int level = app->dim_level();  // 192 after four dimmed frames
  BoxScreen next{kGreen, {0, 0}, {240, 320}};
  next.set_transition(make_transition(u"left"));
  app->push(&next, Push::animate);
  ASSERT_NE(app->transition(), nullptr);
  const RenderSurface& old_picture = app->transition()->from_surface();
  ASSERT_NE(old_picture.target(), nullptr);
  EXPECT_EQ(old_picture.target()->at(100, 80), kBlue);
  EXPECT_EQ(old_picture.target()->at(10, 300), fade_pixel((level + 8) / 16, kRed));
  EXPECT_EQ(app->dim_level(), 256);
  EXPECT_FALSE(overlay.visible());
  // While the change of screens plays, no screen is ticked or takes over.
  int frames = 0;
  while (app->transition() && frames < 100) frame(0.05), ++frames;
  EXPECT_GE(frames, 4);
  EXPECT_EQ(app->top(), &next);
  frame();
  EXPECT_EQ(pixel(10, 300), kGreen);
}

TEST_F(ApplicationTest, PoppingAnAnimatedScreenBackToAnOverlayKeepsTheDimmedScreenBelow) {
  app->push(&full, Push::plain);
  frame();
  app->push(&overlay, Push::overlay);
  for (int i = 0; i < 12; ++i) frame();
  ASSERT_EQ(pixel(10, 300), fade_pixel(8, kRed));
  BoxScreen next{kGreen, {0, 0}, {240, 320}};
  next.set_transition(make_transition(u"left"));
  app->push(&next, Push::animate);
  for (int frames = 0; app->transition() && frames < 100; ++frames) frame(0.05);
  ASSERT_TRUE(app->pop(&next, true));
  ASSERT_NE(app->transition(), nullptr);
  for (int frames = 0; app->transition() && frames < 100; ++frames) frame(0.05);
  EXPECT_EQ(app->top(), &overlay);
  for (int i = 0; i < 12; ++i) frame();
  EXPECT_EQ(pixel(100, 80), kBlue);
  // The screen below the overlay, dimmed as before, not a black picture.
  EXPECT_EQ(pixel(10, 300), fade_pixel(8, kRed));
}

TEST_F(ApplicationTest, InputGoesToTheTopScreenOnly) {
  app->on_key(KeyInput{9, true, true});  // empty stack: dropped
  app->push(&full, Push::plain);
  app->push(&overlay, Push::overlay);
  app->on_key(KeyInput{9, true, true});
  app->on_pen(PenInput{10, 300, 0, true, false});  // on the dimmed screen below
  EXPECT_EQ(overlay.keys, 1);
  EXPECT_EQ(overlay.pens, 1);
  EXPECT_EQ(full.keys, 0);
  EXPECT_EQ(full.pens, 0);
}

TEST_F(ApplicationTest, AResizedWindowLaysTheTopScreenOutAtTheNewSize) {
  app->push(&full, Push::plain);
  app->main_window().frame();
  EXPECT_EQ(full.w(), 240);
  dynamic_cast<ResizableWindow&>(app->main_window().window()).resize_screen(320, 240);
  Message m;
  while (app->main_window().window().peek(m)) app->main_window().handle(m);
  app->main_window().frame();
  EXPECT_EQ(full.w(), 320);
  EXPECT_EQ(full.h(), 240);
  int w = 0, h = 0;
  const auto shown = app->main_window().window().last_frame(w, h);
  EXPECT_EQ(w, 320);
  ASSERT_EQ(shown.size(), size_t(320 * 240));
  EXPECT_EQ(shown[size_t(239) * 320 + 319], kRed);
}

uint32_t g_now = 0;
uint32_t fake_ticks() { return g_now; }

TEST_F(ApplicationTest, FrameTimesShowWhileTheLogIsOn) {
  ASSERT_TRUE(reg_write_dword(u"HKEY_CURRENT_USER\\Software\\Quarn", u"Log", 1));
  Application::set_tick_source(&fake_ticks);
  app->push(&full, Push::plain);
  // Three frames 50 ms apart, each caused by a change.
  for (int i = 0; i < 3; ++i) {
    g_now = 1000 + 50 * uint32_t(i);
    app->redraw_all();
    ASSERT_TRUE(frame());
  }
  // What the display must show: the box darkened to half, the text in the
  // orange between yellow and red that 50 ms gives.
  auto expected = [&](const std::u16string& text) {
    RenderSurface want(Point{240, 320});
    apply_rect(want, Point{0, 0}, Point{240, 320}, FillOp::with_pixel(kRed));
    apply_rect(want, Point{0, 0}, Point{150, 20}, FadeOp(128));
    FontDescription font_description;
    font_description.face = u"Tahoma";
    font_description.size = 10;
    draw_text(make_font(font_description), want, Rgba{255, 159, 64, 255}, text, Point{0, 0},
              Point{160, 20}, HAlign::Center, VAlign::Center, false);
    return want;
  };
  auto same_box = [&](const RenderSurface& want) {
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 160; ++x)
        if (want.target()->at(x, y) != pixel(x, y)) return false;
    return true;
  };
  const std::u16string kp = u" " + format_int(allocated_pixels() / 1000) + u" Kp";
  EXPECT_TRUE(same_box(expected(u"50.0 ms" + kp)));
  // A frame drawn without a change shows the figure in brackets.
  g_now += 50;
  app->draw(*target);
  EXPECT_TRUE(same_box(expected(u"[50.0 ms]" + kp)));
  EXPECT_EQ(pixel(200, 10), kRed);  // outside the box nothing changes
}

}  // namespace
}  // namespace teldora
