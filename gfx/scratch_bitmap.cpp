/*
 * Lends out one reused bitmap; a call that replaces it leaves earlier returned pointers dangling.
 */
#include "gfx/scratch_bitmap.h"

#include <memory>

#include "gfx/bitmap16.h"

namespace teldora {

namespace {
std::unique_ptr<Bitmap16> g_scratch;
}

Bitmap16* scratch_bitmap(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return nullptr;
  if (!g_scratch || g_scratch->width() < width || g_scratch->height() < height) {
    // Released first, so the old and new bitmaps are not held together.
    g_scratch.reset();
    g_scratch = create_bitmap(width, height);
  }
  return g_scratch.get();
}

}  // namespace teldora
