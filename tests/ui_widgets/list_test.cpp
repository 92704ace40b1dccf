// The kinetic list, driven by scripted pen sequences over a fake adapter.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "foundation/keys.h"
#include "gfx/render_surface.h"
#include "skin/vocabulary.h"
#include "ui/button_element.h"
#include "ui/button_handler.h"
#include "ui/list_adapter.h"
#include "ui/list_element.h"
#include "ui/list_item.h"
#include "widget_support.h"

namespace teldora {
namespace {

// A row of a fixed height, carrying the adapter's value for its index, with
// the three look parts and optionally a 20 × 20 button at its left.
class Row : public ListItem {
 public:
  // The look parts go in first and the button last, each appended at the current child count. A
  // null handler means a row without a button.
  Row(int32_t value, int32_t height, bool focusable, ButtonHandler* button_handler)
      : value(value) {
    set_design_size({0, height});
    set_focusable(focusable);
    const LoadedSkin& skin = test::widget_skin();
    for (auto id : {template_id::vlist_normal, template_id::vlist_pressed,
                    template_id::vlist_selected}) {
      auto part = std::make_unique<Element>();
      // The id is what part_shown() searches by later.
      part->set_id(std::u16string(id));
      add_child(std::move(part), child_count(), skin, SkinNode(), u"node");
    }
    if (button_handler) {
      auto b = std::make_unique<ButtonElement>();
      b->set_anchor_x(Anchor::MinSide);
      b->set_design_size({20, 20});
      b->set_handler(button_handler);
      // The raw pointer is taken before the move hands the button to the row, which owns it from
      // then on.
      button = b.get();
      add_child(std::move(b), child_count(), skin, SkinNode(), u"button");
    }
  }
  // Counts the binds and keeps the created flag of the latest one, which tells the first bind of a
  // new row from a later refresh.
  void bind(ListElement&, const ListBindInfo& info) override {
    ++binds;
    last_created = info.created;
  }
  // The id must be one of the three parts added in the constructor, since the result of the search
  // is used without a null check.
  bool part_shown(std::u16string_view id) const { return find_descendant(id)->visible(); }

  int32_t value;
  int binds = 0;
  bool last_created = false;
  ButtonElement* button = nullptr;
};

class FakeAdapter : public ListAdapter, public ButtonHandler {
 public:
  void on_item_click(ListElement&, const ListItemClick& click) override {
    clicks.push_back(click.index);
  }
  // Null tells the list that there is no item at this index. That happens outside the range, and
  // once for each value in vanish_once.
  std::unique_ptr<ListItem> create_item(ListElement&, int32_t index) override {
    if (index < 0 || index >= int32_t(values.size())) return nullptr;
    // Erasing from the set makes this happen once, and erasing from values moves the rest up. With
    // 5 marked, the first request for index 5 returns null and the next one finds value 6 there.
    if (vanish_once.erase(values[size_t(index)])) {
      values.erase(values.begin() + index);
      return nullptr;
    }
    ++created;
    const int32_t value = values[size_t(index)];
    // Focusability, height and button are fixed when the row is created, so a test must set
    // separators, height and with_buttons before fill().
    return std::make_unique<Row>(value, height, !separators.count(value),
                                 with_buttons ? this : nullptr);
  }
  void on_click(Element&, const ButtonClick&) override { ++button_clicks; }

  std::vector<int32_t> values;
  std::set<int32_t> vanish_once;  // values that are gone when first asked for
  std::set<int32_t> separators;   // values of rows the highlight skips
  int32_t height = 20;
  bool with_buttons = false;
  std::vector<int32_t> clicks;
  int created = 0;
  int button_clicks = 0;
};

// The list is 100 by 200 pixels, so ten rows of the default height of 20 fill it exactly. With the
// list at its start and no border, row i lies at y = 20 * i, and a press at y 30 meets row 1.
class ListTest : public testing::Test {
 protected:
  void SetUp() override {
    test::register_test_types();
    list.set_horizontal(0, 100);
    list.set_vertical(0, 200);
  }
  // Fills the adapter before the list learns the count, then runs one very short frame so that the
  // rows in view are loaded and row() can be used straight after.
  void fill(int32_t n) {
    adapter.values.clear();
    for (int32_t i = 0; i < n; ++i) adapter.values.push_back(i);
    list.set_adapter(&adapter);
    list.set_count(n);
    frame(0.001);
  }
  // Time is passed in, not read from a clock, so the motion is the same on every run. Calls such
  // as scroll_to() are followed by a frame before positions are checked.
  void frame(double seconds) {
    list.tick(seconds);
    list.draw_element(surface, {0, 0});
  }
  // Stamps are in milliseconds and independent of the seconds given to frame().
  void press(int32_t x, int32_t y, int32_t stamp) { list.on_pen({x, y, stamp, 0, true, false}); }
  void move(int32_t x, int32_t y, int32_t stamp) { list.on_pen_move({x, y, stamp}); }
  void release(int32_t x, int32_t y, int32_t stamp) {
    list.on_pen({x, y, stamp, 0, false, false});
  }
  // The cast holds because the adapter creates nothing but Rows. Null means that the index is not
  // loaded.
  Row* row(int32_t index) { return static_cast<Row*>(list.loaded_item(index)); }
  // In the order of the list's items; one that is shrinking away after its removal appears as -1.
  std::vector<int32_t> loaded_indices() const {
    std::vector<int32_t> out;
    for (const auto& item : list.items()) out.push_back(item->index());
    return out;
  }
  int32_t y_of(int32_t index) const {
    auto p = list.item_position(index);
    // An item that is not loaded gives a value that no expected position matches.
    return p ? p->y : -9999;
  }

  ListElement list;
  FakeAdapter adapter;
  RenderSurface surface{Point{100, 200}};
};

TEST_F(ListTest, OnlyTheItemsInViewExist) {
  fill(100000);
  EXPECT_EQ(list.items().size(), 10u);
  EXPECT_EQ(adapter.created, 10);
  // Both bounds are exclusive: the loaded rows are those from first_index() + 1 to end_index() -
  // 1, here 0 to 9.
  EXPECT_EQ(list.first_index(), -1);
  EXPECT_EQ(list.end_index(), 10);
  // A negative velocity moves the content up, towards higher indices. The loop below covers one
  // second.
  list.set_velocity(-1000);
  for (int i = 0; i < 100; ++i) frame(0.01);
  EXPECT_LT(list.velocity(), 0);
  // At least 16, so rows 0 to 16, or 340 pixels, have left at the top and been unloaded.
  EXPECT_GT(list.first_index(), 15);
  // One more than fits, for when a row is cut at the top and another at the bottom.
  EXPECT_LE(list.items().size(), 11u);
  EXPECT_EQ(list.item_count(), 100000);
}

TEST_F(ListTest, SmallMoveClicksLargerMoveDrags) {
  fill(50);
  press(50, 30, 0);
  ASSERT_EQ(list.pressed_item(), row(1));
  EXPECT_TRUE(row(1)->part_shown(template_id::vlist_pressed));
  EXPECT_FALSE(row(1)->part_shown(template_id::vlist_normal));
  move(59, 39, 10);  // 9 pixels each way: still in the dead zone
  EXPECT_EQ(list.offset(), 0.0);
  release(59, 39, 20);
  EXPECT_EQ(adapter.clicks, std::vector<int32_t>{1});
  EXPECT_EQ(list.pressed_item(), nullptr);
  EXPECT_TRUE(row(1)->part_shown(template_id::vlist_normal));

  list.scroll_to(10);
  frame(0.001);
  press(50, 30, 100);
  ASSERT_EQ(list.pressed_item(), row(11));
  move(50, 20, 110);  // 10 pixels: the drag starts
  EXPECT_EQ(list.pressed_item(), nullptr);
  EXPECT_TRUE(row(11)->part_shown(template_id::vlist_normal));
  // The offset does not count from row 0 here: scroll_to(10) left it at 0, so the drag of 10 gives
  // -10 and not -210.
  EXPECT_EQ(list.offset(), -10.0);
  release(50, 20, 120);
  // Still only the click of the first stroke; a drag ends without one.
  EXPECT_EQ(adapter.clicks, std::vector<int32_t>{1});
}

// Velocity is distance over time for the stroke: 60 pixels up in 80 ms give -750 pixels per
// second. A stroke of exactly 50 ms already flings, and both directions are capped at 1000.
TEST_F(ListTest, FlingNeedsFiftyMillisecondsAndIsCapped) {
  fill(200);
  list.scroll_to(100);
  frame(0.001);
  struct Case {
    std::vector<int32_t> ys;      // press, moves, release
    std::vector<int32_t> stamps;
    double velocity;
  } cases[] = {
      {{150, 130, 110, 100}, {1000, 1010, 1020, 1040}, 0.0},      // 40 ms: no fling
      {{150, 130, 110, 90}, {2000, 2020, 2040, 2060}, -1000.0},   // 60 px in 60 ms
      {{150, 120, 90}, {3000, 3040, 3080}, -750.0},
      {{50, 100, 150}, {4000, 4025, 4050}, 1000.0},               // 2000 px/s, capped
      {{150, 100, 50}, {5000, 5025, 5050}, -1000.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stamps[0]);
    // A press on a moving list merely stops it, so speed left from the case before must not reach
    // this one.
    list.set_velocity(0);
    press(50, c.ys[0], c.stamps[0]);
    // The first entry is the press and the last the release, so only those between them are moves.
    for (size_t i = 1; i + 1 < c.ys.size(); ++i) move(50, c.ys[i], c.stamps[i]);
    release(50, c.ys.back(), c.stamps.back());
    EXPECT_EQ(list.velocity(), c.velocity);
    // Back to the middle of the content, so that neither end interferes with the next case.
    list.scroll_to(100);
    frame(0.001);
  }
}

TEST_F(ListTest, PressOnAMovingListOnlyStopsIt) {
  fill(200);
  list.scroll_to(100);
  frame(0.001);
  // The press must come while the list still moves, so no frame is run after this.
  list.set_velocity(-500);
  press(50, 30, 0);
  EXPECT_EQ(list.pressed_item(), nullptr);
  release(50, 30, 10);
  EXPECT_TRUE(adapter.clicks.empty());
  EXPECT_EQ(list.velocity(), 0.0);  // no samples out of the dead zone
}

TEST_F(ListTest, OverscrollBrakesThenSpringsBackAtFourHundred) {
  list.set_scroll_borders(10, 0);
  fill(100);
  list.scroll_to(3);
  frame(0.001);
  // The border of 10 pixels leaves the lower half of row 2 in view above row 3, so row 1 is the
  // last one not loaded.
  ASSERT_EQ(list.first_index(), 1);
  list.set_velocity(1000);
  double peak = list.offset();
  int ticks = 0;
  // The tick limit of ten simulated seconds keeps a list that never stops from hanging the test.
  while (list.velocity() != 0.0 && ticks < 1000) {
    frame(0.01);
    peak = std::max(peak, list.offset());
    ++ticks;
  }
  // Row 0 is loaded, so the offset now counts from the start of the content and can be compared
  // with the border of 10.
  EXPECT_EQ(list.first_index(), -1);
  // Friction alone would let a fling of 1000 px/s run about 400 px further.
  EXPECT_GT(peak, 10.0);
  EXPECT_LT(peak, 150.0);
  double before = list.offset();
  ASSERT_GT(before, 10.0);
  while (before > 10.0) {
    frame(0.01);
    // 400 pixels per second make 4 per frame of 10 ms. The last step is cut short: from 12 it goes
    // to 10, not to 8.
    EXPECT_DOUBLE_EQ(list.offset(), std::max(10.0, before - 4.0));
    before = list.offset();
  }
  frame(0.01);
  EXPECT_EQ(list.offset(), 10.0);
  EXPECT_EQ(y_of(0), 10);
}

TEST_F(ListTest, RubberBandPastTheStart) {
  fill(5);
  press(50, 10, 0);
  move(50, 30, 10);
  EXPECT_EQ(list.offset(), 20.0);  // at the end of a band of 0: full movement
  list.set_offset(80);             // 40 % of the height past the start
  // At 80 of 200 pixels the pull is 1 - 2 * 0.4 = 0.2, so a move of 10 adds 2. At half the height
  // it reaches 0 and the content stays put.
  move(50, 40, 20);
  EXPECT_DOUBLE_EQ(list.offset(), 82.0);
  list.set_offset(100);            // half the height
  move(50, 60, 30);
  EXPECT_DOUBLE_EQ(list.offset(), 100.0);
  release(50, 60, 40);
  EXPECT_EQ(list.velocity(), 0.0);
}

TEST_F(ListTest, ShortListStaysAtItsStart) {
  list.set_scroll_borders(10, 0);
  fill(3);
  EXPECT_EQ(list.offset(), 10.0);
  EXPECT_EQ(list.items().size(), 3u);
  // One drag down and one up from y 50, for three rows that take only 60 of the 200 pixels.
  struct Case {
    int32_t to;
  } cases[] = {{90}, {10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    press(50, 50, 0);
    move(50, c.to, 20);
    move(50, c.to + (c.to > 50 ? 5 : -5), 40);
    // Released late, at 200 ms, so the zero velocity cannot come from a stroke too short to fling.
    release(50, c.to, 200);
    EXPECT_EQ(list.velocity(), 0.0);
    for (int i = 0; i < 100; ++i) frame(0.01);
    EXPECT_EQ(list.offset(), 10.0);
    EXPECT_EQ(y_of(0), 10);
  }
}

TEST_F(ListTest, RemovedItemShrinksWhileTheSelectedOneStays) {
  fill(50);
  list.scroll_to(10);
  frame(0.001);
  list.set_selected(13);
  ASSERT_EQ(y_of(13), 60);
  Row* kept = row(13);
  // The adapter's data changes before the list is told, so that any row the list then asks for is
  // found under its new index.
  adapter.values.erase(adapter.values.begin() + 12);
  list.item_removed(12);
  // The index moves down at once, before any frame, and on the same Row object.
  EXPECT_EQ(kept->index(), 12);
  EXPECT_EQ(list.item_count(), 49);
  for (int i = 1; i <= 10; ++i) {
    SCOPED_TRACE(i);
    frame(0.01);
    EXPECT_EQ(y_of(12), 60);  // the selected item stays in place
    const ListItem* shrinking = nullptr;
    // The removed row stays among the items until it has shrunk to nothing, marked by index -1.
    for (const auto& item : list.items())
      if (item->index() == -1) shrinking = item.get();
    if (i < 10) {
      ASSERT_NE(shrinking, nullptr);
      // 20 pixels go in ten frames, 2 in each; the tolerance covers rounding in the summed steps.
      EXPECT_NEAR(shrinking->shown_height(), 20.0 - 2.0 * i, 1e-9);
    } else {
      EXPECT_EQ(shrinking, nullptr);
    }
  }
  EXPECT_EQ(row(12), kept);
  // The gap closes from above: row 11 came down from 20 to 40, while row 13, formerly 14, never
  // left 80.
  EXPECT_EQ(y_of(11), 40);
  EXPECT_EQ(y_of(13), 80);
}

TEST_F(ListTest, TenInsertedItemsGrowInFourAtATime) {
  fill(50);
  for (int i = 0; i < 10; ++i) {
    // Each insertion pushes the earlier ones down, so index 3 ends with 1009, index 12 with 1000,
    // and the old row 3 becomes row 13.
    adapter.values.insert(adapter.values.begin() + 3, 1000 + i);
    list.item_inserted(3);
  }
  EXPECT_EQ(list.item_count(), 60);
  frame(0.01);
  auto loaded = loaded_indices();
  EXPECT_EQ(std::vector<int32_t>(loaded.begin(), loaded.begin() + 7),
            (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));
  // Rows 7 to 12 wait their turn, so the loaded indices have a gap between 6 and 13 for now.
  EXPECT_EQ(loaded[7], 13);
  EXPECT_EQ(list.animating_count(), 4);
  // The frame that loads a row does not grow it yet.
  EXPECT_EQ(row(3)->shown_height(), 0.0);
  int waves = 1;
  int ticks = 0;
  // Counts how many of the ten new rows are loaded. A rise from one frame to the next marks a new
  // wave.
  auto inserted_loaded = [&] {
    int n = 0;
    for (int32_t i = 3; i < 13; ++i) n += row(i) != nullptr;
    return n;
  };
  while (list.animating_count() > 0 && ticks < 200) {
    const int before = inserted_loaded();
    frame(0.01);
    ++ticks;
    EXPECT_LE(list.animating_count(), 4);
    if (inserted_loaded() > before) ++waves;
  }
  // 4, then 4 more; the last two lie below the screen by then and load as
  // the list scrolls, without growing.
  EXPECT_EQ(waves, 2);
  // Rows 3 to 10 are the eight that grew in; 11 and 12 are not loaded.
  EXPECT_EQ(list.end_index(), 11);
  for (int32_t i = 0; i < 10; ++i) {
    ASSERT_NE(row(i), nullptr) << i;
    EXPECT_EQ(y_of(i), 20 * i);
  }
  EXPECT_EQ(row(3)->value, 1009);
}

TEST_F(ListTest, KeysMoveTheHighlightOverFocusableItems) {
  // Row 9 is the last in view but cannot take the highlight, so the first KeyUp lands on 8.
  adapter.separators = {9};
  fill(20);
  EXPECT_FALSE(list.on_key({KeyEnter, true, true}));  // no highlight yet
  EXPECT_TRUE(list.on_key({KeyUp, true, true}));
  EXPECT_EQ(list.key_index(), 8);  // the last visible focusable item
  EXPECT_TRUE(list.on_key({KeyUp, true, true}));
  EXPECT_EQ(list.key_index(), 7);
  // The result says whether the list took the key.
  EXPECT_FALSE(list.on_key({KeyUp, false, true}));  // releases are not taken
  EXPECT_FALSE(list.on_key({KeyLeft, true, true}));
  EXPECT_TRUE(list.on_key({KeyEnter, true, true}));
  EXPECT_EQ(adapter.clicks, std::vector<int32_t>{7});

  // Set before the refill, since rows learn whether they are focusable when created. The new fill
  // also starts without a highlight.
  adapter.separators = {0};
  fill(20);
  EXPECT_TRUE(list.on_key({KeyDown, true, true}));
  EXPECT_EQ(list.key_index(), 1);  // the first visible focusable item
  for (int i = 0; i < 7; ++i) list.on_key({KeyDown, true, true});
  EXPECT_EQ(list.key_index(), 8);
  EXPECT_EQ(list.offset(), 0.0);
  // Scrolling by one row puts row 9 at 180 - 20 = 160, so the row after it stays in view below the
  // highlight.
  list.on_key({KeyDown, true, true});  // onto the last visible item: scrolls
  EXPECT_EQ(list.key_index(), 9);
  EXPECT_EQ(list.offset(), -20.0);
  frame(0.001);
  EXPECT_EQ(y_of(9), 160);

  // A pen press ends the highlight.
  press(50, 50, 0);
  EXPECT_EQ(list.key_index(), -1);
  EXPECT_FALSE(list.on_key({KeyDown, true, true}));  // while an item is pressed
}

TEST_F(ListTest, AdapterWithoutItemShrinksTheCount) {
  adapter.vanish_once = {5};
  fill(20);
  // The null for index 5 costs the list one item, and it asks for the same index again instead of
  // leaving a hole.
  EXPECT_EQ(list.item_count(), 19);
  EXPECT_EQ(loaded_indices(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(row(5)->value, 6);
  EXPECT_EQ(row(9)->value, 10);
  EXPECT_TRUE(row(9)->last_created);
}

TEST_F(ListTest, ScrollPastTheEndShowsTheEnd) {
  fill(30);
  list.scroll_to(100);
  frame(0.001);
  EXPECT_EQ(list.end_index(), 30);
  // The index is far beyond the 30 rows, so the last row is set against the lower edge: 200 - 20 =
  // 180.
  EXPECT_EQ(y_of(29), 180);
  // Unlike first_index() and end_index(), this range includes both of its ends.
  EXPECT_EQ(list.visible_range(), std::make_pair(20, 29));
  frame(0.5);
  EXPECT_EQ(y_of(29), 180);  // at rest
}

TEST_F(ListTest, ButtonInsideAnItemTakesThePress) {
  adapter.with_buttons = true;
  fill(20);
  press(10, 30, 0);
  ASSERT_EQ(list.pressed_item(), row(1));
  EXPECT_TRUE(row(1)->button->pressed());
  EXPECT_TRUE(row(1)->part_shown(template_id::vlist_normal));  // a child holds the press
  // Two pixels off the press but still on the button, which gets the click in place of the row.
  release(12, 32, 10);
  EXPECT_EQ(adapter.button_clicks, 1);
  EXPECT_TRUE(adapter.clicks.empty());
  EXPECT_EQ(list.pressed_item(), nullptr);

  // Beside the button the row itself is clicked.
  press(60, 30, 20);
  release(60, 30, 30);
  EXPECT_EQ(adapter.clicks, std::vector<int32_t>{1});
  EXPECT_EQ(adapter.button_clicks, 1);
}

TEST_F(ListTest, CancelledStrokeClicksNothing) {
  fill(20);
  press(50, 30, 0);
  ASSERT_NE(list.pressed_item(), nullptr);
  // A cancel ends the stroke without a release, so the pressed item and the tracker's pen state
  // must both be reset by it.
  list.on_pen(PenEvent::cancel());
  EXPECT_EQ(list.pressed_item(), nullptr);
  EXPECT_TRUE(adapter.clicks.empty());
  EXPECT_FALSE(list.tracker().pen_down());
}

TEST_F(ListTest, RefreshAndSelectionRebindLoadedItems) {
  fill(20);
  Row* r = row(4);
  EXPECT_EQ(r->binds, 1);
  list.set_selected(4);
  list.refresh_item(4);
  // Selecting and refreshing together add one bind, not two.
  EXPECT_EQ(r->binds, 2);
  EXPECT_FALSE(r->last_created);
  EXPECT_TRUE(r->part_shown(template_id::vlist_selected));
  EXPECT_FALSE(r->part_shown(template_id::vlist_normal));
  list.refresh_item(15);  // not loaded: nothing
  list.refresh_all();
  EXPECT_EQ(r->binds, 3);
  // One bind at creation and one from refresh_all(); the calls for row 4 did not touch this row.
  EXPECT_EQ(row(0)->binds, 2);
}

TEST_F(ListTest, GrowingListFollowsItsItemsAndNeverStretches) {
  test::FakeServices services;
  list.set_grow(true);
  fill(3);
  EXPECT_EQ(list.natural_y().natural, 60);
  // The test plays the part of a layout that gives the list its natural height, three rows of 20,
  // so the content fits exactly.
  list.set_vertical(0, 60);
  press(50, 10, 0);
  // A list that does not grow would follow this drag past its start, as the rubber band test
  // shows.
  move(50, 40, 10);  // dragging a list that fits changes nothing
  EXPECT_EQ(list.offset(), 0.0);
  release(50, 40, 20);
  adapter.values.push_back(3);
  // Index 3 equals the old count, so this appends.
  list.item_inserted(3);
  for (int i = 0; i < 20; ++i) frame(0.01);
  // Four rows of 20: the natural height follows the content even though the list itself is still
  // 60 high.
  EXPECT_EQ(list.natural_y().natural, 80);
}

}  // namespace
}  // namespace teldora
