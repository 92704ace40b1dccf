#include "shell/entry.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "foundation/file.h"
#include "foundation/log.h"
#include "gfx/properties.h"
#include "platform/clock.h"
#include "platform/host.h"
#include "platform/utf.h"
#include "platform/window.h"
#include "shell/application.h"
#include "shell/language.h"
#include "shell/language_text.h"
#include "shell/script_driver.h"
#include "shell/single_instance.h"
#include "skin/node_exceptions.h"
#include "ui/form.h"

namespace teldora {

namespace {

void log_timed(std::u16string_view text) { log() << tick_count() << text; }

constexpr char16_t kNoLanguages[] =
    u"No languages, please reinstall\n"
    u"\u041d\u0435 \u043d\u0430\u0439\u0434\u0435\u043d\u044b \u044f\u0437\u044b\u043a\u043e\u0432"
    u"\u044b\u0435 \u0444\u0430\u0439\u043b\u044b, \u043d\u0443\u0436\u043d\u0430 "
    u"\u043f\u0435\u0440\u0435\u0443\u0441\u0442\u0430\u043d\u043e\u0432\u043a\u0430\n";

// Until the splash screen and the main form exist, the splash skin's
// "Splash" node is the program's screen.
class SplashPicture : public Form {
 public:
  explicit SplashPicture(const Properties& skin) { build(skin, u"Splash"); }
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

// The splash and the message loop (the splash skin is loaded).
int run_splash(Application& app, Properties& splash_skin, Script& script, bool scripted) {
  std::unique_ptr<SplashPicture> splash;
  try {
    splash = std::make_unique<SplashPicture>(splash_skin);
  } catch (const NodeException& e) {
    // A splash skin without its node shows nothing of its own; the program
    // still runs with the application's background until closed.
    log() << u"Splash: " << from_utf8(e.what()) << u"\n";
  }
  if (splash) app.push(splash.get(), true, true);
  log_timed(u" start: 6\n");
  std::unique_ptr<ScriptDriver> driver;
  if (scripted) {
    driver = std::make_unique<ScriptDriver>(app.game(), std::move(script.commands));
    app.game().set_script(driver.get());
  }
  int exit_code = app.game().message_loop();
  if (driver) exit_code = driver->exit_code();
  app.game().set_script(nullptr);
  if (splash) app.pop(splash.get(), false);
  return exit_code;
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

  int exit_code = 0;
  {
    Application app(kApplicationName, std::move(window));
    app.set_key_capture(false);
    app.set_windowed(false);
    app.set_fullscreen(app.game().device_screen().orientation);
    log_timed(u" start: 3\n");

    Properties main_skin;
    if (!load_language(main_skin.language(), kApplicationName)) {
      app.game().window().message_box(kApplicationName, kNoLanguages);
    } else {
      log_timed(u" start: 5\n");
      {
        Properties splash_skin;
        if (!splash_skin.load_skin(u"%app_path%/skins/bin/splash.skin", app.client_area())) {
          app.game().window().message_box(kApplicationName, text(u"NoSkins"));
        } else {
          exit_code = run_splash(app, splash_skin, script, scripted);
        }
      }
      release_language_table(&main_skin.language());
    }
  }
  return exit_code;
}

}  // namespace teldora
