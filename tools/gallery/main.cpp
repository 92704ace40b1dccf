// teldora-gallery [SKIN [NODE]]: shows a top-level node of a skin (the
// gallery skin's "Gallery" by default) as a screen in the window or under
// the script driver, for trying the engine and skins by hand.

#include <cstdio>
#include <memory>
#include <string>

#include "foundation/log.h"
#include "gfx/loaded_skin.h"
#include "platform/utf.h"
#include "platform/window.h"
#include "shell/application.h"
#include "tools/gallery/gallery_form.h"
#include "shell/language.h"
#include "shell/language_text.h"
#include "shell/program_setup.h"
#include "skin/node_exceptions.h"
#include "tools/gallery/widget_gallery.h"

using namespace teldora;

int main(int argc, char** argv) {
  if (argc > 3 || (argc > 1 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
    std::fprintf(stderr, "usage: teldora-gallery [SKIN [NODE]]\n"
                         "  SKIN: a .skin file (default: gallery/gallery.skin beside the program)\n"
                         "  NODE: its top-level node to show (default: Gallery)\n");
    return argc > 3 ? 2 : 0;
  }
  const std::u16string skin_path =
      argc > 1 ? from_utf8(argv[1]) : std::u16string(u"%app_path%/gallery/gallery.skin");
  const std::u16string node = argc > 2 ? from_utf8(argv[2]) : std::u16string(u"Gallery");

  Script script;
  if (!load_script(script)) return ScriptDriver::kExitMalformed;
  std::unique_ptr<Window> window = make_program_window(script.wanted, "teldora-gallery");
  if (!window) return 1;

  int exit_code = 0;
  Application app(u"TeldoraGallery", std::move(window));
  app.set_key_capture(false);
  app.set_windowed(false);
  app.set_fullscreen(app.main_window().device_screen().orientation);
  {
    LoadedSkin skin;
    // Texts are translated when a language file is there; else they show as
    // written.
    if (load_language(skin.language(), u"Teldora")) set_language_table(&skin.language());
    if (!skin.load_skin(skin_path, app.client_area())) {
      std::fprintf(stderr, "teldora-gallery: cannot load the skin %s\n", to_utf8(skin_path).c_str());
      release_language_table(&skin.language());
      return 1;
    }
    std::unique_ptr<GalleryForm> form;
    try {
      form = std::make_unique<GalleryForm>(skin, node);
    } catch (const NodeException& e) {
      std::fprintf(stderr, "teldora-gallery: %s\n", e.what());
      release_language_table(&skin.language());
      return 1;
    }
    // The widgets sheet's list, menu and bar are fed by code; on other
    // screens it finds nothing to bind and does nothing.
    auto widgets = std::make_unique<WidgetGallery>(skin, *form);
    app.push(form.get(), Push::plain);
    exit_code = run_message_loop(app.main_window(), script);
    app.pop(form.get(), false);
    widgets.reset();  // it lets go of the list before the tree goes
    form.reset();
    release_language_table(&skin.language());
  }
  return exit_code;
}
