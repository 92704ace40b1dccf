// Feeds arbitrary bytes to the bitmap reader. Whatever the headers claim, the
// reader must stay inside the input and inside the bitmap it made.

#include <cstddef>
#include <cstdint>

#include "gfx/bitmap_loader.h"
#include "gfx/byte_source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  teldora::MemorySource source(data, size);
  auto bitmap = teldora::read_bmp16(source);
  if (bitmap && bitmap->pixels()) {
    // Touch the corners so that a bitmap smaller than its fields claim shows.
    volatile uint16_t sink = bitmap->at(0, 0);
    sink = bitmap->at(bitmap->width() - 1, bitmap->height() - 1);
    (void)sink;
  }
  return 0;
}
