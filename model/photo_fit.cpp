/*
 * Scales a contact photo into a box-sized 16-bit bitmap. fit_photo works out the size and offset
 * of the scaled photo; the overload taking bytes uses it to choose the size to decode at, then
 * hands the decoded image to the other overload, which fits again and samples the pixels.
 */
#include "model/photo_fit.h"

#include <algorithm>

#include "gfx/bitmap16.h"
#include "platform/image_decode.h"

namespace teldora {

namespace {
constexpr uint16_t kKeyColour = 0xF81F;
}

PhotoFit fit_photo(int w, int h, int box_w, int box_h) {
  PhotoFit fit;
  if (w <= 0 || h <= 0 || box_w <= 0 || box_h <= 0) return fit;
  // A photo that reaches the box's size in just one direction is not centred here but goes through
  // the scaling below.
  if (w < box_w && h < box_h) {
    fit.width = w;
    fit.height = h;
    fit.x = (box_w - w) / 2;
    fit.y = (box_h - h) / 2;
  } else if (w > h) {
    // A 400x300 photo in a 100x100 box becomes 133x100 with x = -33 / 2 = -16, so both sides are
    // cropped.
    fit.width = int(double(box_h) * double(w) / double(h));
    fit.height = box_h;
    fit.x = (box_w - fit.width) / 2;
    fit.y = 0;
  } else {
    fit.width = box_w;
    fit.height = int(double(box_w) * double(h) / double(w));
    fit.x = 0;
    fit.y = 0;
  }
  return fit;
}

std::shared_ptr<Bitmap16> make_contact_photo(std::string_view bytes, int box_w, int box_h) {
  int w = 0;
  int h = 0;
  if (!image_size(bytes, w, h)) return nullptr;
  PhotoFit fit = fit_photo(w, h, box_w, box_h);
  if (fit.width <= 0 || fit.height <= 0) return nullptr;
  DecodedImage image;
  if (!decode_image(bytes, fit.width, fit.height, image)) return nullptr;
  return make_contact_photo(image, box_w, box_h);
}

std::shared_ptr<Bitmap16> make_contact_photo(const DecodedImage& image, int box_w, int box_h) {
  // The fit follows the photo's full size; the decoded pixels may have other dimensions, which the
  // sampling below scales from.
  const PhotoFit fit = fit_photo(image.full_width, image.full_height, box_w, box_h);
  if (fit.width <= 0 || fit.height <= 0 || image.width <= 0 || image.height <= 0 ||
      image.pixels.size() < size_t(image.width) * size_t(image.height)) {
    return nullptr;
  }
  std::shared_ptr<Bitmap16> box(create_bitmap(box_w, box_h).release());
  if (!box) return nullptr;
  for (int y = 0; y < box_h; ++y) std::fill_n(box->row(y), box_w, kKeyColour);

  // Only the part of the thumbnail inside the box is computed. Each target
  // pixel averages the source pixels it covers (a box filter), so shrinking
  // does not alias; growing repeats source pixels.
  const int x0 = std::max(0, fit.x);
  const int x1 = std::min(box_w, fit.x + fit.width);
  const int y0 = std::max(0, fit.y);
  const int y1 = std::min(box_h, fit.y + fit.height);
  // Without exactly one alpha value per pixel the image counts as opaque.
  const bool has_alpha = image.alpha.size() == image.pixels.size();
  for (int by = y0; by < y1; ++by) {
    const int ty = by - fit.y;
    int sy0 = int(int64_t(ty) * image.height / fit.height);
    // Halving 200 rows to 100, target row 3 covers source rows 6 and 7. Doubling 50 to 100, rows 2
    // and 3 both read source row 1; the + 1 keeps the range from being empty.
    int sy1 = std::max(sy0 + 1, int(int64_t(ty + 1) * image.height / fit.height));
    sy1 = std::min(sy1, image.height);
    uint16_t* dst = box->row(by);
    for (int bx = x0; bx < x1; ++bx) {
      const int tx = bx - fit.x;
      int sx0 = int(int64_t(tx) * image.width / fit.width);
      int sx1 = std::max(sx0 + 1, int(int64_t(tx + 1) * image.width / fit.width));
      sx1 = std::min(sx1, image.width);
      uint32_t r = 0, g = 0, b = 0, a = 0, n = 0;
      for (int sy = sy0; sy < sy1; ++sy) {
        const size_t row = size_t(sy) * size_t(image.width);
        for (int sx = sx0; sx < sx1; ++sx) {
          uint16_t p = image.pixels[row + size_t(sx)];
          // The channels are summed apart, as averaging packed 5-6-5 values would carry bits from
          // one colour into the next.
          r += p >> 11;
          g += (p >> 5) & 63;
          b += p & 31;
          a += has_alpha ? image.alpha[row + size_t(sx)] : 255;
          ++n;
        }
      }
      if (n == 0 || a / n < 128) continue;  // transparent: keep the key colour
      uint16_t pixel = uint16_t(((r / n) << 11) | ((g / n) << 5) | (b / n));
      // A photo pixel must never read as the key colour.
      dst[bx] = pixel == kKeyColour ? uint16_t(0xF81E) : pixel;
    }
  }
  return box;
}

}  // namespace teldora
