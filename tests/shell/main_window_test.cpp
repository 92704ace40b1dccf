// The window procedure and the main loop on the headless window, and the
// hand-over from a real second start of the program.

#include "shell/main_window.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/instance.h"
#include "foundation/keys.h"
#include "foundation/timer.h"
#include "gfx/fill_op.h"
#include "gfx/font_rep.h"
#include "gfx/rect_ops.h"
#include "foundation/timer_listener.h"
#include "platform/settings_store.h"
#include "ui/text_field.h"
#include "shell/single_instance.h"
#include "foundation/registry.h"
#include <thread>
#include "tests/support/process.h"
#include "tests/support/temp_env.h"

namespace teldora {
namespace {

class RecordingHost : public WindowClient {
 public:
  void tick(double dt) override { ticks.push_back(dt); }
  bool needs_redraw(bool) override { return dirty; }
  void draw(RenderSurface& target) override {
    ++draws;
    apply_rect(target, Point{0, 0}, target.size(), FillOp::with_pixel(0x1234));
    dirty = false;
  }
  bool on_app_key(const KeyInput& k) override {
    app_keys.push_back(k);
    return consume_keys;
  }
  void on_key(const KeyInput& k) override {
    keys.push_back(k);
    draws_at_key = draws;
  }
  void on_chars(const std::u16string& t) override { chars += t; }
  void on_pen(const PenInput& p) override { pens.push_back(p); }
  void on_pen_move(const PenInput& p) override { moves.push_back(p); }
  bool on_close() override { return allow_close; }
  void on_command_line(const std::u16string& t) override { command_lines.push_back(t); }
  void on_resolution_changed() override { ++resolution_changes; }

  std::vector<double> ticks;
  bool dirty = true;
  int draws = 0;
  bool consume_keys = false;
  bool allow_close = true;
  std::vector<KeyInput> app_keys, keys;
  std::u16string chars;
  std::vector<PenInput> pens, moves;
  std::vector<std::u16string> command_lines;
  int resolution_changes = 0;
  int draws_at_key = -1;
};

// An edit box made in code.
class TestEdit : public NativeEditClient {
 public:
  EditPlace edit_place() const override { return place; }
  std::u16string edit_text() const override { return text; }
  bool edit_multiline() const override { return multiline; }
  Rgba edit_text_color() const override { return Rgba{0, 0, 0, 255}; }
  Rgba edit_background() const override { return Rgba{255, 255, 255, 255}; }
  FontRef edit_font() const override { return font; }
  void set_own_text(const std::u16string& t) override {
    text = t;
    ++changes;
  }
  EditPlace place{20, 40, 120, 24};
  std::u16string text = u"Anna";
  bool multiline = false;
  int changes = 0;
  FontRef font = make_font(FontDescription{9, 1, false, false, false, u"DejaVu Sans"});
};

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_settings_store(make_memory_settings_store());
    m_main_window = std::make_unique<MainWindow>(make_headless_window(ScreenMetrics{240, 320, 96}),
                                        u"Teldora");
    m_main_window->set_host(&host);
  }
  // Handles every queued message.
  void pump() {
    Message m;
    while (m_main_window->window().peek(m)) {
      if (!m.is(MessageKind::Timer)) m_main_window->handle(m);
    }
  }
  void post(Message m) { m_main_window->window().post(std::move(m)); }
  void type(std::u16string_view text) {
    for (char16_t c : text) post(msg::Char{std::u16string(1, c)});
  }

  testing::TempEnv env;
  RecordingHost host;
  std::unique_ptr<MainWindow> m_main_window;
};

TEST_F(MainWindowTest, KeysAreTranslatedAndOfferedToTheListenerFirst) {
  const struct {
    uint32_t vk;
    int code;
  } cases[] = {{27, 11}, {8, 11}, {13, 9}, {0x70, 61}, {0x72, 58}, {'5', 51}, {0x77, 56},
               {0x74, 0}, {0x5B, 0}};
  for (const auto& c : cases) post(msg::KeyDown{c.vk});
  pump();
  ASSERT_EQ(host.keys.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].vk);
    EXPECT_EQ(host.keys[i].code, cases[i].code);
    EXPECT_TRUE(host.keys[i].down);
    EXPECT_TRUE(host.keys[i].first);
  }
  // An auto-repeat is not a first press; a release always is.
  post(msg::KeyDown{40, true});
  post(msg::KeyUp{40});
  pump();
  EXPECT_FALSE(host.keys.back().down);
  EXPECT_TRUE(host.keys.back().first);
  EXPECT_FALSE(host.keys[host.keys.size() - 2].first);
  // A key the listener takes never reaches the screens.
  host.consume_keys = true;
  const size_t before = host.keys.size();
  post(msg::KeyDown{38});
  pump();
  EXPECT_EQ(host.keys.size(), before);
  EXPECT_EQ(host.app_keys.back().code, 6);
  // Hot keys always reach the screens: the listener is not asked.
  const size_t asked = host.app_keys.size();
  post(msg::HotKey{5, 0x72, false});
  post(msg::HotKey{5, 0x72, true});
  pump();
  EXPECT_EQ(host.app_keys.size(), asked);
  ASSERT_EQ(host.keys.size(), before + 2);
  EXPECT_EQ(host.keys[before].code, 58);
  EXPECT_TRUE(host.keys[before].down);
  EXPECT_FALSE(host.keys[before + 1].down);
}

TEST_F(MainWindowTest, CharactersBelowBlankAreDropped) {
  type(u"a\rb\x1b Ж");
  pump();
  EXPECT_EQ(host.chars, u"ab Ж");
}

TEST_F(MainWindowTest, PressAndReleaseGiveDownAndUpAtTheReleasePoint) {
  post(msg::PenDown{10, 20});
  post(msg::PenMove{12, 25});
  post(msg::PenUp{14, 30});
  pump();
  ASSERT_EQ(host.pens.size(), 2u);
  EXPECT_TRUE(host.pens[0].down);
  EXPECT_EQ(host.pens[0].x, 10);
  EXPECT_EQ(host.pens[0].y, 20);
  ASSERT_EQ(host.moves.size(), 1u);
  EXPECT_EQ(host.moves[0].y, 25);
  EXPECT_FALSE(host.pens[1].down);
  EXPECT_FALSE(host.pens[1].cancelled);
  EXPECT_EQ(host.pens[1].x, 14);
  EXPECT_EQ(host.pens[1].y, 30);
}

TEST_F(MainWindowTest, CaptureTakenAwayGivesACancelledRelease) {
  post(msg::PenDown{10, 20});
  pump();
  m_main_window->window().release_pen();  // the system takes the capture
  pump();
  ASSERT_EQ(host.pens.size(), 2u);
  EXPECT_TRUE(host.pens[1].cancelled);
  EXPECT_EQ(host.pens[1].x, -1000000);
  EXPECT_EQ(host.pens[1].y, -1000000);
}

TEST_F(MainWindowTest, CommandLinesAreDeliveredNewestFirst) {
  post(msg::CommandLine{u"contacts"});
  post(msg::CommandLine{u"%CommandLineEmpty%"});
  pump();
  ASSERT_EQ(host.command_lines.size(), 2u);
  EXPECT_EQ(host.command_lines[0], u"");
  EXPECT_EQ(host.command_lines[1], u"contacts");
}

TEST_F(MainWindowTest, OnlyScreenSettingChangesRelayout) {
  auto& resizable = dynamic_cast<ResizableWindow&>(m_main_window->window());
  post(msg::SettingChange{msg::SettingReason::Other});
  pump();
  EXPECT_EQ(host.resolution_changes, 0);
  resizable.resize_screen(320, 240);
  pump();
  EXPECT_EQ(host.resolution_changes, 1);
  EXPECT_EQ(m_main_window->screen().width, 320);
  // The same size again is no change.
  post(msg::SettingChange{msg::SettingReason::WorkArea});
  pump();
  EXPECT_EQ(host.resolution_changes, 1);
}

TEST_F(MainWindowTest, CloseAsksTheListenerAndDestroyQuits) {
  host.allow_close = false;
  post(msg::Close{});
  pump();
  EXPECT_TRUE(m_main_window->window().exists());
  host.allow_close = true;
  post(msg::Close{});
  m_main_window->set_fullscreen(0);
  EXPECT_EQ(m_main_window->message_loop(), 0);
  EXPECT_FALSE(m_main_window->window().exists());
}

TEST_F(MainWindowTest, FramesDrawOnlyWhenSomethingChanged) {
  m_main_window->set_fullscreen(0);
  for (int i = 0; i < 5; ++i) m_main_window->frame();
  EXPECT_EQ(host.draws, 1);
  EXPECT_EQ(host.ticks.size(), 5u);
  for (double dt : host.ticks) {
    EXPECT_GE(dt, 0.001);
    EXPECT_LE(dt, 0.1);
  }
  int w = 0, h = 0;
  const auto frame = m_main_window->window().last_frame(w, h);
  ASSERT_EQ(frame.size(), size_t(240 * 320));
  EXPECT_EQ(frame[0], 0x1234);
  host.dirty = true;
  m_main_window->frame();
  EXPECT_EQ(host.draws, 2);
}

TEST_F(MainWindowTest, TextEntrySwitchesToWindowedDrawingWithTheFieldOverTheBox) {
  m_main_window->set_windowed(false);
  m_main_window->set_fullscreen(0);
  ASSERT_TRUE(m_main_window->has_display());
  TestEdit edit;
  m_main_window->set_native_edit(&edit, true);
  EXPECT_FALSE(m_main_window->has_display());
  TextField* field = m_main_window->text_field();
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(m_main_window->window().text_input_on());
  EXPECT_EQ(field->place(), (EditPlace{20, 40, 120, 24}));
  EXPECT_EQ(field->text(), u"Anna");
  EXPECT_EQ(field->caret(), 4u);
  // Typing goes into the field and comes back to the box.
  type(u"!");
  pump();
  EXPECT_EQ(edit.text, u"Anna!");
  EXPECT_EQ(edit.changes, 1);
  EXPECT_TRUE(host.chars.empty());
  // The box moved and its text changed: the field follows.
  edit.place = EditPlace{20, 80, 120, 24};
  edit.text = u"Bea";
  m_main_window->set_native_edit(&edit, true);
  EXPECT_EQ(field->place(), (EditPlace{20, 80, 120, 24}));
  EXPECT_EQ(field->text(), u"Bea");
  // Frames now come from the window timer, drawn through the window with
  // the field over the picture.
  m_main_window->handle(Message(msg::Timer{MainWindow::kFrameTimer}));
  pump();
  int w = 0, h = 0;
  const auto frame = m_main_window->window().last_frame(w, h);
  ASSERT_EQ(frame.size(), size_t(240 * 320));
  EXPECT_EQ(frame[0], 0x1234);                  // the host's picture
  EXPECT_EQ(frame[size_t(81) * 240 + 21], 0xFFFF);  // the field's background
  // Text entry ends: the field goes, the display comes back, and the input
  // panel's state is remembered.
  m_main_window->set_native_edit(nullptr, true);
  EXPECT_EQ(m_main_window->text_field(), nullptr);
  EXPECT_FALSE(m_main_window->window().text_input_on());
  EXPECT_TRUE(m_main_window->has_display());
  uint32_t sip = 7;
  EXPECT_TRUE(reg_read_dword(u"HKEY_CURRENT_USER\\Software\\Quarn", u"SIPPreference", sip));
  EXPECT_EQ(sip, 0u);
  type(u"x");
  pump();
  EXPECT_EQ(host.chars, u"x");
}

TEST_F(MainWindowTest, TheFieldTakesTypingEditingKeysCompositionAndPressesInside) {
  TestEdit edit;
  edit.text = u"";
  m_main_window->set_native_edit(&edit, true);
  TextField* field = m_main_window->text_field();
  ASSERT_NE(field, nullptr);
  type(u"hi");
  post(msg::KeyDown{8});         // back space: the field's
  post(msg::KeyDown{112});       // a soft key: the screens'
  post(msg::KeyDown{27});        // Escape: the screens' Backspace, no editing key
  post(msg::Composition{u"\u3042", 1});
  post(msg::PenDown{25, 45});    // inside
  post(msg::PenUp{25, 45});
  post(msg::PenDown{200, 200});  // outside
  pump();
  EXPECT_EQ(field->text(), u"h");
  EXPECT_EQ(field->composition(), u"\u3042");
  EXPECT_EQ(edit.text, u"h");
  ASSERT_EQ(host.keys.size(), 2u);
  EXPECT_EQ(host.keys[0].code, KeySoftLeft);
  EXPECT_EQ(host.keys[1].code, KeyBackspace);
  EXPECT_TRUE(host.chars.empty());
  ASSERT_EQ(host.pens.size(), 1u);
  EXPECT_EQ(host.pens[0].x, 200);
  // Shift held with the arrows selects.
  post(msg::KeyDown{35});  // End: the press put the caret before the "h"
  post(msg::KeyDown{16});
  post(msg::KeyDown{37});
  post(msg::KeyUp{16});
  pump();
  EXPECT_EQ(field->selection_start(), 0u);
  EXPECT_EQ(field->selection_end(), 1u);
  // The clipboard is the window's.
  post(msg::KeyDown{17});
  post(msg::KeyDown{'C'});
  post(msg::KeyUp{17});
  pump();
  EXPECT_EQ(m_main_window->window().clipboard_text(), u"h");
}

TEST_F(MainWindowTest, FocusMovingBetweenOneLineAndWrappingBoxesChangesTheFieldsMode) {
  TestEdit single, wrapping;
  wrapping.multiline = true;
  wrapping.place = EditPlace{20, 80, 120, 48};
  wrapping.text = u"two\nlines";
  const struct {
    TestEdit* edit;
    TextField::LineMode mode;
  } steps[] = {{&single, TextField::LineMode::Single},
               {&wrapping, TextField::LineMode::Wrapping},
               {&single, TextField::LineMode::Single}};
  for (const auto& step : steps) {
    SCOPED_TRACE(int(&step - steps));
    m_main_window->set_native_edit(step.edit, true);
    TextField* field = m_main_window->text_field();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->line_mode(), step.mode);
    EXPECT_EQ(field->text(), step.edit->text);
    EXPECT_EQ(field->place(), step.edit->place);
    EXPECT_TRUE(m_main_window->window().text_input_on());
  }
}

TEST_F(MainWindowTest, WhilePausedNoFrameIsDrawnUntilAKey) {
  m_main_window->set_windowed(false);
  m_main_window->set_fullscreen(0);
  m_main_window->pause();
  std::thread input([this] {
    sleep_ms(150);
    m_main_window->window().post(Message(msg::KeyDown{40}));
    sleep_ms(150);
    m_main_window->quit(0);
  });
  EXPECT_EQ(m_main_window->message_loop(), 0);
  input.join();
  EXPECT_EQ(host.draws_at_key, 0);
  EXPECT_EQ(host.draws, 1);
  EXPECT_FALSE(m_main_window->paused());
}

TEST_F(MainWindowTest, ClientAreaFollowsTheMode) {
  ScreenInfo r = m_main_window->client_area();
  EXPECT_EQ(r.client_width, 240);
  EXPECT_EQ(r.client_height, 320);
  m_main_window->set_windowed(false);
  m_main_window->set_fullscreen(0);
  dynamic_cast<ResizableWindow&>(m_main_window->window()).resize_screen(320, 240);
  pump();
  r = m_main_window->client_area();
  EXPECT_EQ(host.resolution_changes, 1);
  m_main_window->frame();  // the display takes the new size
  r = m_main_window->client_area();
  EXPECT_EQ(r.width, 320);
  EXPECT_EQ(r.height, 240);
}

TEST_F(MainWindowTest, TimersRunFromTheMessageLoop) {
  struct QuitOnTimer : TimerListener {
    MainWindow* window = nullptr;
    uint32_t fired_at = 0;
    void on_timer(Timer&) override {
      fired_at = tick_count();
      window->quit(7);
    }
  } listener;
  listener.window = m_main_window.get();
  m_main_window->set_windowed(false);
  m_main_window->set_fullscreen(0);
  Timer timer(&listener);
  const uint32_t start = tick_count();
  timer.start(0.1);
  EXPECT_EQ(m_main_window->message_loop(), 7);
  EXPECT_GE(listener.fired_at - start, 95u);
}

// What waits in the queue when a loop starts is handled after its first
// frame: the window shows before its first messages are read.
TEST_F(MainWindowTest, ALoopDrawsItsFirstFrameBeforeTheQueuedMessages) {
  m_main_window->set_windowed(false);
  m_main_window->set_fullscreen(0);
  post(msg::KeyDown{'5'});
  m_main_window->quit(4);
  EXPECT_EQ(m_main_window->message_loop(), 4);
  ASSERT_EQ(host.keys.size(), 1u);
  EXPECT_EQ(host.draws_at_key, 1);
}

// The loop's turns over a second: at rest it sleeps in the queue (one wait,
// at most one look a second); while the host animates, frames follow the
// display's refresh instead of running as fast as the loop can go. Only
// upper bounds and "something ran" are checked, so a busy machine (fewer
// turns) cannot fail it.
TEST_F(MainWindowTest, AtRestTheLoopSleepsAndMovingFramesFollowTheRefresh) {
  struct AnimatingHost : RecordingHost {
    bool moving = false;
    bool animating() override { return moving; }
  };
  for (bool moving : {false, true}) {
    SCOPED_TRACE(moving ? "moving" : "at rest");
    AnimatingHost animated;
    animated.moving = moving;
    m_main_window->set_host(&animated);
    m_main_window->set_windowed(false);
    m_main_window->set_fullscreen(0);
    const uint64_t turns = m_main_window->loop_turns();
    const uint64_t frames = m_main_window->frames_run();
    std::thread quit_later([this] {
      sleep_ms(1000);
      m_main_window->quit(0);
    });
    EXPECT_EQ(m_main_window->message_loop(), 0);
    quit_later.join();
    const uint64_t ran = m_main_window->frames_run() - frames;
    const uint64_t went_round = m_main_window->loop_turns() - turns;
    EXPECT_GE(ran, 1u);
    EXPECT_GE(animated.draws, 1);
    if (moving) {
      // 60 refreshes a second, and a turn for each frame's wait.
      EXPECT_LE(ran, 62u);
      EXPECT_LE(went_round, 2 * 62u + 4);
    } else {
      // The first frame, then asleep; the quit message ends it (its wait
      // may also have ended once on the once-a-second look).
      EXPECT_LE(ran, 2u);
      EXPECT_LE(went_round, 5u);
    }
    m_main_window->set_host(&host);
  }
}

// A second start of the real program hands its command line over and ends.
int start_second(const std::vector<std::string>& args) {
  return testing::run_program(std::string(TELDORA_BIN_DIR) + "/teldora", args);
}

TEST_F(MainWindowTest, SecondStartsHandOverTheirCommandLines) {
  // Two starts before the first instance looks at its queue: newest first.
  EXPECT_EQ(start_second({"open:+49", "30"}), 0);
  EXPECT_EQ(start_second({}), 0);
  Message m;
  for (int i = 0; i < 200 && m_main_window->window().pending() < 2; ++i) sleep_ms(5);
  pump();
  ASSERT_EQ(host.command_lines.size(), 2u);
  EXPECT_EQ(host.command_lines[0], u"");
  EXPECT_EQ(host.command_lines[1], u"open:+49 30");
}

}  // namespace
}  // namespace teldora
