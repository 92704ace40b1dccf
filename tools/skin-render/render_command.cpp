// teldora-skin render FILE.skin NODE WxH@DPI OUT.png
//
// Renders the top-level node NODE of a skin as the program would show it on
// a screen of W × H pixels at DPI dots per inch (the skin's scale follows
// the dpi) and writes the frame as an 8-bit RGB PNG. Exit code 0 on
// success; 1 with a message on standard error for a bad argument, a skin
// that does not load, a missing node or an element type nobody knows.

#include <cstdio>
#include <exception>
#include <string>

#include "platform/utf.h"
#include "platform/window.h"
#include "skin/node_exceptions.h"
#include "tools/skin-render/render_command.h"
#include "tools/skin-render/skin_render.h"
#include "ui/element_types.h"

namespace teldora {

int render_command(const std::string& skin_path, const std::string& node,
                   const std::string& screen_text, const std::string& out_path) {
  const char* argv[5] = {"render", skin_path.c_str(), node.c_str(), screen_text.c_str(),
                         out_path.c_str()};
  ScreenSize screen;
  if (!parse_screen_size(argv[3], screen)) {
    std::fprintf(stderr, "%s: not a screen size WxH@DPI\n", argv[3]);
    return 1;
  }
  register_element_types();
  try {
    bool loaded = false;
    RenderedScreen shown = render_screen(from_utf8(argv[1]), from_utf8(argv[2]), screen, loaded);
    if (!loaded) {
      std::fprintf(stderr, "%s: the skin does not load\n", argv[1]);
      return 1;
    }
    const Bitmap16* frame = shown.frame.target();
    if (!frame || !write_png_565(argv[4], frame->pixels(), frame->pitch(), frame->width(),
                                 frame->height())) {
      std::fprintf(stderr, "%s: cannot write the picture\n", argv[4]);
      return 1;
    }
  } catch (const NodeException& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  unregister_element_types();
  return 0;
}

}  // namespace teldora
