/*
 * Checks the show and hide transitions, first on bare transition objects and then through Element
 * trees. The bare tests hand start() an old and a new picture, move progress with update() and
 * compare what draw() leaves on a filled target. A show runs progress from 0 up to 1 and a hide
 * from 1 down to 0, so a test that wants the full-size or final picture starts a hide and skips
 * update(). The UiTest cases drive the same objects through show() and tick(), where visibility,
 * the ticks of children and the cached picture come into play.
 */
#include <gtest/gtest.h>

#include "gfx/fill_op.h"
#include "gfx/rect_ops.h"
#include "ui/flip_transition.h"
#include "ui/slide_transition.h"
#include "ui/visibility_transition.h"
#include "ui/zoom_transition.h"
#include "ui_test_util.h"

namespace teldora {
namespace {

using Dir = VisibilityTransition::Direction;

using test::UiTest;
using test::add;
using test::pin;

// A w × h surface whose pixel (x, y) is base + y * 16 + x.
RenderSurface numbered(int32_t w, int32_t h, uint16_t base) {
  // A pixel's value tells which picture, row and column it came from: base 0x100 at (3, 1) gives
  // 0x100 + 16 + 3 = 0x113. Widths above 16 would let two pixels share a value.
  RenderSurface s({w, h});
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) s.target()->at(x, y) = uint16_t(base + y * 16 + x);
  return s;
}

// Serves both as a one-coloured picture and as the ground to draw on, where the known value shows
// which pixels a draw left alone.
RenderSurface filled(int32_t w, int32_t h, uint16_t pixel) {
  RenderSurface s({w, h});
  apply_rect(s, {0, 0}, {w, h}, FillOp::with_pixel(pixel));
  return s;
}

TEST(TransitionTest, NamesMakeTheirKinds) {
  struct Case {
    const char16_t* name;
    double speed;
  };
  for (const Case c : {Case{u"scale", 1.0}, Case{u"pop", 0.5}, Case{u"right", 1.0},
                       Case{u"bottom", 1.0}, Case{u"left", 1.0}, Case{u"top", 1.0},
                       Case{u"flip", 0.5}}) {
    auto t = make_transition(c.name);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->speed(), c.speed);
    EXPECT_FALSE(t->running());
    auto copy = t->clone();
    // typeid on a reference to a polymorphic class gives the type of the object behind it, so this
    // compares the real kinds of clone and original.
    const VisibilityTransition& original = *t;
    const VisibilityTransition& cloned = *copy;
    EXPECT_EQ(typeid(cloned), typeid(original));
    EXPECT_EQ(cloned.speed(), c.speed);
  }
  // An unknown name gives null rather than a default kind, and the match is case-sensitive.
  EXPECT_EQ(make_transition(u"spin"), nullptr);
  EXPECT_EQ(make_transition(u"Scale"), nullptr);
  auto bottom = make_transition(u"bottom");
  // The side must survive cloning as well as the type. The cast is unchecked and relies on
  // u"bottom" making a SlideTransition.
  EXPECT_EQ(static_cast<SlideTransition&>(*bottom->clone()).side(), SlideTransition::Side::Bottom);
}

TEST(TransitionTest, DurationsDoNotDependOnTheFrameRate) {
  struct Case {
    const char16_t* name;
    double tick;
    int ticks;
  };
  // At speed 1 a run lasts 0.2 s, so a tick adds tick × speed / 0.2: u"right" at 0.05 adds 0.25
  // and takes 4 ticks, and u"pop" at 0.1 with speed 0.5 also adds 0.25. The 0.25 tick of u"top"
  // would reach 1.25 and has to stop at exactly 1.0.
  const Case cases[] = {{u"right", 0.1, 2}, {u"right", 0.05, 4}, {u"scale", 0.1, 2},
                        {u"pop", 0.1, 4},   {u"flip", 0.1, 4},   {u"top", 0.25, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tick " << c.tick);
    auto t = make_transition(c.name);
    RenderSurface picture = filled(4, 4, 1);
    t->start(nullptr, Dir::Show, &picture);
    EXPECT_EQ(picture.size(), Point(0, 0));  // taken over
    EXPECT_EQ(t->to_surface().size(), Point(4, 4));
    int ticks = 0;
    // The cap turns a transition that never ends into a failed count instead of an endless loop.
    while (t->running() && ticks < 100) {
      t->update(c.tick);
      ++ticks;
    }
    EXPECT_EQ(ticks, c.ticks);
    EXPECT_EQ(t->progress(), 1.0);
    EXPECT_EQ(t->to_surface().size(), Point(0, 0));  // freed at the end
  }
}

TEST(TransitionTest, ScaleAtHalfIsAQuarterCentred) {
  ZoomTransition t(ZoomTransition::Kind::Scale);
  RenderSurface picture = filled(8, 8, 0x1234);
  t.start(nullptr, Dir::Show, &picture);
  t.update(0.1);
  ASSERT_DOUBLE_EQ(t.progress(), 0.5);
  RenderSurface target = filled(8, 8, 0);
  t.draw(target, {0, 0});
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) {
      // Half way, the picture is at a quarter of its side length: 8 becomes 2, and centring leaves
      // (8 - 2) / 2 = 3 pixels before it, so only columns and rows 3 and 4 are covered.
      const bool inside = x >= 3 && x < 5 && y >= 3 && y < 5;
      EXPECT_EQ(target.target()->at(x, y), inside ? 0x1234 : 0) << x << "," << y;
    }
}

TEST(TransitionTest, PopOvershootsAndEndsAtFullSize) {
  using K = ZoomTransition::Kind;
  EXPECT_DOUBLE_EQ(ZoomTransition::scale_at(K::Pop, 0.0), 0.0);
  // The curve passes full size before settling: two thirds of the way in, the picture is between
  // 1.2 and 1.3 times its size.
  EXPECT_GT(ZoomTransition::scale_at(K::Pop, 2.0 / 3.0), 1.2);
  EXPECT_LT(ZoomTransition::scale_at(K::Pop, 2.0 / 3.0), 1.3);
  EXPECT_NEAR(ZoomTransition::scale_at(K::Pop, 1.0), 1.0, 1e-12);

  // Hiding starts at p = 1: drawn exactly at full size.
  ZoomTransition t(K::Pop);
  RenderSurface picture = filled(6, 6, 0x0F0F);
  t.start(nullptr, Dir::Hide, &picture);
  RenderSurface target = filled(6, 6, 0);
  t.draw(target, {0, 0});
  for (int32_t y = 0; y < 6; ++y)
    for (int32_t x = 0; x < 6; ++x) EXPECT_EQ(target.target()->at(x, y), 0x0F0F);
}

// The hide starts at full size, so the picture covers the whole target. Its pixels all hold the
// key 0xF81F, which must not be copied, and the ground value 7 stays.
TEST(TransitionTest, ZoomKeepsTheColourKeyTransparent) {
  ZoomTransition t(ZoomTransition::Kind::Scale);
  RenderSurface picture = filled(2, 2, 0xF81F);
  t.start(nullptr, Dir::Hide, &picture);
  RenderSurface target = filled(2, 2, 7);
  t.draw(target, {0, 0});
  EXPECT_EQ(target.target()->at(0, 0), 7);
  EXPECT_EQ(target.target()->at(1, 1), 7);
}

// Slides at p = 0.5 on a 4 × 2 area: the new picture half in, the old one
// half out on the other side, nothing outside the area.
TEST(TransitionTest, SlidesPushTheOldPictureOut) {
  struct Case {
    SlideTransition::Side side;
    // Expected pixels of the 6 × 4 target, area at (1, 1) size 4 × 2.
    std::vector<uint16_t> expected;
  };
  using Side = SlideTransition::Side;
  // from pixels: 0x100 + y*16 + x; to pixels: 0x200 + y*16 + x; ground 0.
  const Case cases[] = {
      {Side::Right, {0, 0, 0, 0, 0, 0,  //
           0, 0x102, 0x103, 0x200, 0x201, 0,      //
           0, 0x112, 0x113, 0x210, 0x211, 0,      //
           0, 0, 0, 0, 0, 0}},
      {Side::Left, {0, 0, 0, 0, 0, 0,  //
           0, 0x202, 0x203, 0x100, 0x101, 0,      //
           0, 0x212, 0x213, 0x110, 0x111, 0,      //
           0, 0, 0, 0, 0, 0}},
      {Side::Bottom, {0, 0, 0, 0, 0, 0,  //
           0, 0x110, 0x111, 0x112, 0x113, 0,      //
           0, 0x200, 0x201, 0x202, 0x203, 0,      //
           0, 0, 0, 0, 0, 0}},
      {Side::Top, {0, 0, 0, 0, 0, 0,  //
           0, 0x210, 0x211, 0x212, 0x213, 0,      //
           0, 0x100, 0x101, 0x102, 0x103, 0,      //
           0, 0, 0, 0, 0, 0}},
  };
  // At p = 0.5 a sideways slide has moved 2 of 4 columns. For Side::Right the old picture's
  // columns 2 and 3 stand at x 1 and 2, and the new one's columns 0 and 1 follow at x 3 and 4.
  // Bottom and Top move 1 of 2 rows in the same way.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "side " << static_cast<int>(c.side));
    SlideTransition t(c.side);
    RenderSurface from = numbered(4, 2, 0x100);
    RenderSurface to = numbered(4, 2, 0x200);
    t.start(&from, Dir::Show, &to);
    t.update(0.1);
    RenderSurface target = filled(6, 4, 0);
    t.draw(target, {1, 1});
    std::vector<uint16_t> got;
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 6; ++x) got.push_back(target.target()->at(x, y));
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(target.clip_min(), Point(0, 0));  // the clip scope closed
    EXPECT_EQ(target.clip_max(), Point(6, 4));
  }
}

TEST(TransitionTest, FlipShowsTheOldFaceFirstAndTheNewOneUpright) {
  const Point size{4, 4};
  auto pixels = [&](const RenderSurface& s) {
    std::vector<uint16_t> out;
    for (int32_t y = 0; y < size.y; ++y)
      for (int32_t x = 0; x < size.x; ++x) out.push_back(s.target()->at(x, y));
    return out;
  };
  // start() takes its pictures over, so the expected pixels come from surfaces that are never
  // handed to a transition.
  const RenderSurface from_copy = numbered(4, 4, 0x100);
  const RenderSurface to_copy = numbered(4, 4, 0x200);

  // p = 0: the front face exactly as it is.
  {
    FlipTransition t;
    RenderSurface from = numbered(4, 4, 0x100);
    RenderSurface to = numbered(4, 4, 0x200);
    t.start(&from, Dir::Show, &to);
    RenderSurface target = filled(4, 4, 0);
    t.draw(target, {0, 0});
    EXPECT_EQ(pixels(target), pixels(from_copy));
  }
  // p = 1 (a hide starts there): the back face, upright.
  {
    FlipTransition t;
    RenderSurface from = numbered(4, 4, 0x100);
    RenderSurface to = numbered(4, 4, 0x200);
    t.start(&from, Dir::Hide, &to);
    RenderSurface target = filled(4, 4, 0);
    t.draw(target, {0, 0});
    EXPECT_EQ(pixels(target), pixels(to_copy));
  }
  // p = 0.5: edge-on, nothing drawn; p = 0.25: the front face, squeezed
  // towards the centre line, its top row nearer the viewer (wider).
  {
    FlipTransition t;
    RenderSurface from = numbered(4, 4, 0x100);
    RenderSurface to = numbered(4, 4, 0x200);
    t.start(&from, Dir::Show, &to);
    // Flip runs at speed 0.5, so 0.2 s is half of its 0.4 s.
    t.update(0.2);
    RenderSurface target = filled(4, 4, 0);
    t.draw(target, {0, 0});
    EXPECT_EQ(pixels(target), std::vector<uint16_t>(16, 0));

    FlipTransition::Edge first;
    FlipTransition::Edge second;
    // edges_at() takes the progress as an argument, so p = 0.25 can be examined although the
    // transition itself stands at 0.5.
    t.edges_at(0.25, first, second);
    EXPECT_LT(first.y, second.y);
    EXPECT_GT(first.x_right - first.x_left, second.x_right - second.x_left);
  }
}

// With no old picture and a new one of size 0 × 0, drawing in mid-run must still work and leave
// the ground value 5 everywhere.
TEST(TransitionTest, FlipOfAnEmptyPictureDrawsNothing) {
  FlipTransition t;
  RenderSurface to;
  t.start(nullptr, Dir::Show, &to);
  RenderSurface target = filled(3, 3, 5);
  t.update(0.1);
  t.draw(target, {0, 0});
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(target.target()->at(x, y), 5);
}

// Counts the ticks that reach it, then forwards them to Element::tick so that its own children are
// still served. The tests use it to see when a running transition holds ticks back.
class TickProbe : public Element {
 public:
  void tick(double seconds) override {
    ++ticks;
    Element::tick(seconds);
  }
  int ticks = 0;
};

TEST_F(UiTest, ElementsTakeTheirTransitionFromTheSkin) {
  auto root = build(u"Transitions");
  for (const char16_t* id : {u"scale", u"pop", u"right", u"bottom", u"left", u"top", u"flip"}) {
    Element* e = root->find_descendant(id);
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->transition()) << e->id().size();
  }
  // A name that make_transition() does not know leaves the element without a transition. The
  // element itself must be in the skin, since the call goes through its pointer.
  EXPECT_EQ(root->find_descendant(u"spin")->transition(), nullptr);
}

TEST_F(UiTest, HidingHalfWayReversesTheRunningTransition) {
  Element root;
  auto* panel = add(root, std::make_unique<TickProbe>());
  auto* inside = add(*panel, std::make_unique<TickProbe>());
  pin(*panel, {2, 2}, {4, 4});
  panel->set_transition(make_transition(u"scale"));
  // The panel starts hidden so that show(true) is a real change. Layout comes before it because
  // the snapshot takes the panel's laid-out size, 4 × 4.
  panel->set_visible(false);
  test::layout(root, {10, 10});

  panel->show(true);
  EXPECT_TRUE(panel->visible());
  VisibilityTransition* t = panel->transition();
  ASSERT_TRUE(t->running());
  EXPECT_EQ(t->to_surface().size(), Point(4, 4));
  root.tick(0.1);
  EXPECT_DOUBLE_EQ(t->progress(), 0.5);
  EXPECT_EQ(inside->ticks, 0);  // children wait while the transition runs

  panel->show(false);
  // visible() answers for the requested state at once, while the transition is still running.
  EXPECT_FALSE(panel->visible());
  EXPECT_EQ(t->direction(), Dir::Hide);
  EXPECT_DOUBLE_EQ(t->progress(), 0.5);

  // Hidden, but still drawn by the transition until it ends.
  RenderSurface target = filled(10, 10, 0);
  apply_rect(target, {0, 0}, {10, 10}, FillOp::with_pixel(0));
  root.draw_element(target, {0, 0});
  root.tick(0.1);
  EXPECT_FALSE(t->running());
  EXPECT_EQ(t->progress(), 0.0);
  // The end of the hide must leave the tree dirty, so that the last transition picture gets
  // painted over.
  EXPECT_TRUE(root.dirty());
  root.tick(0.1);
  // Of the three root ticks the first was held back, and exactly one of the other two gets through
  // to the child.
  EXPECT_EQ(inside->ticks, 1);
}

TEST_F(UiTest, ShowSnapshotsTheElementAtItsFinalPlace) {
  Element root;
  auto* panel = add(root, std::make_unique<Element>());
  pin(*panel, {1, 1}, {2, 2});
  auto* fill = add(*panel, std::make_unique<TickProbe>());
  (void)fill;
  panel->set_transition(make_transition(u"right"));
  panel->set_cache(true, 0);
  // Layout still places the hidden panel, which gives the snapshot its size of 2 × 2 before the
  // slide begins.
  panel->set_visible(false);
  test::layout(root, {6, 6});
  panel->show(true);
  // The transition got the cache's keyed copy and the element's picture.
  EXPECT_EQ(panel->transition()->to_surface().size(), Point(2, 2));
  // Nothing in the panel paints, so the snapshot still holds the colour key, which zoom drawing
  // treats as transparent.
  EXPECT_EQ(panel->transition()->to_surface().target()->at(0, 0), 0xF81F);
  // The cache gives its surface away to the transition and is left empty, so it holds no picture
  // to draw from right after show().
  EXPECT_EQ(panel->cache_surface().size(), Point(0, 0));
}

}  // namespace
}  // namespace teldora
