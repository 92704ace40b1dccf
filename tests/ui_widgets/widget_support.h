#pragma once
// What the widget tests share: the element types registered once for the
// whole binary, the compiled test skin, an element with fixed measures,
// and a stand-in for the running application.

#include <memory>
#include <string>
#include <vector>

#include "gfx/loaded_skin.h"
#include "ui/app_services.h"
#include "ui/element.h"
#include "ui/native_edit_client.h"

namespace teldora::test {

// Registers every element type the test skins use (once per process) and
// installs the headless box font.
void register_test_types();

// The compiled test skin (loaded once, at 96 dpi).
LoadedSkin& widget_skin();

// An element whose measures are fixed numbers.
class FixedElement : public Element {
 public:
  FixedElement(MeasurePair x, MeasurePair y = {}) : m_x(x), m_y(y) {}
  void measure_x(MeasurePair& pair) override { pair = m_x; }
  void measure_y(MeasurePair& pair) override { pair = m_y; }
  void set_measures(MeasurePair x, MeasurePair y) {
    m_x = x;
    m_y = y;
    invalidate_measures_up();
  }

 private:
  MeasurePair m_x;
  MeasurePair m_y;
};

// Records what elements ask of the application.
class FakeServices : public AppServices {
 public:
  struct Pushed {
    Element* screen;
    bool overlay;
    bool animate;
  };
  void push(Element* screen, Push how) override;
  bool pop(Element* screen, bool animate) override;
  void lay_out(Element& screen) override;
  ScreenInfo client_area() const override;
  void set_native_edit(NativeEditClient* edit, bool create) override;
  NativeEditClient* native_edit() const override { return m_edit; }

  bool on_stack(const Element* screen) const;

  std::vector<Element*> stack;
  std::vector<Pushed> pushes;
  int pops = 0;
  int lay_outs = 0;
  int width = 240;
  int height = 320;
  NativeEditClient* m_edit = nullptr;
  // Every call of set_native_edit: the edit box (or null) and the place it
  // had then.
  struct EditCall {
    NativeEditClient* edit;
    EditPlace place;
    bool multiline;
  };
  std::vector<EditCall> edit_calls;
};

}  // namespace teldora::test
