/*
 * Checks how a tree of elements behaves when it is built, searched, drawn, fed pen and key input,
 * and taken apart. Trees come either from named skin nodes through build, or by hand from Probe
 * objects, which record the calls that reach them. Many cases run in the same order: add children,
 * lay out, draw or press once to reach a known state, then change one thing and look at what was
 * recorded. The add helper hands back a plain pointer while the parent keeps ownership, so such a
 * pointer is good only while its element lives.
 */
#include <gtest/gtest.h>

#include "gfx/alpha_op.h"
#include "foundation/keys.h"
#include "gfx/copy_op.h"
#include "skin/node_exceptions.h"
#include "ui/text_element.h"
#include "ui/element_factory.h"
#include "ui_test_util.h"

namespace teldora {
namespace {

using test::Probe;
using test::UiTest;
using test::add;
using test::pin;

// Press and release differ only in the down flag. Both leave the last flag, cancelled, false,
// which tells them from the event sent when a stroke is broken off.
PenEvent press(int32_t x, int32_t y) { return PenEvent{x, y, 0, 0, true, false}; }
PenEvent release(int32_t x, int32_t y) { return PenEvent{x, y, 0, 0, false, false}; }

TEST_F(UiTest, FactoryRefusesUnknownAndDoubleTypes) {
  EXPECT_TRUE(ElementFactory::is_registered(u"node"));
  try {
    ElementFactory::create(u"nope");
    FAIL() << "no exception";
  } catch (const NodeNotRegistered& e) {
    EXPECT_EQ(e.type(), u"nope");
  }
  try {
    // The name is taken, so even a different maker must raise instead of replacing the first one.
    ElementFactory::register_type(u"text", &make_element<Element>);
    FAIL() << "no exception";
  } catch (const NodeAlreadyRegistered& e) {
    EXPECT_EQ(e.type(), u"text");
  }
  const auto types = ElementFactory::types();
  // Fatal on purpose: the two reads below would run past the end of a shorter list.
  ASSERT_GE(types.size(), 5u);
  EXPECT_EQ(types[0], u"node");
  EXPECT_EQ(types[1], u"text");
}

TEST_F(UiTest, ChildOfUnknownOrMissingTypeRaises) {
  struct Case {
    const char16_t* node;
    const char16_t* type;
  };
  // Both node names have exactly seven letters, which the trace below counts on when it copies
  // c.node to c.node + 7. A shorter name added here would be read past its end.
  for (const Case c : {Case{u"Unknown", u"bogus"}, Case{u"Untyped", u""}}) {
    SCOPED_TRACE(std::string(c.node, c.node + 7));
    Element root;
    try {
      root.load_from_named_node(skin(), c.node);
      FAIL() << "no exception";
    } catch (const NodeNotRegistered& e) {
      EXPECT_EQ(e.type(), c.type);
    }
  }
  Element root;
  // A node that does not exist is reported by the return value; the exception is kept for a child
  // whose type cannot be made.
  EXPECT_FALSE(root.load_from_named_node(skin(), u"Absent"));
}

TEST_F(UiTest, FindDescendantPrefersDirectChildren) {
  auto root = build(u"Find");
  Element* x = root->find_descendant(u"x");
  ASSERT_TRUE(x);
  // The direct child "x" wins over the deeper one that comes first.
  EXPECT_EQ(x->parent(), root.get());
  // Among deeper matches the first subtree in child order wins.
  Element* y = root->find_descendant(u"y");
  ASSERT_TRUE(y);
  EXPECT_EQ(y->parent()->id(), u"b");
  EXPECT_EQ(root->find_descendant(u"missing"), nullptr);
  // The element itself is not compared.
  EXPECT_EQ(root->child(0)->find_descendant(u"a"), nullptr);
}

TEST_F(UiTest, CachePropertiesChooseTheBlit) {
  auto root = build(u"Cache");
  Element* plain = root->find_descendant(u"plain");
  Element* half = root->find_descendant(u"half");
  Element* none = root->find_descendant(u"none");
  ASSERT_TRUE(plain && half && none);
  EXPECT_TRUE(plain->cache());
  // The cast tells the two kinds of blit apart: plain must get a copy, half an alpha blend,
  // although cache() is true for both.
  EXPECT_NE(dynamic_cast<const CopyOp*>(plain->cache_blit()), nullptr);
  EXPECT_TRUE(half->cache());
  auto* alpha = dynamic_cast<const AlphaOp*>(half->cache_blit());
  ASSERT_NE(alpha, nullptr);
  EXPECT_EQ(alpha->level(), 2);
  EXPECT_FALSE(none->cache());

  // A node with only strings keeps what the element had.
  Element* bare = root->find_descendant(u"bare");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->design_size(), Point(0, 0));
  EXPECT_FALSE(bare->cache());
}

TEST_F(UiTest, CachedElementRepaintsOnlyWhenDirty) {
  Element root;
  auto* cached = add(root, std::make_unique<Probe>());
  cached->set_cache(true);
  pin(*cached, {2, 2}, {4, 3});
  auto* inner = add(*cached, std::make_unique<Probe>());
  // Layout has to come before drawing, since it gives the pinned element its 4 x 3 size, which the
  // cache surface then takes.
  test::layout(root, {10, 10});
  RenderSurface target({10, 10});
  root.draw_element(target, {0, 0});
  // Nothing changed since the first draw, so this one is served from the cache and the count stays
  // at 1.
  root.draw_element(target, {0, 0});
  EXPECT_EQ(cached->draws, 1);
  EXPECT_EQ(cached->cache_surface().size(), Point(4, 3));

  // A change below marks it dirty through mark_dirty_up.
  inner->mark_dirty_up();
  root.draw_element(target, {0, 0});
  EXPECT_EQ(cached->draws, 2);
  EXPECT_FALSE(cached->dirty());

  // Hiding frees the cache; a hidden element keeps its dirty flag.
  cached->set_visible(false);
  EXPECT_EQ(cached->cache_surface().size(), Point(0, 0));
  root.draw_element(target, {0, 0});
  // The hidden element was skipped, so the draw neither painted it nor cleared its flag.
  EXPECT_TRUE(cached->dirty());
  EXPECT_EQ(cached->draws, 2);
}

TEST_F(UiTest, VisibilityAndEnablingPropagate) {
  Element root;
  auto* parent = add(root, std::make_unique<Probe>());
  auto* child = add(*parent, std::make_unique<Probe>());
  auto* hidden = add(*parent, std::make_unique<Probe>());
  hidden->set_visible(false);
  RenderSurface target({4, 4});
  // The draw clears the dirty flags, so that a dirty root further down can be put down to hiding
  // the parent. The recorded changes are emptied for the same reason.
  root.draw_element(target, {0, 0});
  child->shown_changes.clear();
  hidden->shown_changes.clear();

  parent->set_visible(false);
  EXPECT_FALSE(child->ancestors_visible());
  EXPECT_FALSE(child->shown());
  EXPECT_EQ(child->shown_changes, std::vector<bool>{false});
  // Already hidden by itself: its shown state did not change, not walked.
  EXPECT_TRUE(hidden->shown_changes.empty());
  EXPECT_FALSE(hidden->ancestors_visible());
  EXPECT_TRUE(root.dirty());

  parent->set_visible(true);
  // The list was not cleared in between, so it holds the hide followed by the show, one entry for
  // each real change.
  EXPECT_EQ(child->shown_changes, (std::vector<bool>{false, true}));

  parent->set_enabled(false);
  EXPECT_FALSE(child->active());
  EXPECT_EQ(child->active_changes, std::vector<bool>{false});
  parent->set_enabled(true);
  EXPECT_TRUE(child->active());

  // A child added under a disabled, hidden parent takes its flags.
  parent->set_enabled(false);
  parent->set_visible(false);
  auto* late = add(*parent, std::make_unique<Probe>());
  EXPECT_FALSE(late->ancestors_enabled());
  EXPECT_FALSE(late->ancestors_visible());
  // An element's own flags stay apart from those of its ancestors: late is still enabled and
  // visible in itself and would show again once the parent does.
  EXPECT_TRUE(late->enabled());
  EXPECT_TRUE(late->visible());
}

TEST_F(UiTest, SettingTheCurrentValueChangesNothing) {
  Element root;
  auto* child = add(root, std::make_unique<Probe>());
  auto* parent_probe = add(root, std::make_unique<Probe>());
  auto* grandchild = add(*parent_probe, std::make_unique<Probe>());
  RenderSurface target({4, 4});
  // Starts from a clean tree, since new elements would otherwise leave the checks below unable to
  // tell what a setter marked.
  root.draw_element(target, {0, 0});
  ASSERT_FALSE(root.dirty());

  child->set_visible(true);
  child->set_enabled(true);
  grandchild->set_visible(true);
  EXPECT_FALSE(root.dirty());
  EXPECT_FALSE(child->dirty());
  EXPECT_EQ(parent_probe->child_visibility, 0);

  // A real change is the counterpart: the direct parent is told once and the dirty mark travels up
  // to the root.
  grandchild->set_visible(false);
  EXPECT_EQ(parent_probe->child_visibility, 1);
  EXPECT_TRUE(root.dirty());
}

// Pen routing in the "Routing" tree: "top" (10..50) overlaps the button
// "under" (0..40) inside "bottom".
TEST_F(UiTest, PenGoesToTheTopmostActiveChildUnderThePoint) {
  struct Case {
    const char* name;
    bool top_enabled;
    bool top_visible;
    const char16_t* expected;  // the element pressed, or null
  };
  const Case cases[] = {
      {"top takes it", true, true, u"top"},
      {"disabled top is skipped", false, true, u"under"},
      {"hidden top is skipped", true, false, u"under"},
  };
  // The tree is built anew for each case, because the flags set on top would carry over into the
  // next one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto root = build(u"Routing");
    Element* top = root->find_descendant(u"top");
    Element* under = root->find_descendant(u"under");
    ASSERT_TRUE(top && under);
    top->set_enabled(c.top_enabled);
    top->set_visible(c.top_visible);
    // The point (20, 20) lies in both top (10..50) and under (0..40), so the flags alone decide
    // who gets the press.
    EXPECT_TRUE(root->on_pen(press(20, 20)));
    // Capture is kept per level: the root holds its direct child. When that is bottom, the pressed
    // button is found one step further down, in bottom's own capture.
    Element* holder = root->captured();
    if (holder && holder->id() == u"bottom") holder = holder->captured();
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->id(), c.expected);
    // The release is far outside both elements and is still handled, because the captured child
    // gets it wherever it falls. It also ends the capture.
    EXPECT_TRUE(root->on_pen(release(200, 200)));
    EXPECT_EQ(root->captured(), nullptr);
  }
  auto root = build(u"Routing");
  EXPECT_FALSE(root->on_pen(press(200, 200)));
  EXPECT_EQ(root->captured(), nullptr);
}

TEST_F(UiTest, CapturedChildGetsTheWholeStroke) {
  Element root;
  // Children added later lie on top, so the press is offered to cover, then taker, then decline.
  // The false argument makes a Probe refuse the pen.
  auto* decline = add(root, std::make_unique<Probe>(Point{}, false));
  auto* taker = add(root, std::make_unique<Probe>());
  auto* cover = add(root, std::make_unique<Probe>(Point{}, false));
  pin(*decline, {0, 0}, {10, 10});
  pin(*taker, {0, 0}, {10, 10});
  pin(*cover, {0, 0}, {10, 10});
  test::layout(root, {100, 100});

  // The cover declines, the taker below takes it; the one below it is
  // never asked.
  EXPECT_TRUE(root.on_pen(press(5, 5)));
  EXPECT_EQ(cover->pens.size(), 1u);
  EXPECT_EQ(taker->pens.size(), 1u);
  EXPECT_TRUE(decline->pens.empty());
  EXPECT_EQ(root.captured(), taker);

  // The point (80, 80) is outside the 10 x 10 box of taker, so only the capture can bring the move
  // there.
  root.on_pen_move(PenMoveEvent{80, 80, 1});
  EXPECT_EQ(taker->moves.size(), 1u);
  EXPECT_TRUE(cover->moves.empty());
  root.on_pen(release(90, 90));
  EXPECT_EQ(taker->pens.size(), 2u);
  EXPECT_EQ(taker->pens.back().x, 90);
  EXPECT_EQ(root.captured(), nullptr);
  // With the capture gone, a move has no receiver and taker's count stays at 1.
  root.on_pen_move(PenMoveEvent{81, 81, 2});
  EXPECT_EQ(taker->moves.size(), 1u);
}

TEST_F(UiTest, HidingAnAncestorCancelsTheStroke) {
  Element root;
  auto* group = add(root, std::make_unique<Probe>(Point{}, false));
  auto* taker = add(*group, std::make_unique<Probe>());
  test::layout(root, {50, 50});
  // The group refuses the pen itself, but its child accepts, and that is enough for the root to
  // report the press as handled.
  ASSERT_TRUE(root.on_pen(press(5, 5)));
  ASSERT_EQ(group->captured(), taker);

  group->set_visible(false);
  // The press and the cancel make two. Checked fatally because the next line takes a reference
  // into this list, which another pen event to taker could leave dangling.
  ASSERT_EQ(taker->pens.size(), 2u);
  const PenEvent& cancel = taker->pens.back();
  EXPECT_TRUE(cancel.cancelled);
  EXPECT_FALSE(cancel.down);
  // The cancel carries (0, 0) and not the last pen position, so a receiver must look at the
  // cancelled flag before using the point.
  EXPECT_EQ(cancel.x, 0);
  EXPECT_EQ(cancel.y, 0);
  EXPECT_EQ(group->captured(), nullptr);
  root.on_pen_move(PenMoveEvent{6, 6, 0});
  EXPECT_TRUE(taker->moves.empty());
}

TEST_F(UiTest, KeysGoToVisibleChildrenInOrderWhateverTheirEnabling) {
  Element root;
  auto* hidden = add(root, std::make_unique<Probe>());
  auto* disabled = add(root, std::make_unique<Probe>());
  auto* last = add(root, std::make_unique<Probe>());
  hidden->set_visible(false);
  hidden->takes_keys = true;
  disabled->set_enabled(false);
  disabled->takes_keys = true;
  last->takes_keys = true;
  // The first visible child that takes the key ends the search: hidden is passed over, disabled
  // takes it, and last is not asked.
  EXPECT_TRUE(root.on_key(KeyEvent{KeyEnter, true, true}));
  EXPECT_TRUE(hidden->keys.empty());
  EXPECT_EQ(disabled->keys.size(), 1u);
  EXPECT_TRUE(last->keys.empty());

  disabled->takes_keys = false;
  EXPECT_TRUE(root.on_key(KeyEvent{KeyEnter, false, true}));
  EXPECT_EQ(last->keys.size(), 1u);
  // No child takes the character, so the call returns false.
  EXPECT_FALSE(root.on_char(u"a"));
}

TEST_F(UiTest, SetTextReachesEveryElementWithTheId) {
  auto root = build(u"Button");
  root->set_text(u"#text", u"Hello");
  int seen = 0;
  // Walks the whole tree by hand, since find_descendant stops at one match and could not show that
  // both elements were reached.
  std::vector<Element*> stack{root.get()};
  while (!stack.empty()) {
    Element* e = stack.back();
    stack.pop_back();
    if (e->id() == u"#text") {
      ++seen;
      // The cast is unchecked and relies on each element with this id being a TextElement.
      EXPECT_EQ(static_cast<TextElement*>(e)->text(), u"Hello");
    }
    for (const auto& c : e->children()) stack.push_back(c.get());
  }
  EXPECT_EQ(seen, 2);
}

TEST_F(UiTest, DumpWritesOneLinePerElementWithTabs) {
  auto root = build(u"Dump", {100, 80});
  // The capture must be in place before the dump, or the lines would be missed.
  test::LogCapture capture;
  root->dump(0);
  EXPECT_EQ(capture.text(),
            u"{root} position=0 0 size=100 80 design_size=0 0 rs.size=0 0\n"
            u"\t{child} position=2 3 size=20 10 design_size=20 10 rs.size=0 0\n"
            u"\t\t{grandchild} position=2 3 size=20 10 design_size=0 0 rs.size=0 0\n");
  // The script driver's dump is the same text.
  EXPECT_EQ(root->dump_text(), capture.text());
}

TEST_F(UiTest, DestructionDetachesFromTheParent) {
  Element root;
  auto* a = add(root, std::make_unique<Probe>());
  auto* b = add(root, std::make_unique<Probe>());
  add(*b, std::make_unique<Probe>());
  test::layout(root, {10, 10});
  // b was added last and covers a, so it takes the press and holds the capture when it is deleted.
  ASSERT_TRUE(root.on_pen(press(1, 1)));
  ASSERT_EQ(root.captured(), b);
  // Deletes an element its parent owns. This works only because the destructor takes b out of the
  // parent's list first, so the root does not delete it a second time.
  delete b;
  ASSERT_EQ(root.child_count(), 1u);
  EXPECT_EQ(root.child(0), a);
  EXPECT_EQ(root.captured(), nullptr);
  EXPECT_TRUE(root.layout_pending());

  // Ownership passes to taken, which keeps a alive for the checks that follow.
  std::unique_ptr<Element> taken = a->detach();
  EXPECT_EQ(taken.get(), a);
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(root.child_count(), 0u);
}

TEST_F(UiTest, ReloadFromNamedNodeRebuildsTheChildren) {
  auto root = build(u"Find");
  EXPECT_EQ(root->child_count(), 4u);
  // Loading into an element already in use replaces its content: the four children of Find give
  // way to the single one of Dump, and the id is taken over as well.
  ASSERT_TRUE(root->load_from_named_node(skin(), u"Dump"));
  EXPECT_EQ(root->id(), u"root");
  ASSERT_EQ(root->child_count(), 1u);
  EXPECT_EQ(root->child(0)->id(), u"child");
  EXPECT_TRUE(root->layout_pending());
}

}  // namespace
}  // namespace teldora
