/*
 * Runs the program from its start-up checks to its exit code. The script is read first, because it
 * decides what a hand-over to a running instance returns; a window is made only when nothing was
 * handed over. The language table held by the main skin is filled before the splash skin loads, so
 * later messages can use its text. With both in place the screens are built and the message loop
 * runs.
 */
#include "shell/entry.h"

#include <cstdio>
#include <memory>
#include <string>

#include "foundation/log.h"
#include "gfx/font_engine.h"
#include "gfx/loaded_skin.h"
#include "platform/clock.h"
#include "platform/utf.h"
#include "platform/window.h"
#include "shell/application.h"
#include "shell/language.h"
#include "shell/language_text.h"
#include "shell/program_setup.h"
#include "shell/script_driver.h"
#include "shell/single_instance.h"

namespace teldora {

namespace {

void log_timed(std::u16string_view text) { log() << tick_count() << text; }

// Built into the program because it is shown when no language file could be loaded, so text() has
// no table to read.
constexpr char16_t kNoLanguages[] =
    u"No languages, please reinstall\n"
    u"\u041d\u0435 \u043d\u0430\u0439\u0434\u0435\u043d\u044b \u044f\u0437\u044b\u043a\u043e\u0432"
    u"\u044b\u0435 \u0444\u0430\u0439\u043b\u044b, \u043d\u0443\u0436\u043d\u0430 "
    u"\u043f\u0435\u0440\u0435\u0443\u0441\u0442\u0430\u043d\u043e\u0432\u043a\u0430\n";

// The screens and the message loop (the splash skin is loaded).
int run_screens(Application& app, LoadedSkin& splash_skin, LoadedSkin& main_skin,
                const std::u16string& command_line, const StartupFactory& make_screens,
                Script& script) {
  std::unique_ptr<StartupScreens> screens;
  if (make_screens) screens = make_screens(splash_skin, main_skin, command_line);
  log_timed(u" start: 6\n");
  int exit_code = run_message_loop(app.main_window(), script);
  // A non-zero code from the screens replaces the loop's: 3 from the loop and 1 from the screens
  // give 1, while 3 and 0 give 3.
  if (screens && screens->exit_code() != 0) exit_code = screens->exit_code();
  // Before the skins it was built from go.
  screens.reset();
  return exit_code;
}

}  // namespace

int teldora_main(const std::u16string& command_line, const StartupFactory& make_screens) {
  log_timed(u" start: 1\n");
  const std::u16string cmd_line = command_line;

  Script script;
  if (!load_script(script)) return ScriptDriver::kExitMalformed;

  const HandOverResult handed = hand_off_to_running_instance(cmd_line, kApplicationName);
  if (handed.status == HandOverStatus::Delivered) {
    // A script that did not run must not pass for one that did.
    if (!script.wanted) return 0;
    std::fprintf(stderr,
                 "teldora: Teldora already runs (process %lld) and took the command line; "
                 "the script %s did not run\n",
                 static_cast<long long>(handed.peer_id), script.path.c_str());
    return kExitHandedOver;
  }
  if (handed.status == HandOverStatus::Failed) {
    // Never a second instance beside a running one.
    std::fprintf(stderr, "teldora: Teldora already runs, but %s\n", handed.reason.c_str());
    return kExitHandOverFailed;
  }
  log_timed(u" start: 2\n");

  // The skins' face in its two weights, matched while the window opens.
  FaceRequest regular{u"Tahoma", 14, false, false};
  FaceRequest bold{u"Tahoma", 14, true, false};
  FontWarmUp fonts({regular, bold});

  std::unique_ptr<Window> window = make_program_window(script.wanted, "teldora");
  if (!window) {
    // GameBase releases the single-instance mutex when it is constructed; this return comes before
    // that, so it is released here.
    release_single_instance();
    return 1;
  }

  int exit_code = 0;
  {
    Application app(kApplicationName, std::move(window));
    app.set_key_capture(false);
    app.set_windowed(false);
    app.set_fullscreen(app.main_window().device_screen().orientation);
    log_timed(u" start: 3\n");

    // Declared after app and before the splash skin, so it is destroyed after the splash skin but
    // before app.
    LoadedSkin main_skin;
    if (!load_language(main_skin.language(), kApplicationName)) {
      app.main_window().window().message_box(kApplicationName, kNoLanguages);
    } else {
      log_timed(u" start: 5\n");
      {
        LoadedSkin splash_skin;
        if (!splash_skin.load_skin(u"%app_path%/skins/bin/splash.skin", app.client_area())) {
          app.main_window().window().message_box(kApplicationName, text(u"NoSkins"));
        } else {
          exit_code = run_screens(app, splash_skin, main_skin, cmd_line, make_screens, script);
        }
      }
      // The global language pointer refers to the table held by main_skin, which is destroyed at
      // the end of this scope; without this call text() could read a dead object.
      release_language_table(&main_skin.language());
    }
  }
  return exit_code;
}

}  // namespace teldora
