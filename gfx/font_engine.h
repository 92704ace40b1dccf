#pragma once
// The process-wide font rasterizer that fonts are made with: FreeType with
// fontconfig unless one was set (tests set the headless box font before any
// font is made).

#include <memory>
#include <thread>
#include <vector>

#include "platform/font_rasterizer.h"

namespace teldora {

FontRasterizer& font_rasterizer();

// Replaces the rasterizer. Fonts made before keep working with the engine
// they were made with; new fonts come from this one.
void set_font_rasterizer(std::unique_ptr<FontRasterizer> rasterizer);

// Makes the rasterizer and matches the faces start-up asks for first (and
// the default face) on a thread of its own, so that the font engine's first
// use (reading fontconfig's configuration and cache) overlaps what start-up
// does meanwhile, the window above all. Fonts made before it is done wait
// for it; nothing else changes. The destructor waits for the thread.
class FontWarmUp {
 public:
  explicit FontWarmUp(std::vector<FaceRequest> faces);
  ~FontWarmUp();
  FontWarmUp(const FontWarmUp&) = delete;
  FontWarmUp& operator=(const FontWarmUp&) = delete;

 private:
  std::thread m_thread;
};

}  // namespace teldora
