#pragma once
// The program's entry: the start-up sequence from the first log line to the
// message loop, and the shutdown after it.

#include <functional>
#include <memory>
#include <string>

namespace teldora {

class LoadedSkin;

inline constexpr char16_t kApplicationName[] = u"Teldora";

// Exit codes of a start that found Teldora already running (besides 0, an
// ordinary start that handed its command line over):
//   kExitHandedOver: a scripted run handed its command line over instead of
//     running its script;
//   kExitHandOverFailed: the running instance did not take the command line.
inline constexpr int kExitHandedOver = 5;
inline constexpr int kExitHandOverFailed = 6;

// What the program shows from the splash on: made once the language and the
// splash skin are loaded (it puts itself on the screen), kept through the
// message loop and destroyed right after it, before the skins.
class StartupScreens {
 public:
  virtual ~StartupScreens() = default;
  // The program's exit code when the screens could not be made (a main skin
  // that lacks a node they need), else 0. It wins over a script's.
  virtual int exit_code() const { return 0; }
};

// Makes the screens from the splash skin, the main skin object (holding the
// language; the main skin is loaded into it later) and the command line;
// null when there is nothing to show.
using StartupFactory = std::function<std::unique_ptr<StartupScreens>(
    LoadedSkin& splash_skin, LoadedSkin& main_skin, const std::u16string& command_line)>;

// Runs Teldora with the command line; returns the process's exit code.
int teldora_main(const std::u16string& command_line, const StartupFactory& make_screens);

}  // namespace teldora
