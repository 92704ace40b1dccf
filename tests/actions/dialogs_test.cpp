// The desktop's chooser when no portal answers: zenity, else kdialog, each
// played by a script on PATH that writes the arguments it got and answers as
// told. What each is asked, and which answer ends the search.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/file_chooser.h"
#include "platform/utf.h"
#include "tests/actions/actions_fixture.h"

namespace teldora::test {
namespace {

namespace stdfs = std::filesystem;

class DialogsTest : public ::testing::Test {
 public:
  void SetUp() override {
    env.set("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    env.set("PATH", env.path("bin").string());
    env.set("DISPLAY", ":99");
    env.unset("WAYLAND_DISPLAY");
    stdfs::create_directories(env.path("bin"));
  }
  // A dialog that writes its arguments to NAME.args, prints answer and
  // ends with code.
  void install(const std::string& name, const std::string& answer, int code) {
    const stdfs::path program = env.path("bin/" + name);
    write_bytes(program, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > '" +
                             env.path(name + ".args").string() + "'\nprintf '%s' '" + answer + "'\nexit " +
                             std::to_string(code) + "\n");
    stdfs::permissions(program, stdfs::perms(0755));
  }
  std::string args_of(const std::string& name) {
    const stdfs::path file = env.path(name + ".args");
    return stdfs::exists(file) ? slurp(file) : "(not run)";
  }

  testing::TempEnv env;
};

OpenFileRequest request() {
  OpenFileRequest r;
  r.title = u"-Choose a photo";
  r.filters = {{u"Pictures | photos", {"image/png"}, {"*.png", "*.jpg"}}, {u"All files", {}, {"*"}}};
  return r;
}

TEST_F(DialogsTest, ZenityThenKdialogAnswerWhenThereIsNoPortal) {
  struct Case {
    const char* name;
    int zenity_code;    // -1: not installed
    int kdialog_code;   // -1: not installed
    bool display;
    FileChoice::Result result;
    std::string dialog;
    std::string path;
  };
  const Case cases[] = {
      {"zenity chooses", 0, 0, true, FileChoice::Result::chosen, "zenity", "/home/anna/a b.png"},
      {"zenity is cancelled", 1, 0, true, FileChoice::Result::cancelled, "zenity", ""},
      {"zenity fails, kdialog chooses", 255, 0, true, FileChoice::Result::chosen, "kdialog", "/home/anna/a b.png"},
      {"only kdialog, cancelled", -1, 1, true, FileChoice::Result::cancelled, "kdialog", ""},
      {"no display", 0, 0, false, FileChoice::Result::unavailable, "", ""},
      {"no dialog installed", -1, -1, true, FileChoice::Result::unavailable, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ignored;
    for (const char* name : {"bin/zenity", "bin/kdialog", "zenity.args", "kdialog.args"})
      stdfs::remove(env.path(name), ignored);
    if (c.zenity_code >= 0) install("zenity", "/home/anna/a b.png\n", c.zenity_code);
    if (c.kdialog_code >= 0) install("kdialog", "/home/anna/a b.png\n", c.kdialog_code);
    if (c.display) {
      env.set("DISPLAY", ":99");
    } else {
      env.unset("DISPLAY");
    }
    const FileChoice choice = make_desktop_file_chooser()->open_file(request());
    EXPECT_EQ(int(choice.result), int(c.result));
    EXPECT_EQ(to_utf8(choice.path), c.path);
    EXPECT_EQ(choice.dialog, c.dialog);
    if (!c.display) {
      EXPECT_EQ(args_of("zenity"), "(not run)");
    }
    if (c.zenity_code == 255) {
      // What each was asked: every value inside its option's own word, so
      // a title that begins with '-' is no option; no '|' in zenity's
      // filter names, which it splits there.
      EXPECT_EQ(args_of("zenity"),
                "[--file-selection][--title=-Choose a photo][--file-filter=Pictures / photos | *.png *.jpg]"
                "[--file-filter=All files | *]");
      EXPECT_EQ(args_of("kdialog"), "[--title][ -Choose a photo][--getopenfilename][:teldora-photo]"
                                    "[Pictures | photos (*.png *.jpg)\nAll files (*)]");
    }
  }
}

}  // namespace
}  // namespace teldora::test
