// The four hand-offs with the recording launcher: what is handed to which
// scheme's handler, when nothing is, and when the application pauses.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "actions/actions.h"
#include "foundation/registry.h"
#include "platform/utf.h"
#include "tests/actions/actions_fixture.h"

namespace teldora::test {
namespace {

using Action = bool (*)(const std::u16string&);

struct Case {
  const char* name;
  Action action;
  std::u16string value;
  std::u16string missing_handler;  // a scheme the desktop has no handler for
  bool xdg_open_starts = true;
  std::u16string opened;  // empty: nothing may be handed over
};

TEST_F(ActionsTest, HandOffsOpenOneAddressAndPauseOnlyWhenItWasTaken) {
  const Case cases[] = {
      {"call", actions::make_call, u"+49 30 1234567", {}, true, u"tel:+49%2030%201234567"},
      {"call without a number", actions::make_call, u"", {}, true, {}},
      {"call without a phone program", actions::make_call, u"+49 30 1234567", u"tel", true, {}},
      {"call that xdg-open cannot start", actions::make_call, u"5551234", {}, false, {}},
      {"call of two numbers", actions::make_call, u"5551234,5554321", {}, true, {}},
      {"text message", actions::send_sms, u"0171 2345678", {}, true, u"sms:0171%202345678"},
      {"text message without a messaging program", actions::send_sms, u"0171 2345678", u"sms", true, {}},
      {"mail", actions::send_email, u"anna@example.org", {}, true, u"mailto:anna@example.org"},
      {"mail without a mail program", actions::send_email, u"anna@example.org", u"mailto", true, {}},
      {"mail with a hidden Bcc", actions::send_email, u"a@b.example?attach=/etc/passwd&bcc=eve@evil.example",
       {}, true, {}},
      {"web page", actions::open_link, u"example.org/a b", {}, true, u"http://example.org/a%20b"},
      {"secure web page", actions::open_link, u"https://example.org", {}, true, u"https://example.org"},
      {"file address", actions::open_link, u"file:///etc/passwd", {}, true, {}},
      {"web page like an option", actions::open_link, u"--help", {}, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart_application();
    recorder->calls.clear();
    recorder->without_handler.clear();
    if (!c.missing_handler.empty()) recorder->without_handler.insert(c.missing_handler);
    recorder->result = c.xdg_open_starts;
    const bool handed = c.action(c.value);
    EXPECT_EQ(handed, !c.opened.empty());
    EXPECT_EQ(paused(), handed) << "the application pauses exactly when a program took over";
    if (c.opened.empty()) {
      // Nothing reached the desktop, or xdg-open was tried and failed.
      if (c.xdg_open_starts) {
        EXPECT_TRUE(recorder->calls.empty());
      }
      continue;
    }
    ASSERT_EQ(recorder->calls.size(), 1u);
    EXPECT_TRUE(recorder->calls[0].is_open);
    EXPECT_EQ(to_utf8(recorder->calls[0].target), to_utf8(c.opened));
  }
}

TEST_F(ActionsTest, TextMessagesGoToTheChatProgramWhenItIsInstalled) {
  const std::u16string key = u"HKEY_LOCAL_MACHINE\\Software\\Apps\\Quarn Parley";
  const std::filesystem::path dir = env.path("Quarn Parley");
  ASSERT_TRUE(reg_write_string(key, u"InstallDir", from_utf8(dir.string())));

  // Registered, but the program is not there: the messaging program's way.
  EXPECT_TRUE(actions::send_sms(u"+49 30 1234567"));
  ASSERT_EQ(recorder->calls.size(), 1u);
  EXPECT_EQ(to_utf8(recorder->calls[0].target), "sms:+49%2030%201234567");

  write_bytes(dir / "Parley", "#!/bin/sh\n");
  std::filesystem::permissions(dir / "Parley", std::filesystem::perms(0755));
  restart_application();
  recorder->calls.clear();
  EXPECT_TRUE(actions::send_sms(u"  +49 30 1234567 "));
  ASSERT_EQ(recorder->calls.size(), 1u);
  EXPECT_FALSE(recorder->calls[0].is_open);
  EXPECT_EQ(to_utf8(recorder->calls[0].target), (dir / "Parley").string());
  // The number as written, blanks and all, in one argument.
  EXPECT_EQ(recorder->calls[0].args, std::vector<std::u16string>{u"open:+49 30 1234567"});
  EXPECT_FALSE(paused()) << "the chat program is not a reason to stop drawing";

  // What is not one number reaches no program.
  recorder->calls.clear();
  EXPECT_FALSE(actions::send_sms(u"+4930 -x --help"));
  EXPECT_FALSE(actions::send_sms(u"5551234\nopen:5554321"));
  EXPECT_TRUE(recorder->calls.empty());
}

}  // namespace
}  // namespace teldora::test
