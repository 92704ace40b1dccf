/*
 * Stands in for real fonts with plain boxes computed from the requested pixel height and weight,
 * with no font library or installed face involved. Each font builds its images and metrics once in
 * its constructor; later calls only read them, so they need no lock.
 */
#include "platform/font_rasterizer.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace teldora {

namespace {

class BoxFont final : public RasterFont {
 public:
  BoxFont(int32_t em, bool bold) : m_em(std::max(em, 1)) {
    // Four fifths of the em, rounded to nearest: 16 gives ascent 13 and descent 3.
    m_metrics.ascent = (m_em * 4 + 2) / 5;
    m_metrics.descent = m_em - m_metrics.ascent;
    m_metrics.height = m_metrics.ascent + m_metrics.descent;
    m_metrics.internal_leading = 0;
    // Keeps the underline inside the descent; at em 1 the descent is 0 and the position is clamped
    // to 0.
    m_metrics.underline_position = std::max(0, std::min(1, m_metrics.descent - 1));
    m_metrics.underline_thickness = 1;
    const int32_t advance = std::max(m_em / 2, 2) + (bold ? 1 : 0);
    m_box.advance = advance;
    // One column narrower than the advance, so neighbouring boxes stay apart; the minimum advance
    // of 2 keeps the width at least 1.
    m_box.width = advance - 1;
    m_box.height = m_metrics.ascent;
    m_box.pitch = m_box.width;
    m_box.top = m_metrics.ascent;
    m_box.left = 0;
    m_mask.assign(size_t(m_box.width) * size_t(m_box.height), 255);
    // Points into m_mask, which must not be resized afterwards.
    m_box.coverage = m_mask.data();
    m_space.advance = advance;
  }

  FontMetrics metrics() const override { return m_metrics; }
  std::u16string family() const override { return u"Box"; }

  const GlyphImage& glyph(char32_t code) override {
    if (code < 32 || code == 0x200B) return m_control;
    if (code == U' ' || code == 0xA0) return m_space;
    return m_box;
  }

  int32_t kerning(char32_t left, char32_t right) override {
    return left == U'A' && right == U'V' ? -1 : 0;
  }

 private:
  int32_t m_em;
  FontMetrics m_metrics;
  std::vector<uint8_t> m_mask;
  GlyphImage m_box;
  GlyphImage m_space;
  GlyphImage m_control;
};

class HeadlessRasterizer final : public FontRasterizer {
 public:
  std::unique_ptr<RasterFont> open(const FaceRequest& request) override {
    if (request.pixel_height <= 0) return nullptr;
    return std::make_unique<BoxFont>(request.pixel_height, request.bold);
  }

  RasterFont* default_font() override {
    std::call_once(m_once, [this] { m_default = std::make_unique<BoxFont>(16, false); });
    return m_default.get();
  }

 private:
  std::once_flag m_once;
  std::unique_ptr<BoxFont> m_default;
};

}  // namespace

std::unique_ptr<FontRasterizer> make_headless_rasterizer() {
  return std::make_unique<HeadlessRasterizer>();
}

}  // namespace teldora
