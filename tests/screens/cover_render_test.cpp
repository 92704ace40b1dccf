// Every shipped screen (bench/shipped_screens.h: the main form's pages, its
// menu, the selector, the card in view and edit mode with a photo, the
// editors and the field chooser) drawn whole with the work under the cover
// of later elements left out and with nothing left out: the frames are the
// same pixel for pixel, at both benchmark sizes and in both shipped skins,
// and what is shown counts as drawn (the script driver's idle waits for
// that). The frames are written into the test's folder as
// renders/cover-SKIN-SCREEN-SIZE.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/shipped_screens.h"
#include "foundation/active_scheduler.h"
#include "gfx/bitmap16.h"
#include "gfx/fill_op.h"
#include "gfx/rect_ops.h"
#include "platform/window.h"
#include "ui/cover.h"
#include "ui/element_types.h"
#include "ui/list_element.h"

namespace teldora {
namespace {

void mark_all_dirty(Element& element) {
  element.mark_dirty_up();
  for (const auto& child : element.children()) mark_all_dirty(*child);
  if (auto* list = dynamic_cast<ListElement*>(&element)) {
    for (const auto& item : list->items()) mark_all_dirty(*item);
  }
}

// The first shown element left dirty, as a path of ids; empty when none.
std::string dirty_path(const Element& element) {
  if (!element.shown()) return "";
  const std::string here = "/" + to_utf8(element.id());
  if (element.dirty()) return here;
  std::vector<const Element*> under;
  for (const auto& child : element.children()) under.push_back(child.get());
  if (const auto* list = dynamic_cast<const ListElement*>(&element))
    for (const auto& item : list->items()) under.push_back(item.get());
  for (const Element* e : under) {
    const std::string found = dirty_path(*e);
    if (!found.empty()) return here + found;
  }
  return "";
}

std::vector<uint16_t> draw(Element& root, RenderSurface& frame, bool leave_out) {
  Cover::set_enabled(leave_out);
  mark_all_dirty(root);
  // Whatever was there before must not matter, so both start alike.
  apply_rect(frame, {0, 0}, frame.size(), FillOp::with_pixel(0x1234));
  root.draw_element(frame, {0, 0});
  Cover::set_enabled(true);
  const Bitmap16& b = *frame.target();
  std::vector<uint16_t> pixels;
  for (int y = 0; y < b.height(); ++y) pixels.insert(pixels.end(), b.row(y), b.row(y) + b.width());
  return pixels;
}

TEST(CoverRenderTest, EveryShippedScreenIsTheSameWithAndWithoutLeavingOut) {
  auto window = make_headless_window(ScreenMetrics{});
  ActiveScheduler scheduler(*window);
  register_element_types();
  const std::filesystem::path out = std::filesystem::current_path() / "renders";
  std::filesystem::create_directories(out);
  struct Size {
    const char* name;
    int w, h, dpi;
  };
  for (const char* skin : {"default", "night"}) {
    for (const Size& size : {Size{"480x800@96", 480, 800, 96}, Size{"720x1440@192", 720, 1440, 192}}) {
      bench::ShippedScreens screens(size.w, size.h, size.dpi, skin, 300);
      ASSERT_TRUE(screens.ready) << "the shipped skin " << skin;
      RenderSurface frame({size.w, size.h});
      for (size_t i = 0; i < screens.screens.size(); ++i) {
        const std::string name = std::string(skin) + "-" + screens.screens[i].name + "-" + size.name;
        SCOPED_TRACE(name);
        Element* root = screens.show(i);
        const std::vector<uint16_t> left_out = draw(*root, frame, true);
        EXPECT_EQ(dirty_path(*root), "") << "everything shown counts as drawn";
        const Bitmap16& b = *frame.target();
        EXPECT_TRUE(write_png_565((out / ("cover-" + name + ".png")).string(), b.pixels(), b.pitch(),
                                  b.width(), b.height()));
        const std::vector<uint16_t> whole = draw(*root, frame, false);
        ASSERT_EQ(left_out.size(), whole.size());
        size_t differ = 0;
        for (size_t p = 0; p < whole.size(); ++p) differ += left_out[p] != whole[p];
        EXPECT_EQ(differ, 0u) << "pixels that differ";
      }
    }
  }
  unregister_element_types();
}

}  // namespace
}  // namespace teldora
