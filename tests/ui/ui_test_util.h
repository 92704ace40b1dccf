#pragma once
// Shared pieces of the element tests: the factory filled for the test's
// lifetime, the compiled test skin loaded with the box font, and elements
// that count what the tree asks of them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/log_capture.h"
#include "foundation/file.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/registry.h"
#include "gfx/font_engine.h"
#include "gfx/loaded_skin.h"
#include "platform/settings_store.h"
#include "platform/utf.h"
#include "ui/element.h"
#include "ui/element_types.h"

namespace teldora::test {

inline std::u16string test_skin_path() { return from_utf8(UI_TEST_SKINS) + u"/ui_test.skin"; }

// The element types registered, the box font in use and the test skin
// loaded at 96 dpi.
class UiTest : public testing::Test {
 protected:
  void SetUp() override {
    set_font_rasterizer(make_headless_rasterizer());
    register_element_types();
  }
  void TearDown() override { unregister_element_types(); }

  // The skin, loaded once per test at dpi.
  LoadedSkin& skin(int dpi = 96) {
    if (!m_skin || m_dpi != dpi) {
      m_skin = std::make_unique<LoadedSkin>();
      m_dpi = dpi;
      EXPECT_TRUE(m_skin->load_skin(test_skin_path(), dpi));
    }
    return *m_skin;
  }

  // A root built from the top-level node and laid out at (0, 0) with size.
  std::unique_ptr<Element> build(std::u16string_view node, Point size = {240, 320}) {
    auto root = std::make_unique<Element>();
    EXPECT_TRUE(root->load_from_named_node(skin(), node));
    root->set_horizontal(0, size.x);
    root->set_vertical(0, size.y);
    return root;
  }

 private:
  std::unique_ptr<LoadedSkin> m_skin;
  int m_dpi = 0;
};

// An element that counts measures, draws and pen events, with a design
// size and an answer for on_pen.
class Probe : public Element {
 public:
  explicit Probe(Point design = {}, bool takes_pen = true) : m_takes_pen(takes_pen) {
    set_design_size(design);
  }
  void measure_x(MeasurePair& pair) override {
    ++measures_x;
    Element::measure_x(pair);
  }
  void measure_y(MeasurePair& pair) override {
    ++measures_y;
    Element::measure_y(pair);
  }
  void draw(RenderSurface& target, Point offset) override {
    ++draws;
    Element::draw(target, offset);
  }
  bool on_pen(const PenEvent& event) override {
    pens.push_back(event);
    const bool routed = Element::on_pen(event);
    return routed || m_takes_pen;
  }
  void on_pen_move(const PenMoveEvent& event) override {
    moves.push_back(event);
    Element::on_pen_move(event);
  }
  bool on_key(const KeyEvent& event) override {
    keys.push_back(event);
    return takes_keys;
  }
  void visibility_state_changed(bool shown) override {
    shown_changes.push_back(shown);
    Element::visibility_state_changed(shown);
  }
  void enabled_state_changed(bool active) override {
    active_changes.push_back(active);
    Element::enabled_state_changed(active);
  }
  void child_visibility_changed() override { ++child_visibility; }

  int measures_x = 0;
  int measures_y = 0;
  int draws = 0;
  int child_visibility = 0;
  bool takes_keys = false;
  std::vector<PenEvent> pens;
  std::vector<PenMoveEvent> moves;
  std::vector<KeyEvent> keys;
  std::vector<bool> shown_changes;
  std::vector<bool> active_changes;

 private:
  bool m_takes_pen;
};

// Adds a child made in code (no skin node).
template <typename T>
T* add(Element& parent, std::unique_ptr<T> child) {
  T* raw = child.get();
  static LoadedSkin none;
  parent.add_child(std::move(child), parent.child_count(), none, SkinNode(), u"");
  return raw;
}

// Pins an element made in code to MIN_SIDE on both axes at border_min.
inline void pin(Element& e, Point at, Point design) {
  e.set_anchor_x(Anchor::MinSide);
  e.set_anchor_y(Anchor::MinSide);
  e.set_border_min(at);
  e.set_design_size(design);
}

inline void layout(Element& root, Point size) {
  root.set_horizontal(0, size.x);
  root.set_vertical(0, size.y);
}


}  // namespace teldora::test
