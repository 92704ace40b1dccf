/*
 * Drives two buttons of a built "Button" tree with pen and key events and checks what they report
 * and show. Events go in at the root, as they would from a window, so routing and pen capture are
 * tested along with the buttons. Both buttons notify one recorder, whose log of text lines is
 * compared whole, so a missing, extra or misplaced notification fails a test. The language text
 * must be parsed and the tree built before the handlers are set, which the fixture does ahead of
 * each test.
 */
#include <gtest/gtest.h>

#include "foundation/keys.h"
#include "ui/text_element.h"
#include "ui/button_element.h"
#include "ui/button_handler.h"
#include "ui_test_util.h"

namespace teldora {
namespace {

using test::UiTest;

// Records every notification as one line.
class Recorder : public ButtonHandler {
 public:
  void on_click(Element&, const ButtonClick& c) override {
    log.push_back("click " + std::to_string(c.x) + "," + std::to_string(c.y));
  }
  void on_press_changed(Element& button, const ButtonPress& p) override {
    // The word comes from the button's own state and not from the event, so the log also checks
    // that the state has changed by the time the handler is called.
    const bool pressed = static_cast<ButtonElement&>(button).pressed();
    log.push_back(std::string(pressed ? "press " : "release ") + std::to_string(p.x) + "," +
                  std::to_string(p.y) + (p.cancelled ? " cancelled" : ""));
  }
  void on_drag(Element&, ButtonDrag& d) override {
    // The copy is taken before carry_x is written, so drags holds what the button sent, while the
    // button reads back what the handler leaves.
    drags.push_back(d);
    d.carry_x = carry_x;
  }
  std::vector<std::string> log;
  std::vector<ButtonDrag> drags;
  int32_t carry_x = 0;
};

PenEvent pen(int32_t x, int32_t y, bool down, bool cancelled = false) {
  return PenEvent{x, y, 0, 0, down, cancelled};
}
// first is false for the repeats of a key that is held down.
KeyEvent key(int32_t code, bool down, bool first = true) { return KeyEvent{code, down, first}; }

class ButtonTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // Done before the build, so that the caption text exists when the button loads.
    skin().language().parse(u"caption_ok=OK\n");
    root = build(u"Button");
    ok = static_cast<ButtonElement*>(root->find_descendant(u"ok"));
    flat = static_cast<ButtonElement*>(root->find_descendant(u"flat"));
    // A fatal failure here keeps the test body from running with null pointers.
    ASSERT_TRUE(ok && flat);
    ok->set_handler(&recorder);
    flat->set_handler(&recorder);
  }
  // Which state part shows: "normal", "pressed" or "disabled".
  std::string showing() const {
    // The names are joined, so two parts visible at once give "normalpressed" and match no
    // expected value.
    std::string out;
    if (ok->normal_part()->visible()) out += "normal";
    if (ok->pressed_part()->visible()) out += "pressed";
    if (ok->disabled_part()->visible()) out += "disabled";
    return out;
  }
  // Owns the whole tree; ok and flat point into it.
  std::unique_ptr<Element> root;
  ButtonElement* ok = nullptr;
  ButtonElement* flat = nullptr;
  Recorder recorder;
};

// "ok" lies at (10, 10) size 40 × 20, bound to Enter.
TEST_F(ButtonTest, LoadsItsPartsKeyAndCaption) {
  EXPECT_EQ(ok->bound_key(), KeyEnter);
  EXPECT_EQ(flat->bound_key(), KeyCallMake);
  EXPECT_EQ(ok->caption(), u"OK");
  auto* text = static_cast<TextElement*>(ok->find_descendant(u"#text"));
  EXPECT_EQ(text->text(), u"OK");
  EXPECT_EQ(showing(), "normal");
  EXPECT_EQ(ok->x(), 10);
  EXPECT_EQ(ok->w(), 40);
}

TEST_F(ButtonTest, PenStrokes) {
  struct Step {
    enum Kind { Press, Move, Release, Cancel } kind;
    int32_t x, y;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> expected;
  };
  // The button covers x from 10 to 50 and y from 10 to 30, so (25, 16) is inside and (100, 100)
  // outside. A click follows the release only in the first case. A cancel carries the position of
  // its own event, here (0, 0).
  const Case cases[] = {
      {"press and release inside",
       {{Step::Press, 20, 15}, {Step::Release, 25, 16}},
       {"press 20,15", "release 25,16", "click 25,16"}},
      {"released outside",
       {{Step::Press, 20, 15}, {Step::Move, 100, 100}, {Step::Release, 100, 100}},
       {"press 20,15", "release 100,100"}},
      {"cancelled",
       {{Step::Press, 20, 15}, {Step::Cancel, 0, 0}},
       {"press 20,15", "release 0,0 cancelled"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder.log.clear();
    for (const Step& s : c.steps) {
      switch (s.kind) {
        case Step::Press:
          EXPECT_TRUE(root->on_pen(pen(s.x, s.y, true)));
          EXPECT_EQ(showing(), "pressed");
          break;
        case Step::Move:
          root->on_pen_move(PenMoveEvent{s.x, s.y, 0});
          EXPECT_EQ(showing(), "pressed");  // no release on leaving
          break;
        case Step::Release:
          root->on_pen(pen(s.x, s.y, false));
          break;
        case Step::Cancel:
          root->on_pen(pen(s.x, s.y, false, true));
          break;
      }
    }
    EXPECT_EQ(recorder.log, c.expected);
    EXPECT_EQ(showing(), "normal");
    // A capture left behind would send the next case's pen events to the wrong place, as all cases
    // share one tree.
    EXPECT_EQ(root->captured(), nullptr);
  }
}

TEST_F(ButtonTest, BoundKeyClicksAtTheCentre) {
  EXPECT_TRUE(root->on_key(key(KeyEnter, true)));
  EXPECT_EQ(showing(), "pressed");
  EXPECT_TRUE(root->on_key(key(KeyEnter, true, false)));  // auto-repeat: nothing new
  EXPECT_TRUE(root->on_key(key(KeyEnter, false)));
  // The centre is 10 + 40 / 2 = 30 across and 10 + 20 / 2 = 20 down. The repeat was taken but adds
  // no line.
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"press 30,20", "release 30,20", "click 30,20"}));
  EXPECT_FALSE(root->on_key(key(KeyA, true)));

  // Width 0: the centre lies outside the rectangle, so no click.
  recorder.log.clear();
  root->on_key(key(KeyCallMake, true));
  root->on_key(key(KeyCallMake, false));
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"press 60,20", "release 60,20"}));
}

TEST_F(ButtonTest, PenAndKeyAreTrackedSeparately) {
  root->on_pen(pen(20, 15, true));
  root->on_key(key(KeyEnter, true));
  root->on_key(key(KeyEnter, false));  // the pen still holds it: no click
  // The key adds neither a press nor a release: the button was already down, and it stays down
  // until the last of the two lets go.
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"press 20,15"}));
  EXPECT_TRUE(ok->pressed());
  root->on_pen(pen(21, 16, false));
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"press 20,15", "release 21,16", "click 21,16"}));
}

TEST_F(ButtonTest, DisabledButtonShowsItsPartAndSwallowsItsKey) {
  ok->set_enabled(false);
  EXPECT_EQ(showing(), "disabled");
  // Pen presses never reach it.
  EXPECT_FALSE(root->on_pen(pen(20, 15, true)));
  // Its key does, and is swallowed without a click.
  EXPECT_TRUE(root->on_key(key(KeyEnter, true)));
  EXPECT_TRUE(root->on_key(key(KeyEnter, false)));
  // Both notifications are marked cancelled, so a handler can tell them from a real press.
  EXPECT_EQ(recorder.log,
            (std::vector<std::string>{"press 30,20 cancelled", "release 30,20 cancelled"}));
  EXPECT_EQ(showing(), "disabled");
  ok->set_enabled(true);
  EXPECT_EQ(showing(), "normal");
}

TEST_F(ButtonTest, HidingAnAncestorCancelsThePress) {
  root->on_pen(pen(20, 15, true));
  // Hides the root and not the button, so the cancel has to travel down the tree to the pressed
  // child. No pen event causes it, hence the position 0,0.
  root->set_visible(false);
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"press 20,15", "release 0,0 cancelled"}));
  EXPECT_FALSE(ok->pressed());
}

TEST_F(ButtonTest, DragCarriesWhatTheHandlerLeaves) {
  recorder.carry_x = 3;
  root->on_pen(pen(20, 15, true));
  root->on_pen_move(PenMoveEvent{30, 15, 0});
  // Affects only what is left after the second move; the 3 left by the first move is still to be
  // added.
  recorder.carry_x = 0;
  root->on_pen_move(PenMoveEvent{32, 15, 0});
  ASSERT_EQ(recorder.drags.size(), 3u);
  EXPECT_EQ(recorder.drags[0].dx, 0);  // the press itself
  // 30 - 20 = 10: the 3 left at the press is not added here, only what a move leaves.
  EXPECT_EQ(recorder.drags[1].dx, 10);
  EXPECT_EQ(recorder.drags[2].dx, 5);  // 2 of the pen's own plus 3 carried
}

TEST_F(ButtonTest, CaptionAndCancelPress) {
  auto* text = static_cast<TextElement*>(ok->find_descendant(u"#text"));
  RenderSurface target({100, 100});
  // Drawing clears the dirty state, without which the check after the next call would prove
  // nothing.
  root->draw_element(target, {0, 0});
  ok->set_caption(u"OK");  // the current caption: nothing routed
  EXPECT_FALSE(root->dirty());
  ok->set_caption(u"Yes");
  EXPECT_EQ(text->text(), u"Yes");

  ok->cancel_press();  // not pressed: nothing told
  EXPECT_TRUE(recorder.log.empty());
  root->on_key(key(KeyEnter, true));
  ok->cancel_press();
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"press 30,20", "release 0,0 cancelled"}));
  EXPECT_EQ(showing(), "normal");
  root->on_key(key(KeyEnter, false));  // the release after a cancel clicks nothing
  // Still the two lines from before, the press and its cancelled release.
  EXPECT_EQ(recorder.log.size(), 2u);
}

}  // namespace
}  // namespace teldora
