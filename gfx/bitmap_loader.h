#pragma once
// 16-bit Windows bitmap files (".bmp") read into bitmaps without conversion:
// every pixel is taken as RGB565 exactly as stored, whatever the compression
// field and colour masks say.
//
// Bitmap files come from outside: a header with absurd sizes or offsets, or
// a short file, never makes the reader touch memory outside the bitmap it
// made; pixels a short file lacks are 0.

#include <memory>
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

// Takes the bitmap into an unnamed picture, covered whole.
PictureRef picture_from_bitmap(std::unique_ptr<Bitmap16> bitmap);

}  // namespace teldora
