#pragma once
// 16-bit Windows bitmap files (".bmp") read into bitmaps without conversion:
// every pixel is taken as RGB565 exactly as stored, whatever the compression
// field and colour masks say.
//
// Bitmap files come from outside: a header with absurd sizes or offsets, or
// a short file, never makes the reader touch memory outside the bitmap it
// made; pixels a short file lacks are 0.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "gfx/bitmap16.h"
#include "gfx/picture_ref.h"

namespace teldora {

class ByteSource;

// The reader proper: the headers, then |height| rows of width pixels, each
// stored row padded to 4 bytes, bottom row first for a positive height and
// top row first for a negative one. Null when the file is not 16 bits per
// pixel, when a side is negative or too large, or when memory runs out.
std::unique_ptr<Bitmap16> read_bmp16(ByteSource& source);

// Loads path + ".bmp" (path macros allowed) into a picture named path,
// covered whole. On failure logs "load_565 PATH is not 16bit bitmap" and
// returns the placeholder PictureRef.
PictureRef load_565(const std::u16string& path);

// A dense-screen variant: loads path + ".bmp" into a picture named path
// that is drawn at 2^density_shift times its 96 dpi size, covered whole.
// None when no such file exists (nothing is logged: variants are optional);
// a file that is there but not a 16-bit bitmap logs as load_565 does and
// gives none too.
std::optional<PictureRef> load_565_variant(const std::u16string& path, int32_t density_shift);

// Takes the bitmap into an unnamed picture, covered whole.
PictureRef picture_from_bitmap(std::unique_ptr<Bitmap16> bitmap);

}  // namespace teldora
