/*
 * Prepares a program's script and window from environment variables and runs the two together.
 * load_script fills a Script, make_program_window picks the window by whether the run is scripted,
 * and run_message_loop drives both until quit. The commands move from the Script into the driver
 * there, so one loaded Script serves one run.
 */
#include "shell/program_setup.h"

#include <cstdio>

#include "foundation/file.h"
#include "platform/host.h"
#include "platform/utf.h"
#include "platform/window.h"
#include "shell/main_window.h"

namespace teldora {

bool load_script(Script& script) {
  const std::u16string path = host::env("TELDORA_SCRIPT");
  script.wanted = !path.empty();
  if (!script.wanted) return true;
  script.path = to_utf8(path);
  File file(path, File::Read);
  if (!file.is_open()) {
    std::fprintf(stderr, "%s: cannot read the script\n", script.path.c_str());
    return false;
  }
  std::string source(file.size(), '\0');
  // An empty file skips the read and parses to no commands, so its run ends with code 0.
  if (!source.empty() && file.read(source.data(), uint32_t(source.size())) != source.size()) {
    std::fprintf(stderr, "%s: cannot read the script\n", script.path.c_str());
    return false;
  }
  std::string error;
  auto commands = ScriptDriver::parse(script.path, source, error);
  if (!commands) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  script.commands = std::move(*commands);
  return true;
}

std::unique_ptr<Window> make_program_window(bool scripted, const char* program) {
  const std::u16string video = host::env("TELDORA_VIDEO");
  if (scripted && video != u"sdl")
    return make_headless_window(screen_from_environment(ScreenMetrics{240, 320, 96}));
  // Declared outside the if because wanted still points to it during the make_sdl_window call.
  ScreenMetrics emulated{};
  ScreenMetrics* wanted = nullptr;
  if (!host::env("TELDORA_SCREEN").empty()) {
    emulated = screen_from_environment(ScreenMetrics{480, 800, 96});
    wanted = &emulated;
  }
  std::string error;
  std::unique_ptr<Window> window = make_sdl_window(wanted, error);
  if (!window) {
    std::fprintf(stderr,
                 "%s: no display to open a window on (%s).\n"
                 "To run without a display, give it a script of input commands:\n"
                 "  TELDORA_SCRIPT=script.txt %s\n",
                 program, error.c_str(), program);
  }
  return window;
}

int run_message_loop(MainWindow& window, Script& script) {
  std::unique_ptr<ScriptDriver> driver;
  if (script.wanted) {
    driver = std::make_unique<ScriptDriver>(window, std::move(script.commands));
    window.set_script(driver.get());
  }
  int exit_code = window.message_loop();
  // The driver's code wins even when something other than the script ended the loop.
  if (driver) exit_code = driver->exit_code();
  // The window keeps a bare pointer and the driver dies on return, so it is detached first.
  window.set_script(nullptr);
  return exit_code;
}

}  // namespace teldora
