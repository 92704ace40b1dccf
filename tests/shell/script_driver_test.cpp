// Reading scripts: every command's arguments, and the line of the first
// malformed one.

#include "shell/script_driver.h"

#include <gtest/gtest.h>

namespace teldora {
namespace {

using Op = ScriptDriver::Op;

// Runs ScriptDriver::parse on script text and checks its two results: the command list of a good
// script and the error text of a bad one. A command carries its op, source line, two numbers, a
// key code and a text, and the fields it has no use for are expected to be zero or empty. Both
// tests walk a table, with a trace that tells which row failed.
TEST(ScriptParse, ReadsEveryCommand) {
  const std::string source =
      "# a comment\n"
      "wait 250\n"
      "\n"
      "idle\n"
      "tap 10 20\n"
      "down -3 4\n"
      "move 5 6\n"
      "up 7 8\n"
      "key Down\n"
      "keydown SOFT_LEFT\n"
      "keyup 5\n"
      "key Esc\n"
      "type Zoë and  two blanks \n"
      "cmdline open:+4930 1234\n"
      "cmdline\n"
      "resize 320 240\r\n"
      "answer /tmp/photo.jpg\n"
      "shot out/first.png\n"
      "   dump\n"
      "texts\n"
      "quit";
  std::string error;
  auto commands = ScriptDriver::parse("s.txt", source, error);
  ASSERT_TRUE(commands) << error;
  const struct {
    Op op;
    int line, a, b;
    // Names resolve to key codes: Down to 40, Esc to 27, and a digit to its character code.
    uint32_t vk;
    const char* text;
  } want[] = {
      {Op::Wait, 2, 250, 0, 0, ""},          {Op::Idle, 4, 0, 0, 0, ""},
      {Op::Tap, 5, 10, 20, 0, ""},           {Op::Down, 6, -3, 4, 0, ""},
      {Op::Move, 7, 5, 6, 0, ""},            {Op::Up, 8, 7, 8, 0, ""},
      {Op::Key, 9, 0, 0, 40, ""},            {Op::KeyDown, 10, 0, 0, 112, ""},
      {Op::KeyUp, 11, 0, 0, '5', ""},        {Op::Key, 12, 0, 0, 27, ""},
      {Op::Type, 13, 0, 0, 0, "Zoë and  two blanks "},
      {Op::CommandLine, 14, 0, 0, 0, "open:+4930 1234"},
      {Op::CommandLine, 15, 0, 0, 0, ""},    {Op::Resize, 16, 320, 240, 0, ""},
      {Op::Answer, 17, 0, 0, 0, "/tmp/photo.jpg"},
      {Op::Shot, 18, 0, 0, 0, "out/first.png"},
      {Op::Dump, 19, 0, 0, 0, ""},           {Op::Texts, 20, 0, 0, 0, ""},
      {Op::Quit, 21, 0, 0, 0, ""},
  };
  // Stops the test on a mismatch, because the loop indexes commands by the length of want.
  ASSERT_EQ(commands->size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    const auto& c = (*commands)[i];
    EXPECT_EQ(c.op, want[i].op);
    EXPECT_EQ(c.line, want[i].line);
    EXPECT_EQ(c.a, want[i].a);
    EXPECT_EQ(c.b, want[i].b);
    EXPECT_EQ(c.vk, want[i].vk);
    EXPECT_EQ(c.text, want[i].text);
  }
}

TEST(ScriptParse, ReportsTheFirstMalformedLine) {
  // Key names are case-sensitive: "down" is refused here, while "Down" parses in the test above.
  const struct {
    const char* source;
    const char* error;
  } cases[] = {
      {"wait 10\njump 3\n", "s.txt:2: unknown command \"jump\""},
      {"wait\n", "s.txt:1: wait needs one number of milliseconds"},
      {"wait 1.5\n", "s.txt:1: wait needs one number of milliseconds"},
      {"wait -1\n", "s.txt:1: wait needs one number of milliseconds"},
      {"\n\ntap 1\n", "s.txt:3: tap needs two coordinates X Y"},
      {"tap 1 2 3\n", "s.txt:1: tap needs two coordinates X Y"},
      {"down x 2\n", "s.txt:1: down needs two coordinates X Y"},
      {"move 1 99999\n", "s.txt:1: move needs two coordinates X Y"},
      {"key Foo\n", "s.txt:1: unknown key name \"Foo\""},
      {"key down\n", "s.txt:1: unknown key name \"down\""},
      {"keydown SLIDE\n", "s.txt:1: no key produces \"SLIDE\""},
      {"keyup\n", "s.txt:1: keyup needs one key name"},
      {"type\n", "s.txt:1: type needs a text"},
      {"resize 0 240\n", "s.txt:1: resize needs a width and a height from 16 to 8192"},
      {"shot a.bmp\n", "s.txt:1: shot writes a .png file"},
      {"shot\n", "s.txt:1: shot needs one file name"},
      {"idle 5\n", "s.txt:1: idle takes no arguments"},
      {"quit now\n", "s.txt:1: quit takes no arguments"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    // Fresh for each case, so a message cannot carry over from the previous one.
    std::string error;
    EXPECT_FALSE(ScriptDriver::parse("s.txt", c.source, error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace teldora
