#pragma once
// How a contact photo fits the box a screen shows it in.
//
// A photo smaller than the box in both directions keeps its size and is
// centred. Otherwise it covers the box: a landscape photo takes the box's
// height and is centred across (cropped on both sides), any other takes the
// box's width and is placed at the top. Sizes are truncated toward zero, so
// an offset may be negative.

#include <memory>
#include <string_view>

namespace teldora {

class Bitmap16;
struct DecodedImage;

struct PhotoFit {
  int width = 0;
  int height = 0;
  int x = 0;
  int y = 0;
};

PhotoFit fit_photo(int image_width, int image_height, int box_width, int box_height);

// The box-sized picture of an image file's bytes: the key colour 0xF81F
// wherever the photo does not cover the box. Null when the bytes are no
// photo that can be decoded, or the fit is empty.
std::shared_ptr<Bitmap16> make_contact_photo(std::string_view image_bytes, int box_width, int box_height);

// The same from a decoded image.
std::shared_ptr<Bitmap16> make_contact_photo(const DecodedImage& image, int box_width, int box_height);

}  // namespace teldora
