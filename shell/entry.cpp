#include "shell/entry.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/file.h"
#include "foundation/log.h"
#include "gfx/fill_op.h"
#include "gfx/rect_ops.h"
#include "platform/clock.h"
#include "platform/host.h"
#include "platform/utf.h"
#include "platform/window.h"
#include "shell/game_base.h"
#include "shell/script_driver.h"
#include "shell/single_instance.h"

namespace teldora {

namespace {

void log_timed(std::u16string_view text) { log() << tick_count() << text; }

// Until screens exist the application shows its black background.
class BlankHost : public GameHost {
 public:
  void tick(double) override {}
  bool needs_redraw(bool) override { return m_dirty; }
  void draw(RenderSurface& target) override {
    apply_rect(target, Point{0, 0}, target.size(), FillOp::with_pixel(0));
    m_dirty = false;
  }
  void on_resolution_changed() override { m_dirty = true; }
  void on_command_line(const std::u16string&) override {
    if (GameBase* game = GameBase::instance()) game->window().bring_to_front();
  }

 private:
  bool m_dirty = true;
};

struct Script {
  std::string path;
  std::vector<ScriptDriver::Command> commands;
};

// Reads TELDORA_SCRIPT when set. Returns false (after reporting) when the
// script cannot be read or is malformed.
bool load_script(Script& script, bool& wanted) {
  const std::u16string path = host::env("TELDORA_SCRIPT");
  wanted = !path.empty();
  if (!wanted) return true;
  script.path = to_utf8(path);
  File file(path, File::Read);
  if (!file.is_open()) {
    std::fprintf(stderr, "%s: cannot read the script\n", script.path.c_str());
    return false;
  }
  std::string source(file.size(), '\0');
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

std::unique_ptr<Window> make_window(bool scripted, std::string& error) {
  const std::u16string video = host::env("TELDORA_VIDEO");
  if (scripted && video != u"sdl")
    return make_headless_window(screen_from_environment(ScreenMetrics{240, 320, 96}));
  ScreenMetrics emulated{};
  ScreenMetrics* wanted = nullptr;
  if (!host::env("TELDORA_SCREEN").empty()) {
    emulated = screen_from_environment(ScreenMetrics{480, 800, 96});
    wanted = &emulated;
  }
  return make_sdl_window(wanted, error);
}

}  // namespace

int teldora_main(const std::u16string& command_line) {
  log_timed(u" start: 1\n");
  const std::u16string cmd_line = command_line;

  Script script;
  bool scripted = false;
  if (!load_script(script, scripted)) return ScriptDriver::kExitMalformed;

  if (show_running_instance_open_bracket(cmd_line, kApplicationName)) return 0;
  log_timed(u" start: 2\n");

  std::string error;
  std::unique_ptr<Window> window = make_window(scripted, error);
  if (!window) {
    std::fprintf(stderr,
                 "teldora: no display to open a window on (%s).\n"
                 "To run without a display, give it a script of input commands:\n"
                 "  TELDORA_SCRIPT=script.txt teldora\n",
                 error.c_str());
    release_single_instance();
    return 1;
  }

  BlankHost blank;
  int exit_code = 0;
  {
    GameBase game(std::move(window), kApplicationName);
    game.set_host(&blank);
    game.set_key_capture(false);
    game.set_windowed(false);
    game.set_fullscreen(game.device_screen().orientation);
    std::unique_ptr<ScriptDriver> driver;
    if (scripted) {
      driver = std::make_unique<ScriptDriver>(game, std::move(script.commands));
      game.set_script(driver.get());
    }
    exit_code = game.message_loop();
    if (driver) exit_code = driver->exit_code();
  }
  return exit_code;
}

}  // namespace teldora
