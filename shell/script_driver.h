#pragma once
// Runs a script of input commands between frames, for end-to-end tests and
// screenshots (TELDORA_SCRIPT). One command a line, '#' starts a comment:
//
//   wait MS            run the message loop for MS milliseconds
//   idle               run until nothing is due (at most 10 s, else exit 4)
//   tap X Y            pen down and up at (X, Y), 50 ms apart
//   down X Y | move X Y | up X Y
//   key NAME           key down then up; NAME from the key-name table
//   keydown NAME | keyup NAME
//   type TEXT          the characters of TEXT, one char message each (into
//                      the text field while one shows, like typed ones)
//   cmdline TEXT       TEXT arrives as the command line of a later start
//   resize W H         the screen changes size
//   answer PATH        the next file dialog returns PATH ("cancel" or
//                      nothing: the dialog is cancelled)
//   shot FILE.png      the frame shown last, as a PNG
//   dump               the top screen's element dump, to standard output
//   texts              the texts the screen shows, one a line, to standard
//                      output (shell/script_driver_texts.h)
//   quit               the quit message
//
// A script is parsed whole before it runs; a malformed line is reported as
// FILE:LINE: message and the program ends with exit code 2.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/window_message.h"

namespace teldora {

class Element;
class MainWindow;

// Part of idle's test of the top screen: false while a shown list, anywhere
// in the tree (inside list items too), holds an item that changed since it
// was last drawn. Items are not children of their list and are drawn from
// their own dirty state, which the screen's root learns of only at the
// list's next tick.
bool list_items_drawn(const Element& screen);

class ScriptDriver {
 public:
  enum class Op { Wait, Idle, Tap, Down, Move, Up, Key, KeyDown, KeyUp, Type, CommandLine, Resize,
                  Answer, Shot, Dump, Texts, Quit };
  struct Command {
    Op op = Op::Quit;
    int line = 0;
    int a = 0;
    int b = 0;
    uint32_t vk = 0;
    std::string text;  // UTF-8 as written
  };

  static constexpr int kExitMalformed = 2;
  static constexpr int kExitIdleTimeout = 4;
  static constexpr uint32_t kIdleLimitMs = 10000;
  static constexpr uint32_t kTapGapMs = 50;

  // Parses a script; on failure error holds "FILE:LINE: message".
  static std::optional<std::vector<Command>> parse(const std::string& name,
                                                   const std::string& source, std::string& error);

  ScriptDriver(MainWindow& window, std::vector<Command> commands);

  // Runs the commands that are due; called by the message loop between frames.
  void step();
  bool finished() const { return m_finished; }
  int exit_code() const { return m_exit_code; }

  // The answer for the next file dialog, taken once.
  std::optional<std::u16string> take_answer();

 private:
  bool run(const Command& c);  // false: wait before the next command
  void finish(int exit_code);
  void post(Message message);

  MainWindow& m_main_window;
  std::vector<Command> m_commands;
  size_t m_next = 0;
  bool m_waiting = false;
  uint32_t m_until = 0;
  int m_tap_stage = 0;
  bool m_finished = false;
  int m_exit_code = 0;
  std::optional<std::u16string> m_answer;
};

}  // namespace teldora
