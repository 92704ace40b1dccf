#pragma once
// The text renderer's scratch bitmap: one process-wide bitmap kept between
// calls and replaced by one of exactly the asked size whenever a text box is
// wider or taller than the current one. Used on the UI thread only.

#include <cstdint>

namespace teldora {

class Bitmap16;

// A bitmap at least width × height; null when it cannot be made (the text
// is then not drawn) or when a side is not positive.
Bitmap16* scratch_bitmap(int32_t width, int32_t height);

}  // namespace teldora
