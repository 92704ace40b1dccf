// The dialling keypad in the host tree of data/lists.tskin, pressed through
// the tree like a finger would, with the long-press timer on the active
// scheduler of a headless window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/active_scheduler.h"
#include "platform/clock.h"
#include "platform/utf.h"
#include "platform/window.h"
#include "screens/keyboard_container.h"
#include "screens_fixture.h"
#include "skin/node_exceptions.h"
#include "ui/button_element.h"

namespace teldora {
namespace {

class Host : public KeypadListener {
 public:
  void number_changed(const std::u16string& text) override { events.push_back("number " + to_utf8(text)); }
  void keypad_closed() override { events.push_back("closed"); }
  void call(const std::u16string& number) override { events.push_back("call " + to_utf8(number)); }
  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(events);
    return out;
  }
  std::vector<std::string> events;
};

// Centres of the keys on the 240 × 300 host (the panel starts at y 100).
struct Spot {
  int32_t x;
  int32_t y;
};
Spot key_spot(char key) {
  switch (key) {
    case '0': return {60, 260};
    case '#': return {100, 260};
    case '<': return {20, 260};  // back space and close share the place
    case 'c': return {140, 260};
    default: {
      const int digit = key - '1';
      return {20 + 40 * (digit % 3), 140 + 40 * (digit / 3)};
    }
  }
}

class KeyboardContainerTest : public ::testing::Test {
 protected:
  KeyboardContainerTest() : window(make_headless_window(ScreenMetrics{})) {
    scheduler = std::make_unique<ActiveScheduler>(*window);
    test::screens_skin();
    build(u"Host");
  }
  ~KeyboardContainerTest() override {
    keypad.reset();
    host.reset();
  }
  void build(const char16_t* node) {
    host = std::make_unique<Element>();
    ASSERT_TRUE(host->load_from_named_node(test::screens_skin(), node));
    host->set_horizontal(0, 240);
    host->set_vertical(0, 300);
  }
  void bind_and_open(bool show_call = true) {
    keypad = std::make_unique<KeyboardContainer>(test::screens_skin(), listener);
    keypad->bind(*host);
    panel()->set_visible(false);  // the host hides it when it builds
    keypad->open(show_call);
  }
  Element* panel() const { return host->find_descendant(u"KeyboardContainer"); }
  ButtonElement* button(const char16_t* id) const {
    return static_cast<ButtonElement*>(host->find_descendant(id));
  }

  void press(char key) {
    const Spot s = key_spot(key);
    host->on_pen(PenEvent{s.x, s.y, 0, 0, true, false});
  }
  void release(char key) {
    const Spot s = key_spot(key);
    host->on_pen(PenEvent{s.x, s.y, 0, 0, false, false});
  }
  void tap(const std::string& keys) {
    for (char key : keys) {
      press(key);
      release(key);
    }
  }
  // The UI thread's loop for ms: the scheduler's messages run the timers.
  void pump(uint32_t ms) {
    const uint32_t start = tick_count();
    for (;;) {
      const uint32_t waited = tick_count() - start;
      if (waited >= ms) return;
      Message m;
      if (!window->wait_for(m, ms - waited)) return;
      scheduler->handle_message(m);
    }
  }
  // Long enough for a long press, with room for a slow machine.
  void hold() { pump(900); }

  std::unique_ptr<Window> window;
  std::unique_ptr<ActiveScheduler> scheduler;
  std::unique_ptr<Element> host;
  Host listener;
  std::unique_ptr<KeyboardContainer> keypad;
};

TEST_F(KeyboardContainerTest, TypingNotifiesEachNumberAndSwapsBackSpaceAndClose) {
  bind_and_open();
  EXPECT_TRUE(panel()->visible());
  EXPECT_FALSE(button(u"button_backspace")->visible());
  EXPECT_TRUE(button(u"button_close")->visible());

  tap("5");
  EXPECT_TRUE(button(u"button_backspace")->visible());
  EXPECT_FALSE(button(u"button_close")->visible());
  tap("64#");
  EXPECT_EQ(keypad->number(), u"564#");
  EXPECT_EQ(listener.take(), (std::vector<std::string>{"number 5", "number 56", "number 564", "number 564#"}));

  tap("<<<<");
  EXPECT_EQ(listener.take(), (std::vector<std::string>{"number 564", "number 56", "number 5", "number "}));
  EXPECT_FALSE(button(u"button_backspace")->visible());
  EXPECT_TRUE(button(u"button_close")->visible());
  EXPECT_FALSE(keypad->long_press_pending());
}

TEST_F(KeyboardContainerTest, LongPressesAddPlusAndStarAndClear) {
  struct Case {
    char key;
    const char* after;
  };
  for (const Case& c : {Case{'0', "12+"}, Case{'#', "12*"}, Case{'<', ""}}) {
    SCOPED_TRACE(c.key);
    bind_and_open();
    tap("12");
    listener.take();
    press(c.key);
    hold();
    EXPECT_EQ(keypad->number(), from_utf8(c.after));
    EXPECT_EQ(listener.take(), (std::vector<std::string>{std::string("number ") + c.after}));
    // The release after a long press types nothing more.
    release(c.key);
    EXPECT_EQ(keypad->number(), from_utf8(c.after));
    EXPECT_TRUE(listener.take().empty());
  }
}

// A key that is pressed and then left ends its press without a click: the
// long press must end with it, or a "+" would appear long after the finger
// went (the same for a press the tree cancels).
TEST_F(KeyboardContainerTest, APressThatEndsAnywhereStopsTheLongPress) {
  bind_and_open();
  press('0');
  host->on_pen_move(PenMoveEvent{200, 40, 0});
  host->on_pen(PenEvent{200, 40, 0, 0, false, false});
  EXPECT_FALSE(keypad->long_press_pending());

  press('#');
  button(u"button_hash")->cancel_press();
  EXPECT_FALSE(keypad->long_press_pending());

  hold();
  EXPECT_EQ(keypad->number(), u"");
  EXPECT_TRUE(listener.take().empty());
}

TEST_F(KeyboardContainerTest, BackSpaceOnAnEmptyNumberChangesNothing) {
  bind_and_open();
  keypad->on_click(*button(u"button_backspace"), ButtonClick{});
  EXPECT_TRUE(listener.take().empty());
  EXPECT_FALSE(button(u"button_backspace")->visible());
}

TEST_F(KeyboardContainerTest, CloseEmptiesTheNumberBeforeItTellsTheHost) {
  bind_and_open();
  tap("5");
  listener.take();
  keypad->close(false);
  EXPECT_EQ(listener.take(), (std::vector<std::string>{"number ", "closed"}));
  EXPECT_FALSE(panel()->visible());
  // Closed already: nothing more.
  keypad->close(false);
  EXPECT_TRUE(listener.take().empty());

  // The close button is the same close.
  keypad->open(true);
  EXPECT_TRUE(listener.take().empty());  // opening empties without a word
  tap("<");
  EXPECT_EQ(listener.take(), (std::vector<std::string>{"number ", "closed"}));
}

TEST_F(KeyboardContainerTest, TheCallButtonCallsTheNumberAndHidesWhereTheHostCannotCall) {
  bind_and_open(true);
  tap("56c");
  EXPECT_EQ(listener.take(), (std::vector<std::string>{"number 5", "number 56", "call 56"}));
  EXPECT_EQ(keypad->number(), u"56");  // the host empties it

  keypad->close(false);
  keypad->open(false);
  EXPECT_FALSE(button(u"button_call")->visible());
  EXPECT_EQ(keypad->number(), u"");
}

TEST_F(KeyboardContainerTest, AMissingKeyNamesThePanelAndTheKey) {
  build(u"HostWithoutCall");
  KeyboardContainer bare(test::screens_skin(), listener);
  try {
    bare.bind(*host);
    ADD_FAILURE() << "no exception";
  } catch (const NodeNotFound& e) {
    EXPECT_EQ(e.searched_in(), u"KeyboardContainer");
    EXPECT_EQ(e.wanted(), u"button_call");
  }
}

}  // namespace
}  // namespace teldora
