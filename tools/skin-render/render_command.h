#pragma once
// The "render" command of teldora-skin: one top-level node of a skin drawn
// as the program would show it on a screen of W × H pixels at DPI dots per
// inch, written as an 8-bit RGB PNG.

#include <string>

namespace teldora {

// teldora-skin render FILE.skin NODE WxH@DPI OUT.png. Returns the exit code:
// 0, or 1 with a message on standard error for a bad screen size, a skin
// that does not load, a missing node (the node exception's text) or an
// element type nobody knows.
int render_command(const std::string& skin_path, const std::string& node,
                   const std::string& screen, const std::string& out_path);

}  // namespace teldora
