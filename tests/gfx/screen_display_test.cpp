/*
 * Tests the frame cycle of ScreenDisplay against a fake buffer provider and against a headless
 * window. A frame opens with begin_scene, which wraps the provider's memory as a bitmap; drawing
 * goes through a view of that bitmap, and swap presents it and closes the frame. Between frames
 * back_buffer is null. Buffers with unusable dimensions must be refused before anything draws into
 * them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gfx/fill_op.h"
#include "gfx/rect_ops.h"
#include "gfx/render_surface.h"
#include "gfx/screen_display.h"
#include "platform/window.h"

namespace teldora {
namespace {

// A kit whose buffer is a vector; it counts scenes and presents.
class FakeDisplay final : public Display {
 public:
  // The pitch is in bytes and the vector holds 16-bit pixels, hence the halving. The extra pixel
  // makes up for an odd pitch: 7 bytes by 2 rows need 14 bytes, which is 7 / 2 * 2 + 1 = 7 pixels.
  FakeDisplay(int width, int height, int pitch, bool available)
      : m_width(width), m_height(height), m_pitch(pitch), m_available(available),
        m_pixels(size_t(pitch / 2 * height) + 1, 0) {}
  bool begin_scene(FrameBuffer& out) override {
    if (!m_available) return false;
    out = {m_pixels.data(), m_width, m_height, m_pitch};
    // Counts just the scenes that were granted, as the unavailable case has returned already.
    ++begun;
    return true;
  }
  void swap() override { ++swapped; }

  int begun = 0;
  int swapped = 0;
  int m_width, m_height, m_pitch;
  bool m_available;
  std::vector<uint16_t> m_pixels;
};

TEST(ScreenDisplay, AFrameDrawsIntoTheKitsBufferAndPresentsIt) {
  auto owned = std::make_unique<FakeDisplay>(3, 2, 8, true);
  // The display takes ownership below, but the object itself does not move, so this reference
  // stays valid for as long as the display lives.
  FakeDisplay& kit = *owned;
  ScreenDisplay display(std::move(owned), DisplayParams{3, 2, 0, 1});
  EXPECT_EQ(display.back_buffer(), nullptr);
  ASSERT_TRUE(display.begin_scene());
  // The refused call does not reach the kit, which is why begun is still 1 further down.
  EXPECT_FALSE(display.begin_scene());  // one scene at a time
  Bitmap16* buffer = display.back_buffer();
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->width(), 3);
  EXPECT_EQ(buffer->pitch(), 8);
  RenderSurface view = RenderSurface::view(*buffer);
  apply_rect(view, {0, 0}, {3, 2}, FillOp::with_pixel(0xF800));
  display.swap(0);
  EXPECT_EQ(display.back_buffer(), nullptr);
  EXPECT_EQ(kit.begun, 1);
  EXPECT_EQ(kit.swapped, 1);
  // A pitch of 8 bytes is 4 pixels per row, so index 3 is padding and index 6 is the last pixel of
  // the second row.
  EXPECT_EQ(kit.m_pixels[0], 0xF800);
  EXPECT_EQ(kit.m_pixels[3], 0);  // row padding untouched
  EXPECT_EQ(kit.m_pixels[6], 0xF800);
  display.swap(0);  // nothing to present
  EXPECT_EQ(kit.swapped, 1);
}

TEST(ScreenDisplay, UnavailableOrBrokenBuffersSkipTheFrame) {
  struct Case {
    const char* name;
    // Three pixels need at least 6 bytes per row, so a pitch of 4 is too small. A pitch of 7 is
    // long enough but does not hold whole 16-bit pixels. In these cases the kit grants the scene
    // and the display still refuses it.
    int width, height, pitch;
    bool available;
  } cases[] = {
      {"not available", 3, 2, 8, false},
      {"pitch too small", 3, 2, 4, true},
      {"no width", 0, 2, 8, true},
      {"odd pitch", 3, 2, 7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenDisplay display(std::make_unique<FakeDisplay>(c.width, c.height, c.pitch, c.available),
                          DisplayParams{});
    EXPECT_FALSE(display.begin_scene());
    EXPECT_EQ(display.back_buffer(), nullptr);
  }
}

TEST(ScreenDisplay, HeadlessWindowGivesAScreenSizedBuffer) {
  auto window = make_headless_window(ScreenMetrics{240, 320, 96});
  ASSERT_TRUE(window->create(u"VeneerClass_Test", u"Test"));
  DisplayParams params;
  // Set to a value that create must replace: it writes the screen's size, the orientation and a
  // swap effect of 1 back into params.
  params.swap_effect = 0;
  auto display = ScreenDisplay::create(*window, params);
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(params.width, 240);
  EXPECT_EQ(params.height, 320);
  EXPECT_EQ(params.orientation, 0);
  EXPECT_EQ(params.swap_effect, 1);
  ASSERT_TRUE(display->begin_scene());
  EXPECT_EQ(display->back_buffer()->width(), 240);
  EXPECT_EQ(display->back_buffer()->height(), 320);
  RenderSurface view = RenderSurface::view(*display->back_buffer());
  apply_rect(view, {0, 0}, {240, 320}, FillOp::with_pixel(0x07E0));
  display->swap(0);
  int w = 0, h = 0;
  std::vector<uint16_t> frame = window->last_frame(w, h);
  // The frame comes back with no padding between rows, so its last element is the bottom right
  // pixel.
  ASSERT_EQ(frame.size(), size_t(240 * 320));
  EXPECT_EQ(frame[0], 0x07E0);
  EXPECT_EQ(frame.back(), 0x07E0);
}

TEST(QueryOrientation, PortraitOrLandscapeShaped) {
  EXPECT_EQ(query_orientation(ScreenMetrics{240, 320, 96}), 0);
  EXPECT_EQ(query_orientation(ScreenMetrics{320, 240, 96}), 1);
  // A square counts as portrait; the result is 1 when the width is greater than the height.
  EXPECT_EQ(query_orientation(ScreenMetrics{300, 300, 96}), 0);
}

}  // namespace
}  // namespace teldora
