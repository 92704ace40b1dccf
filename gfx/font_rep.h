#pragma once
// One font made from a skin's description, with its metrics; shared by the
// skin and the elements through FontRef handles.
//
// The pixel size for p = size × scale is a table for 0 ≤ p ≤ 19 and
// p × 96 / 72 above; the face is asked for at that em height. A font that
// cannot be made draws and measures with the rasterizer's default font
// instead, and then takes its metrics. The empty font (size 0) makes no font
// at all and has metrics 0; its text is drawn in the default font too.

#include <cstdint>
#include <memory>

#include "gfx/font_description.h"
#include "platform/font_rasterizer.h"

namespace teldora {

class FontRep {
 public:
  // Makes the font and logs "Creating font: {FACE} elapsed=SECONDS" (and
  // the failures' lines); nothing for size 0.
  explicit FontRep(const FontDescription& font_description);
  ~FontRep();
  FontRep(const FontRep&) = delete;
  FontRep& operator=(const FontRep&) = delete;

  // The em height in pixels for p = size × scale.
  static int32_t pixel_size(int32_t p);

  const FontDescription& font_description() const { return m_description; }
  // −(pixel size): the height the font was asked for, as a character height.
  int32_t logical_height() const { return m_logical_height; }
  int32_t descent() const { return m_descent; }
  int32_t height() const { return m_height; }
  int32_t ascent() const { return m_height - m_descent; }
  int32_t internal_leading() const { return m_internal_leading; }
  int32_t underline_position() const { return m_underline_position; }
  int32_t underline_thickness() const { return m_underline_thickness; }
  bool has_font() const { return m_font != nullptr; }
  // A number no other font of this process has had, for what is kept per
  // font (the laid-out texts of TextRunCache).
  uint64_t serial() const { return m_serial; }

  // The font to draw and measure with: this one, else the rasterizer's
  // default; null when there is neither.
  RasterFont* raster() const;

 private:
  FontDescription m_description;
  uint64_t m_serial = 0;
  std::unique_ptr<RasterFont> m_font;
  int32_t m_logical_height = 0;
  int32_t m_descent = 0;
  int32_t m_height = 0;
  int32_t m_internal_leading = 0;
  int32_t m_underline_position = 0;
  int32_t m_underline_thickness = 1;
};

using FontRef = std::shared_ptr<const FontRep>;

FontRef make_font(const FontDescription& font_description);

// The process-wide empty font: face "Empty", size 0, scale 1, no styles.
const FontRef& empty_font();

}  // namespace teldora
