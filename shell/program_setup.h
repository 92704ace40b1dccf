#pragma once
// What the programs built on the shell (teldora, teldora-gallery) share:
// reading the script named by TELDORA_SCRIPT, and making the window (the
// headless one for scripts unless TELDORA_VIDEO=sdl, else the SDL window).

#include <memory>
#include <string>
#include <vector>

#include "shell/script_driver.h"

namespace teldora {

class MainWindow;
class Window;

struct Script {
  bool wanted = false;  // TELDORA_SCRIPT is set
  std::string path;
  std::vector<ScriptDriver::Command> commands;
};

// Reads TELDORA_SCRIPT when set. False (after reporting on standard error)
// when the script cannot be read or is malformed.
bool load_script(Script& script);

// The window for the program, or null with the reason printed and the way
// to run headless named.
std::unique_ptr<Window> make_program_window(bool scripted, const char* program);

// Runs the window's message loop until the quit message, with the script's
// commands between frames when there is a script; returns the exit code
// (the script's when there is one).
int run_message_loop(MainWindow& window, Script& script);

}  // namespace teldora
