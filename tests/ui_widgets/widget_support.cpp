/*
 * Gives widget tests a headless font, one shared skin and an application that records instead of
 * acting. Asking for the skin registers the element types first, since its elements are built
 * through the factory. In the fake application, push and pop change the stack of open screens,
 * while the log of pushes only grows, so a closed screen can still be checked.
 */
#include "widget_support.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "gfx/font_engine.h"
#include "ui/text_element.h"
#include "platform/utf.h"
#include "ui/button_element.h"
#include "ui/clip_element.h"
#include "ui/color_element.h"
#include "ui/element_factory.h"
#include "ui/element_types.h"
#include "ui/edit_element.h"
#include "ui/image_element.h"
#include "ui/label_edit_element.h"
#include "ui/list_element.h"
#include "ui/multi_node_element.h"
#include "ui/progress_element.h"
#include "ui/table_element.h"

namespace teldora::test {

void register_test_types() {
  static bool done = false;
  if (done) return;
  done = true;
  set_font_rasterizer(make_headless_rasterizer());
  for (const ElementType& t : element_types()) {
    if (!ElementFactory::is_registered(t.type)) {
      ElementFactory::register_type(t.type, t.constructor);
    }
  }
}

LoadedSkin& widget_skin() {
  // Built on the first call and never deleted, so references stay valid until the process ends. A
  // failed load is reported once, and the skin is returned all the same.
  static LoadedSkin* skin = [] {
    register_test_types();
    auto* p = new LoadedSkin;
    const bool loaded = p->load_skin(from_utf8(WIDGET_TEST_SKINS "/widgets.skin"), 96);
    EXPECT_TRUE(loaded);
    return p;
  }();
  return *skin;
}

void FakeServices::push(Element* screen, Push how) {
  const bool overlay = has(how, Push::overlay);
  pushes.push_back({screen, overlay, has(how, Push::animate)});
  stack.push_back(screen);
  lay_out(*screen);
  screen->set_visible(true);
  // An overlay is also shown through its transition, which starts the entrance.
  if (overlay) screen->show(true);
}

bool FakeServices::pop(Element* screen, bool) {
  auto it = std::find(stack.begin(), stack.end(), screen);
  // A screen not on the stack leaves pops unchanged, so pops counts only real removals.
  if (it == stack.end()) return false;
  stack.erase(it);
  ++pops;
  screen->set_visible(false);
  return true;
}

void FakeServices::lay_out(Element& screen) {
  ++lay_outs;
  screen.set_horizontal(0, width);
  screen.set_vertical(0, height);
}

ScreenInfo FakeServices::client_area() const {
  ScreenInfo info;
  info.width = width;
  info.height = height;
  info.client_width = width;
  info.client_height = height;
  return info;
}

void FakeServices::set_native_edit(NativeEditClient* edit, bool) {
  m_edit = edit;
  // The place is copied now, so later moves of the edit box do not alter the record; null gives an
  // empty place.
  edit_calls.push_back(
      {edit, edit ? edit->edit_place() : EditPlace{}, edit ? edit->edit_multiline() : false});
}

bool FakeServices::on_stack(const Element* screen) const {
  return std::find(stack.begin(), stack.end(), screen) != stack.end();
}

}  // namespace teldora::test
