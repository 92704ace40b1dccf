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

// Makes the rasterizer (on the calling thread: that is cheap) and gets the
// faces start-up asks for first, and the default face, ready. When matches
// kept by an earlier start answer every one of them, that is all: no thread
// is started, since a second thread slows what start-up does meanwhile (the
// window's set-up reads files through locked stdio once two threads exist).
// Otherwise the faces are matched on a thread of its own, so that the font
// engine's first use (reading fontconfig's configuration and cache)
// overlaps the window's making; fonts made before it is done wait for it.
// A problem keeping the matches for the next start is logged once. The
// destructor waits for the thread.
class FontWarmUp {
 public:
  explicit FontWarmUp(std::vector<FaceRequest> faces);
  ~FontWarmUp();
  FontWarmUp(const FontWarmUp&) = delete;
  FontWarmUp& operator=(const FontWarmUp&) = delete;

  // Whether a thread was started (false when kept matches answered).
  bool threaded() const { return m_thread.joinable(); }

 private:
  std::thread m_thread;
};

}  // namespace teldora
