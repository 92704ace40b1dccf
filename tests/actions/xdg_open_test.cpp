// The hand-offs through the real xdg-open and xdg-mime, with a handler of
// tel: and mailto: addresses registered in a scratch XDG data folder: a
// script that writes the arguments it gets. What arrives must be exactly
// the one escaped address, whatever the value held.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "actions/actions.h"
#include "platform/launcher.h"
#include "tests/actions/actions_fixture.h"

namespace teldora::test {
namespace {

namespace stdfs = std::filesystem;

class XdgOpenTest : public ActionsTest {
 public:
  void SetUp() override {
    ActionsTest::SetUp();
    // Only the scratch folders count: no desktop of the machine's, no
    // handler installed system-wide, no browser to fall back on.
    for (const char* name : {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                             "KDE_SESSION_VERSION", "GNOME_DESKTOP_SESSION_ID", "BROWSER", "DISPLAY"})
      env.unset(name);
    stdfs::create_directories(env.path("system-data"));
    stdfs::create_directories(env.path("system-config"));
    env.set("XDG_DATA_DIRS", env.path("system-data").string());
    env.set("XDG_CONFIG_DIRS", env.path("system-config").string());
    // xdg-open asks for a scheme's handler only where a display is.
    env.set("WAYLAND_DISPLAY", "teldora-test-no-display");
    out = env.path("args.txt");
    env.set("OUT", out.string());
    const stdfs::path handler = env.path("handler");
    write_bytes(handler,
                "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$OUT.part\"\n"
                "printf . >> \"$OUT.part\"; mv \"$OUT.part\" \"$OUT\"\n");
    stdfs::permissions(handler, stdfs::perms(0755));
    write_bytes(env.path("data/applications/teldora-test-handler.desktop"),
                "[Desktop Entry]\nType=Application\nName=Test handler\nExec=" + handler.string() +
                    " %u\nMimeType=x-scheme-handler/tel;x-scheme-handler/mailto;\n");
    set_launcher(make_posix_launcher());
  }

  // What the handler got; "(nothing)" when it did not run within 10 s.
  std::string arrived() {
    for (int i = 0; i < 1000; ++i) {
      if (stdfs::exists(out)) {
        const std::string text = slurp(out);
        stdfs::remove(out);
        return text;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "(nothing)";
  }

  stdfs::path out;
};

TEST_F(XdgOpenTest, TheHandlerGetsExactlyTheEscapedAddress) {
  if (system("command -v xdg-open >/dev/null && command -v xdg-mime >/dev/null") != 0)
    GTEST_SKIP() << "xdg-utils is not installed";
  EXPECT_TRUE(launcher().has_handler(u"tel"));
  EXPECT_FALSE(launcher().has_handler(u"sms"));
  EXPECT_FALSE(launcher().has_handler(u"tel;true"));

  struct Case {
    const char* name;
    bool (*action)(const std::u16string&);
    std::u16string value;
    std::string arrives;
  };
  const Case cases[] = {
      {"a number with blanks", actions::make_call, u"+49 30 1234567", "[tel:+49%2030%201234567]."},
      {"a number that begins with a dash", actions::make_call, u"-555 1234 ", "[tel:-555%201234]."},
      {"an address with a quote", actions::send_email, u"o'neil@example.org", "[mailto:o'neil@example.org]."},
      {"an address in another script", actions::send_email, u"j\u00fcrgen@beispiel.de",
       "[mailto:j%C3%BCrgen@beispiel.de]."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart_application();
    EXPECT_TRUE(c.action(c.value));
    EXPECT_EQ(arrived(), c.arrives);
    EXPECT_TRUE(paused());
  }

  // No handler of sms: addresses: nothing is started, nothing pauses.
  restart_application();
  EXPECT_FALSE(actions::send_sms(u"+49 30 1234567"));
  EXPECT_FALSE(paused());
}

}  // namespace
}  // namespace teldora::test
