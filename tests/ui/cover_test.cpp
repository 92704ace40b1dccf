// What the tree leaves out under the cover of later elements: the cover's
// own arithmetic, then trees drawn with leaving out on and off, which must
// give the same pixels frame after frame, also after something hidden under
// the cover changed and comes back into view.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "gfx/bitmap16.h"
#include "gfx/pixel.h"
#include "gfx/render_surface.h"
#include "ui/color_element.h"
#include "ui/cover.h"
#include "ui/list_adapter.h"
#include "ui/list_element.h"
#include "ui/list_item.h"
#include "ui_test_util.h"

namespace teldora {
namespace {

CoverRect rect(int x0, int y0, int x1, int y1) { return CoverRect{x0, y0, x1, y1}; }

int64_t area_of(const CoverRect* parts, size_t n) {
  int64_t area = 0;
  for (size_t i = 0; i < n; ++i) area += parts[i].area();
  return area;
}

TEST(CoverTest, JoinsRowsAndColumnsAndLeavesOpenWhatItDoesNotHold) {
  Cover cover;
  // Rows of a list stacked one under the other make one rectangle.
  for (int y = 0; y < 100; y += 20) cover.add(rect(0, y, 50, y + 20));
  ASSERT_EQ(cover.size(), 1u);
  EXPECT_EQ(cover[0], rect(0, 0, 50, 100));
  // One inside it changes nothing; a column beside it joins it.
  cover.add(rect(10, 10, 20, 20));
  cover.add(rect(50, 0, 60, 100));
  ASSERT_EQ(cover.size(), 1u);
  EXPECT_EQ(cover[0], rect(0, 0, 60, 100));

  struct Case {
    CoverRect box;
    bool covered;
    int64_t open_area;
  };
  cover.add(rect(100, 0, 120, 50));
  for (const Case& c : {Case{rect(0, 0, 60, 100), true, 0}, Case{rect(5, 5, 10, 10), true, 0},
                        Case{rect(0, 0, 0, 0), true, 0},
                        // Over both rectangles and the gap between them.
                        Case{rect(50, 0, 110, 10), false, 40 * 10},
                        // Sticking out below.
                        Case{rect(0, 90, 60, 120), false, 60 * 20},
                        Case{rect(200, 0, 210, 10), false, 100}}) {
    SCOPED_TRACE(c.box.x0);
    EXPECT_EQ(cover.covers(c.box), c.covered);
    CoverRect parts[Cover::kMaxParts];
    const size_t n = cover.open_parts(c.box, parts);
    EXPECT_EQ(area_of(parts, n), c.open_area);
    for (size_t i = 0; i < n; ++i) {
      EXPECT_TRUE(c.box.contains(parts[i]));
      for (size_t k = 0; k < cover.size(); ++k) EXPECT_TRUE(parts[i].intersection(cover[k]).empty());
    }
  }
}

TEST(CoverTest, AFullCoverGivesUpItsSmallestRectangleAndNeverClaimsMore) {
  Cover cover;
  // Squares apart from each other: none joins another.
  for (int i = 0; i < int(Cover::kMaxRects); ++i) cover.add(rect(i * 20, 0, i * 20 + 10, 10 + i));
  ASSERT_EQ(cover.size(), Cover::kMaxRects);
  cover.add(rect(0, 100, 100, 200));
  EXPECT_EQ(cover.size(), Cover::kMaxRects);
  EXPECT_TRUE(cover.covers(rect(0, 100, 100, 200)));
  EXPECT_FALSE(cover.covers(rect(0, 0, 10, 10))) << "the smallest went";
  // Many holes: the open parts are too many to hand out, so the whole box
  // is given back, which is drawing too much, never too little.
  CoverRect parts[Cover::kMaxParts];
  const size_t n = cover.open_parts(rect(0, 0, 200, 20), parts);
  EXPECT_GE(area_of(parts, n), rect(0, 0, 200, 20).area() - 8 * 10 * 17);
}

// A group whose picture is kept in its cache: a fill with a bar over it.
std::unique_ptr<Element> cached_group(Rgba ground, ColorElement** bar) {
  auto group = std::make_unique<Element>();
  group->set_cache(true);
  auto fill = std::make_unique<ColorElement>();
  fill->set_color(ground);
  group->add_child(std::move(fill), 0, LoadedSkin(), SkinNode(), u"color");
  auto top = std::make_unique<ColorElement>();
  top->set_anchor_y(Anchor::MinSide);
  top->set_design_size({0, 10});
  top->set_color(Rgba{0, 0, 255, 255});
  *bar = top.get();
  group->add_child(std::move(top), 1, LoadedSkin(), SkinNode(), u"color");
  return group;
}

// Rows of 20 pixels on their own ground, each with a bar of its own colour.
class Row : public ListItem {
 public:
  Row() {
    set_design_size({0, 20});
    auto ground = std::make_unique<ColorElement>();
    ground->set_color(Rgba{240, 240, 240, 255});
    insert_child(std::move(ground), 0);
    auto bar = std::make_unique<ColorElement>();
    bar->set_border_min({4, 4});
    bar->set_border_max({100, 4});
    m_bar = bar.get();
    insert_child(std::move(bar), 1);
  }
  void bind(ListElement&, const ListBindInfo&) override {
    m_bar->set_color(Rgba{uint8_t(index() * 40), 128, 0, 255});
  }

 private:
  ColorElement* m_bar = nullptr;
};

class Rows : public ListAdapter {
 public:
  void on_item_click(ListElement&, const ListItemClick&) override {}
  std::unique_ptr<ListItem> create_item(ListElement&, int32_t) override { return std::make_unique<Row>(); }
};

// A screen of 200 x 200: a ground, a cached group, a list, and a panel
// over the lower half (the cover), drawn the same way twice over, with
// leaving out on and off.
struct Screen {
  Element root;
  Element* group = nullptr;
  ColorElement* group_bar = nullptr;
  ListElement* list = nullptr;
  ColorElement* panel = nullptr;
  Rows rows;

  Screen() {
    auto ground = std::make_unique<ColorElement>();
    ground->set_color(Rgba{10, 20, 30, 255});
    root.add_child(std::move(ground), 0, LoadedSkin(), SkinNode(), u"color");
    auto g = cached_group(Rgba{200, 0, 0, 255}, &group_bar);
    g->set_anchor_y(Anchor::MaxSide);
    g->set_design_size({0, 60});
    group = g.get();
    root.add_child(std::move(g), 1, LoadedSkin(), SkinNode(), u"node");
    auto l = std::make_unique<ListElement>();
    l->set_border_max({40, 0});
    list = l.get();
    root.add_child(std::move(l), 2, LoadedSkin(), SkinNode(), u"vlist");
    auto p = std::make_unique<ColorElement>();
    p->set_border_min({0, 100});
    p->set_color(Rgba{0, 90, 0, 255});
    panel = p.get();
    root.add_child(std::move(p), 3, LoadedSkin(), SkinNode(), u"color");
    list->set_adapter(&rows);
    list->set_count(30);
    lay_out();
  }
  void lay_out() {
    root.set_horizontal(0, 200);
    root.set_vertical(0, 200);
  }
  void frame(RenderSurface& target) {
    lay_out();
    root.tick(0.02);
    lay_out();
    root.draw_element(target, {0, 0});
  }
};

std::vector<uint16_t> pixels_of(const RenderSurface& surface) {
  const Bitmap16& b = *surface.target();
  std::vector<uint16_t> out;
  for (int y = 0; y < b.height(); ++y) out.insert(out.end(), b.row(y), b.row(y) + b.width());
  return out;
}

class CoverDrawTest : public test::UiTest {
 protected:
  void TearDown() override {
    Cover::set_enabled(true);
    test::UiTest::TearDown();
  }
};

TEST_F(CoverDrawTest, LeavingOutChangesNoPixelFrameAfterFrame) {
  Screen on, off;
  RenderSurface a({200, 200}), b({200, 200});
  // Each step changes both screens alike, then both draw one frame.
  struct Step {
    const char* what;
    void (*change)(Screen&);
  };
  const Step steps[] = {
      {"first frame", [](Screen&) {}},
      {"the hidden group's bar changes colour", [](Screen& s) { s.group_bar->set_color(Rgba{255, 255, 0, 255}); }},
      {"nothing changes", [](Screen&) {}},
      {"the panel goes: the group shows", [](Screen& s) { s.panel->set_visible(false); }},
      {"the list scrolls", [](Screen& s) { s.list->set_offset(-30); }},
      {"the panel comes back", [](Screen& s) { s.panel->set_visible(true); }},
      {"the group changes again under it", [](Screen& s) { s.group_bar->set_color(Rgba{0, 255, 255, 255}); }},
      {"the panel goes again: the change shows", [](Screen& s) { s.panel->set_visible(false); }},
      {"the panel is back", [](Screen& s) { s.panel->set_visible(true); }},
      {"the group and the list are hidden", [](Screen& s) {
         s.group->set_visible(false);
         s.list->set_visible(false);
       }},
      {"and shown, the panel gone", [](Screen& s) {
         s.group->set_visible(true);
         s.list->set_visible(true);
         s.panel->set_visible(false);
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change(on);
    step.change(off);
    Cover::set_enabled(true);
    on.frame(a);
    Cover::set_enabled(false);
    off.frame(b);
    ASSERT_EQ(pixels_of(a), pixels_of(b));
    // Everything shown counts as drawn, the rows under the panel included
    // (hidden elements stay dirty, drawn or not).
    EXPECT_FALSE(on.root.dirty());
    if (on.list->visible()) {
      for (const auto& item : on.list->items()) {
        EXPECT_FALSE(item->dirty());
        for (const auto& child : item->children()) EXPECT_FALSE(child->dirty());
      }
    }
    if (on.group->visible()) {
      EXPECT_FALSE(on.group_bar->dirty());
    }
  }
}

TEST_F(CoverDrawTest, WhatTheCoverHidesIsNotPainted) {
  Screen s;
  RenderSurface a({200, 200});
  s.frame(a);
  // The cached group lies wholly under the panel: its cache was let go
  // rather than painted.
  EXPECT_EQ(s.group->cache_surface().size(), (Point{0, 0}));
  s.panel->set_visible(false);
  s.frame(a);
  EXPECT_EQ(s.group->cache_surface().size(), (Point{200, 60}));
  // Where the panel is not, the ground is still painted where nothing else
  // is: the strip right of the list.
  EXPECT_EQ(a.target()->at(190, 10), rgb565(Rgba{10, 20, 30, 255}));
}

}  // namespace
}  // namespace teldora
