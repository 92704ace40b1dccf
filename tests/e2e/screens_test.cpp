// The main screens run whole through scripts: the start-up hand-over, the
// tabs and the missed-call badge, the main menu, command lines, language
// switches and a main skin that lacks the main form. The skin is the test
// skin screens.tskin: flat colours at known places (see its comment), so a
// shot tells which tab and page show. Menu rows are 24 pixels high from
// y = 70, the check mark is the right 10 pixels of a row.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/call_log_source.h"
#include "platform/utf.h"
#include "tests/support/png_shot.h"
#include "tests/e2e/scripted_program.h"
#include "tests/support/process.h"
#include "tests/support/temp_env.h"

namespace teldora {
namespace {

namespace fsys = std::filesystem;
using e2e::slurp;

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// The skin's colours as RGB565 gives them back (each channel's low bits
// dropped and refilled from its high bits).
Rgb seen(int r, int g, int b) {
  auto five = [](int v) { return ((v >> 3) << 3) | (v >> 5); };
  auto six = [](int v) { return ((v >> 2) << 2) | (v >> 6); };
  return {five(r), six(g), five(b)};
}

const Rgb kTabOff = seen(100, 100, 100);
const Rgb kContactsOn = seen(200, 0, 0);
const Rgb kFavoritesOn = seen(0, 200, 0);
const Rgb kRecentsOn = seen(0, 0, 200);
const Rgb kRecentsMissed = seen(255, 128, 0);
const Rgb kContactsPage = seen(255, 200, 200);
const Rgb kFavoritesPage = seen(200, 255, 200);
const Rgb kRecentsPage = seen(200, 200, 255);
const Rgb kMenuRow = seen(240, 240, 200);
const Rgb kCancelRow = seen(255, 160, 160);
const Rgb kChecked = seen(0, 0, 255);

// Where the tabs are tapped and probed, and where a page is probed.
constexpr int kTabY = 30;
constexpr int kContactsX = 30, kFavoritesX = 90, kRecentsX = 150, kMenuX = 210;
constexpr int kPageX = 100, kPageY = 200;
int menu_row_y(int row) { return 70 + 24 * row + 12; }

struct Shot : testing::Png {
  Rgb at(int x, int y) const {
    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

struct Outcome {
  int exit_code = -1;
  std::string err;
  std::string log;  // the diagnostic log's ASCII lines
  Shot shot(const std::string& name) const {
    Shot s;
    EXPECT_TRUE(testing::read_png(folder + "/" + name, s)) << name;
    return s;
  }
  std::string folder;
};

// Whether the lines come in the log in this order (each after the last).
::testing::AssertionResult in_order(const std::string& log, const std::vector<std::string>& lines) {
  size_t at = 0;
  for (const std::string& line : lines) {
    const size_t found = log.find(line, at);
    if (found == std::string::npos)
      return ::testing::AssertionFailure() << "missing or out of order: " << line << "\n" << log;
    at = found + line.size();
  }
  return ::testing::AssertionSuccess();
}

class ScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program = env.path("program");
    e2e::copy_program(program, {"teldora", "english.lng", "german.lng", "keyboard.txt"}, {"splash"});
    use_main_skin("screens.skin");
    set_log(true);
    e2e::use_c_locale(env);
  }
  void use_main_skin(const char* test_skin) {
    fsys::copy_file(fsys::path(TELDORA_E2E_SKINS) / test_skin, program / "skins/bin/default.skin",
                    fsys::copy_options::overwrite_existing);
  }
  void set_log(bool on) { e2e::write_log_setting(env, on); }
  void add_card(const std::string& file, const std::string& first, const std::string& last,
                const std::string& cell) {
    const fsys::path folder = env.path("data/teldora/contacts");
    fsys::create_directories(folder);
    std::ofstream(folder / (file + ".vcf"))
        << "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" << file << "\r\nN:" << last << ";" << first
        << ";;;\r\nFN:" << first << " " << last << "\r\nTEL;TYPE=CELL:" << cell << "\r\nEND:VCARD\r\n";
  }
  // Runs the script (shots are written into the test's folder by name).
  Outcome run(const std::string& script, const std::vector<std::string>& args = {}) {
    testing::use_script(env, script);
    Outcome r;
    r.folder = env.root().string();
    const std::string err_path = env.path("stderr.txt").string();
    r.exit_code = testing::run_program((program / "teldora").string(), args, err_path);
    r.err = slurp(err_path);
    r.log = e2e::program_log(env);
    return r;
  }

  testing::TempEnv env;
  fsys::path program;
};

// Until the main form is up: the splash shows a second, then idle.
constexpr char kStarted[] = "wait 1000\nidle\n";

TEST_F(ScreensTest, StartUpHandsOverToTheContactsTab) {
  const Outcome r = run(std::string(kStarted) + "shot start.png\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(in_order(r.log, {" start: 1\n", " start: 2\n", " start: 3\n", " start: 5\n",
                               " start: 6\n", " start: run: 2\n", "MainForm() = ",
                               " start: run: 3\n", " start: run: 4\n", " load_done() ",
                               " start: run: 5\n", " WinMain 10\n", "Application::~Application()\n"}));
  EXPECT_EQ(r.err.find("message box"), std::string::npos) << r.err;
  const Shot s = r.shot("start.png");
  EXPECT_EQ(s.at(kContactsX, kTabY), kContactsOn);
  EXPECT_EQ(s.at(kFavoritesX, kTabY), kTabOff);
  EXPECT_EQ(s.at(kRecentsX, kTabY), kTabOff);
  EXPECT_EQ(s.at(kMenuX, kTabY), kTabOff);
  EXPECT_EQ(s.at(kPageX, kPageY), kContactsPage);
}

TEST_F(ScreensTest, TabsShowTheirPages) {
  const Outcome r = run(std::string(kStarted) + "tap 90 20\nidle\nshot favorites.png\n"
                                            "tap 150 20\nidle\nshot recents.png\n"
                                            "tap 30 20\nidle\nshot contacts.png\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  struct Case {
    const char* shot;
    int on_x;
    Rgb on, page;
  };
  for (const Case& c : {Case{"favorites.png", kFavoritesX, kFavoritesOn, kFavoritesPage},
                        Case{"recents.png", kRecentsX, kRecentsOn, kRecentsPage},
                        Case{"contacts.png", kContactsX, kContactsOn, kContactsPage}}) {
    SCOPED_TRACE(c.shot);
    const Shot s = r.shot(c.shot);
    for (int x : {kContactsX, kFavoritesX, kRecentsX})
      EXPECT_EQ(s.at(x, kTabY), x == c.on_x ? c.on : kTabOff) << "tab at " << x;
    EXPECT_EQ(s.at(kPageX, kPageY), c.page);
  }
}

TEST_F(ScreensTest, CommandLinesChooseTheTab) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string script;  // before the shot
    int on_x;
    Rgb on, page;
  };
  const std::vector<Case> cases = {
      {"at the first start", {"favorites"}, kStarted, kFavoritesX, kFavoritesOn, kFavoritesPage},
      // Before the loader has made the main form, and while it loads: both
      // wait for the hand-over and come after the start's own command line.
      {"from later starts during the splash", {"favorites"},
       "cmdline recents\nwait 520\ncmdline contacts\nwait 10\ncmdline recents\n" +
           std::string(kStarted),
       kRecentsX, kRecentsOn, kRecentsPage},
      {"with the menu open", {}, std::string(kStarted) + "tap 210 20\nidle\ncmdline favorites\nidle\n",
       kFavoritesX, kFavoritesOn, kFavoritesPage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome r = run(c.script + "shot tab.png\n", c.args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const Shot s = r.shot("tab.png");
    EXPECT_EQ(s.at(c.on_x, kTabY), c.on);
    EXPECT_EQ(s.at(kPageX, kPageY), c.page) << "the page, not a menu over it";
    EXPECT_TRUE(in_order(r.log, {" start: run: 5\n", " WinMain 10\n", "MainForm: command line "}));
  }
}

TEST_F(ScreensTest, LaterCommandLinesKeepTheirOrderAfterTheStartsOwn) {
  const Outcome r = run("cmdline recents\nwait 520\ncmdline contacts\n" + std::string(kStarted),
                    {"favorites"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(in_order(r.log, {" WinMain 10\n", "MainForm: command line favorites\n",
                               "MainForm: command line recents\n",
                               "MainForm: command line contacts\n"}));
}

TEST_F(ScreensTest, OpenCommandFindsTheContactByNumber) {
  add_card("ann", "Ann", "Lee", "+49 170 5551234");
  const Outcome r = run(std::string(kStarted) + "tap 210 20\nidle\ncmdline open:01705551234\nidle\n"
                                            "cmdline open:999\nidle\nkey Backspace\nidle\nshot after.png\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(in_order(r.log, {"MainForm: command line open:01705551234\n", "MainForm: open contact ",
                               " Ann Lee\n", "ContactForm: open ", "MainForm: no contact has the number 999\n"}));
  // The menu that was open went its normal way first (the one offering to
  // save 999 is closed again for the shot).
  EXPECT_EQ(r.shot("after.png").at(kMenuX, kTabY), kTabOff);
}

TEST_F(ScreensTest, QuitDuringTheSplashWaitsForTheLoader) {
  const Outcome r = run("wait 100\nquit\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Nothing it was building was deleted under it.
  EXPECT_TRUE(in_order(r.log, {" start: 6\n", " start: run: 5\n", "Application::~Application()\n"}));
  EXPECT_EQ(r.log.find(" WinMain 10"), std::string::npos);
}

TEST_F(ScreensTest, MissedCallsShowOnTheRecentsTabUntilSeen) {
  std::vector<CallLogEntry> calls;
  for (int i = 0; i < 3; ++i) {
    CallLogEntry e;
    ASSERT_TRUE(parse_iso8601_utc("2026-03-0" + std::to_string(i + 1) + "T10:00:00Z", e.start));
    e.end = e.start;
    e.kind = 0;
    e.has_number = true;
    e.number = u"+4917055500" + from_utf8(std::to_string(i));
    calls.push_back(e);
  }
  fsys::create_directories(env.path("data/calls"));
  ASSERT_TRUE(write_calls_database(from_utf8(env.path("data/calls/records.db").string()), calls));

  Outcome r = run(std::string(kStarted) + "shot missed.png\ntap 90 20\nidle\nshot favorites.png\n"
                                      "tap 150 20\nidle\nshot seen.png\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.shot("missed.png").at(kRecentsX, kTabY), kRecentsMissed);
  EXPECT_EQ(r.shot("favorites.png").at(kRecentsX, kTabY), kRecentsMissed);
  // The badge's count, in the skin's yellow, in the tab's top right corner.
  const Shot missed = r.shot("missed.png");
  bool yellow = false;
  for (int x = 160; x < 180; ++x)
    for (int y = 0; y < 16; ++y) yellow = yellow || missed.at(x, y) == seen(255, 255, 0);
  EXPECT_TRUE(yellow) << "the badge shows";
  EXPECT_EQ(r.shot("seen.png").at(kRecentsX, kTabY), kRecentsOn);

  // Seen once, they stay seen.
  r = run(std::string(kStarted) + "shot later.png\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.shot("later.png").at(kRecentsX, kTabY), kTabOff);
}

TEST_F(ScreensTest, MainMenuOffersTheTestEntriesOnlyWithTheLog) {
  struct Case {
    const char* name;
    bool log;
    bool second_language;
    int cancel_row;
  };
  for (const Case& c : {Case{"log on", true, true, 7}, Case{"log off", false, true, 4},
                        Case{"one language", false, false, 3}}) {
    SCOPED_TRACE(c.name);
    set_log(c.log);
    if (!c.second_language) fsys::remove(program / "german.lng");
    const Outcome r = run(std::string(kStarted) + "tap 210 20\nidle\nshot menu.png\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const Shot s = r.shot("menu.png");
    EXPECT_EQ(s.at(180, menu_row_y(c.cancel_row)), kCancelRow);
    EXPECT_EQ(s.at(180, menu_row_y(c.cancel_row - 1)), kMenuRow);
    if (c.log) {
      EXPECT_NE(r.log.find("MainForm: menu MainMenu: Magic4Buttons NewContact AddContacts "
                           "BindContacts EraseContacts Sort Language Cancel\n"),
                std::string::npos)
          << r.log;
    }
  }
}

TEST_F(ScreensTest, KeysOpenAndCloseTheMenu) {
  const Outcome r = run(std::string(kStarted) + "key SOFT_LEFT\nidle\nshot open.png\nkey SOFT_RIGHT\nidle\n"
                                            "shot closed.png\nkey SOFT_LEFT\nidle\nkey Esc\nidle\n"
                                            "shot escaped.png\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.shot("open.png").at(kMenuX, 60), seen(255, 255, 224) /* the panel */);
  for (const char* shot : {"closed.png", "escaped.png"}) {
    SCOPED_TRACE(shot);
    const Shot s = r.shot(shot);
    EXPECT_EQ(s.at(kMenuX, kTabY), kTabOff) << "the menu button shows the menu closed";
    EXPECT_EQ(s.at(kPageX, kPageY), kContactsPage);
  }
}

TEST_F(ScreensTest, SortOrderIsCheckedAndSwitched) {
  // Main menu (log on): Sort is row 5; the sort menu: first, last, company.
  const Outcome r = run(std::string(kStarted) + "tap 210 20\nidle\ntap 100 " +
                    std::to_string(menu_row_y(5)) + "\nidle\nshot before.png\ntap 100 " +
                    std::to_string(menu_row_y(0)) + "\nidle\ntap 210 20\nidle\ntap 100 " +
                    std::to_string(menu_row_y(5)) + "\nidle\nshot after.png\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Shot before = r.shot("before.png"), after = r.shot("after.png");
  EXPECT_NE(before.at(225, menu_row_y(0)), kChecked);
  EXPECT_EQ(before.at(225, menu_row_y(1)), kChecked) << "by last name at first";
  EXPECT_EQ(after.at(225, menu_row_y(0)), kChecked);
  EXPECT_NE(after.at(225, menu_row_y(1)), kChecked);
  EXPECT_NE(r.log.find("MainForm: SortByFirstname\n"), std::string::npos);
}

TEST_F(ScreensTest, LanguageSwitchKeepsTheTab) {
  // Main menu (log on): Language is row 6; its menu: english, german.
  const Outcome r = run(std::string(kStarted) + "tap 90 20\nidle\ntap 210 20\nidle\ntap 100 " +
                    std::to_string(menu_row_y(6)) + "\nidle\ntap 100 " +
                    std::to_string(menu_row_y(1)) + "\nidle\nshot switched.png\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(in_order(r.log, {"MainForm: switched to Language#german\n", "MainForm: tab button_favorits\n"}));
  const Shot s = r.shot("switched.png");
  EXPECT_EQ(s.at(kFavoritesX, kTabY), kFavoritesOn);
  EXPECT_EQ(s.at(kPageX, kPageY), kFavoritesPage);
  // The choice is remembered.
  EXPECT_NE(slurp(env.path("config/teldora/registry.reg")).find("german"), std::string::npos);
}

// The keypad panel is the bottom 160 pixels: the number with call and
// close (call moves right while close is hidden, a number typed), then the rows 1 2 3, 4 5 6, 7 8 9 and # 0 back space, 32 pixels
// each, the keys 80 pixels wide.
TEST_F(ScreensTest, KeypadFiltersCallsAndClosesWithTheTab) {
  const Rgb kKey = seen(90, 90, 90);
  const Outcome r = run(std::string(kStarted) +
                        "tap 220 300\nidle\nshot open.png\n"
                        "tap 120 240\nidle\ntap 200 240\nidle\ntap 40 240\nidle\ntap 220 176\nidle\n"
                        "tap 90 20\nidle\ntap 30 20\nidle\nshot back.png\n"
                        "tap 30 20\nidle\nshot again.png\ntap 168 176\nidle\n"
                        "tap 30 20\nidle\nshot closed.png\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.shot("open.png").at(kPageX, 240), kKey);
  EXPECT_EQ(r.shot("back.png").at(kPageX, 240), kContactsPage) << "leaving the tab closed the keypad";
  EXPECT_EQ(r.shot("again.png").at(kPageX, 240), kKey) << "a second tap on the tab opens it";
  EXPECT_EQ(r.shot("closed.png").at(kPageX, 240), kContactsPage) << "and a third closes it";
  EXPECT_EQ(r.shot("closed.png").at(220, 300), seen(0, 0, 0)) << "open_keyboard is back";
  // The typed number reached the call; reopened, the keypad starts empty.
  EXPECT_TRUE(in_order(r.log, {"MainForm: call 564 ", "MainForm: tab button_favorits\n",
                               "MainForm: call: no number\n"}));
  size_t filters = 0;
  for (size_t at = r.log.find("set_filter_string() = "); at != std::string::npos;
       at = r.log.find("set_filter_string() = ", at + 1))
    ++filters;
  EXPECT_GE(filters, 3u);
}

// The keypad's Call hands tel: + the number to the desktop's handler (a
// script registered in the test's XDG data folder) and empties the number;
// without a handler the number stays and a message box says why.
TEST_F(ScreensTest, KeypadCallHandsTheNumberToThePhoneProgramOrKeepsIt) {
  for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "BROWSER", "DISPLAY"}) env.unset(name);
  fsys::create_directories(env.path("system-data"));
  env.set("XDG_DATA_DIRS", env.path("system-data").string());
  env.set("XDG_CONFIG_DIRS", env.path("system-data").string());
  env.set("WAYLAND_DISPLAY", "teldora-test-no-display");  // xdg-open asks handlers only then
  const fsys::path out = env.path("args.txt");
  env.set("OUT", out.string());
  // 5 6 4, Call; then Call where it is with a number (kept), or where it
  // moves once the number is gone (emptied).
  const std::string typed = std::string(kStarted) +
                            "tap 220 300\nidle\ntap 120 240\nidle\ntap 200 240\nidle\ntap 40 240\nidle\n"
                            "tap 220 176\nidle\nwait 300\n";

  const Outcome without = run(typed + "tap 220 176\nidle\n");
  ASSERT_EQ(without.exit_code, 0) << without.err;
  EXPECT_NE(without.err.find("message box: Teldora: No phone program could take the call"), std::string::npos)
      << without.err;
  EXPECT_TRUE(in_order(without.log, {"MainForm: call 564 failed\n", "MainForm: call 564 failed\n"}))
      << "the number stays for another try";

  // '#' alone is no number: the message says so, not that a program lacks.
  const Outcome hash = run(std::string(kStarted) + "tap 220 300\nidle\ntap 40 304\nidle\ntap 220 176\nidle\n");
  ASSERT_EQ(hash.exit_code, 0) << hash.err;
  EXPECT_NE(hash.err.find("message box: Teldora: This is not a phone number"), std::string::npos) << hash.err;

  const fsys::path handler = env.path("dialer");
  std::ofstream(handler) << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done >> \"$OUT\"\n";
  fsys::permissions(handler, fsys::perms(0755));
  fsys::create_directories(env.path("data/applications"));
  std::ofstream(env.path("data/applications/teldora-test-dialer.desktop"))
      << "[Desktop Entry]\nType=Application\nName=Dialer\nExec=" << handler.string()
      << " %u\nMimeType=x-scheme-handler/tel;\n";
  // The first tap after the hand-over wakes the paused program (as coming
  // back to it does); the next one finds Call in its new place.
  const Outcome with = run(typed + "tap 60 176\nidle\ntap 168 176\nidle\n");
  ASSERT_EQ(with.exit_code, 0) << with.err;
  EXPECT_EQ(with.err.find("message box"), std::string::npos) << with.err;
  EXPECT_TRUE(in_order(with.log, {"MainForm: call 564 handed over\n", "MainForm: call: no number\n"}));
  EXPECT_EQ(with.log.find("MainForm: call 564 failed"), std::string::npos);
  std::string arrived;
  for (int i = 0; i < 500 && (arrived = slurp(out)).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(arrived, "[tel:564]") << "one call, exactly the typed number";
}

// GNOME Calls' time text of a moment seconds from now.
std::string calls_time(int64_t from_now) {
  const std::time_t at = std::time(nullptr) + from_now;
  std::tm utc{};
  gmtime_r(&at, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000000Z", &utc);
  return text;
}

CallLogEntry logged(const char16_t* number, int kind, int64_t from_now, int seconds = 30) {
  CallLogEntry e;
  EXPECT_TRUE(parse_iso8601_utc(calls_time(from_now), e.start));
  e.end = e.start + int64_t(seconds) * 10000000;
  e.kind = kind;
  e.has_number = true;
  e.number = number;
  return e;
}

// The texts of one id in a texts listing, in order.
std::vector<std::string> listed(const std::string& listing, const std::string& id) {
  std::vector<std::string> out;
  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(id + "\t", 0) == 0) out.push_back(line.substr(line.rfind('\t') + 1));
  return out;
}

// GNOME Calls logs a call while Teldora runs, minimised; the row is there
// as soon as Teldora is brought back (a later start's command line does),
// and the missed call lights the recents tab.
TEST_F(ScreensTest, ACallLoggedWhileRunningShowsAtTheNextActivation) {
  const fsys::path database = env.path("data/calls/records.db");
  fsys::create_directories(database.parent_path());
  ASSERT_TRUE(write_calls_database(from_utf8(database.string()), {logged(u"111", 2, -3600)}));
  // The menu's first row holds About, Help, Minimize and Exit.
  const std::string script = std::string(kStarted) + "cmdline recents\nidle\ntexts\ntap 210 20\nidle\n"
                             "tap 147 82\nwait 1500\ncmdline favorites\nidle\nshot back.png\n"
                             "tap 150 20\nidle\ntexts\n";
  testing::use_script(env, script);
  const fsys::path out = env.path("stdout.txt");
  const pid_t child = testing::start_program_io((program / "teldora").string(), {}, out.string(),
                                                env.path("stderr.txt").string());
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (slurp(out).find("\t111\n") == std::string::npos && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(database.string().c_str(), &db), SQLITE_OK);
  const std::string insert = "INSERT INTO calls (target, inbound, start, answered, end, protocol) VALUES "
                             "('222', 1, '" + calls_time(-60) + "', NULL, '" + calls_time(-50) + "', 'tel');";
  EXPECT_EQ(sqlite3_exec(db, insert.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  ASSERT_EQ(testing::wait_program(child), 0) << slurp(env.path("stderr.txt"));

  const std::string texts = slurp(out);
  const size_t second = texts.find("\t111\n") + 5;
  EXPECT_EQ(listed(texts.substr(0, second), "firstlast"), std::vector<std::string>{"111"});
  EXPECT_EQ(listed(texts.substr(second), "firstlast"), (std::vector<std::string>{"222", "111"})) << texts;
  Shot back;
  ASSERT_TRUE(testing::read_png(env.path("back.png").string(), back));
  EXPECT_EQ(back.at(kRecentsX, kTabY), kRecentsMissed);
}

// The recents page of the shipped skins, with rows, at every screen they
// support: every text of the page lies on the screen, the folded row says
// how many calls it holds.
TEST_F(ScreensTest, ShippedSkinsShowTheRecentsRowsAtEverySize) {
  for (const char* skin : {"default", "night"}) {
    fsys::copy_file(fsys::path(TELDORA_BIN_DIR) / "skins/bin" / (std::string(skin) + ".skin"),
                    program / "skins/bin" / (std::string(skin) + ".skin"), fsys::copy_options::overwrite_existing);
    fsys::copy(fsys::path(TELDORA_BIN_DIR) / "skins/bin" / skin, program / "skins/bin" / skin,
               fsys::copy_options::recursive | fsys::copy_options::overwrite_existing);
  }
  add_card("anna", "Anna", "Klein", "+49 170 5550001");
  const fsys::path database = env.path("data/calls/records.db");
  fsys::create_directories(database.parent_path());
  ASSERT_TRUE(write_calls_database(from_utf8(database.string()),
                                   {logged(u"+49 170 5550001", 1, -300, 3605), logged(u"+49 170 5550001", 0, -600),
                                    logged(u"+49 170 5550001", 0, -1200), logged(u"+49 170 5550001", 0, -1800),
                                    logged(u"+1 555 0100", 2, -86400 * 3, 75)}));
  struct Size {
    const char* name;
    int w, h;
  };
  for (const char* skin : {"default", "night"}) {
    for (const Size& size : {Size{"240x320@96", 240, 320}, Size{"320x240@96", 320, 240},
                             Size{"480x800@192", 480, 800}, Size{"720x1440@288", 720, 1440}}) {
      SCOPED_TRACE(std::string(skin) + " " + size.name);
      std::ofstream(env.path("config/teldora/registry.reg"))
          << "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Quarn\\Teldora]\n"
          << "\"Skin\"=\"" << skin << "\"\n";
      env.set("TELDORA_SCREEN", size.name);
      const std::string shot = std::string("recents-") + skin + "-" + size.name + ".png";
      testing::use_script(env, std::string(kStarted) + "cmdline recents\nidle\ntexts\nshot " + shot + "\n");
      const fsys::path out = env.path("stdout.txt");
      ASSERT_EQ(testing::run_program_io((program / "teldora").string(), {}, out.string(),
                                        env.path("stderr.txt").string()),
                0)
          << slurp(env.path("stderr.txt"));
      const std::string texts = slurp(out);
      EXPECT_EQ(listed(texts, "firstlast"), (std::vector<std::string>{"Anna Klein", "Anna Klein", "+1 555 0100"}))
          << texts;
      EXPECT_EQ(listed(texts, "count"), std::vector<std::string>{" (3)"});
      EXPECT_EQ(listed(texts, "duration"), (std::vector<std::string>{"1:00:05", "00:30", "01:15"}));
      std::istringstream lines(texts);
      for (std::string line; std::getline(lines, line);) {
        std::istringstream rect(line.substr(line.find('\t') + 1));
        int x = 0, y = 0, w = 0, h = 0;
        rect >> x >> y >> w >> h;
        EXPECT_TRUE(x >= 0 && y >= 0 && x + w <= size.w && y + h <= size.h) << line;
      }
      EXPECT_TRUE(fsys::exists(env.path(shot)));
    }
  }
}

TEST_F(ScreensTest, MainSkinWithoutTheMainFormStopsWithItsName) {
  use_main_skin("blank.skin");
  const Outcome r = run("wait 3000\nquit\n");
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_NE(r.err.find("teldora: The skin "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("node not found in skin: Main"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("message box: Teldora: "), std::string::npos) << r.err;
  EXPECT_EQ(r.log.find(" start: run: 3"), std::string::npos);
}

}  // namespace
}  // namespace teldora
