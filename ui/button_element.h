#pragma once
// ButtonElement, type "button": pressed by the pen or by its one bound key
// ("bind_key"), showing one of the descendants "#normal", "#pressed" and
// "#disabled" by its state, with a caption routed to its "#text"
// descendants. Clicks, press changes and drags go to the ButtonHandler.
//
// Pen and key presses are tracked separately: the button is pressed while
// either holds it, and a click needs both to have let go. A pen release
// outside the rectangle gives no click; a disabled button swallows its key
// without a click (its pen presses never reach it).

#include <cstdint>
#include <string>

#include "gfx/point.h"
#include "ui/element.h"

namespace teldora {

class ButtonHandler;

// Which of its parts a button shows: disabled wins over pressed.
enum class ButtonState { Normal, Pressed, Disabled };

class ButtonElement : public Element {
 public:
  ButtonElement();
  ~ButtonElement() override;

  void load(const LoadedSkin& skin, SkinNode node) override;
  void enabled_state_changed(bool active) override;
  void on_pen_move(const PenMoveEvent& event) override;
  // Always true.
  bool on_pen(const PenEvent& event) override;
  // True for the bound key, also when disabled.
  bool on_key(const KeyEvent& event) override;

  // Routes text to every "#text" descendant unless it is the caption
  // already.
  void set_caption(const std::u16string& text);
  const std::u16string& caption() const { return m_caption; }
  // Lets go of every press without a click, telling the handler (cancelled)
  // when the button was pressed.
  void cancel_press();
  void set_handler(ButtonHandler* handler) { m_handler = handler; }
  ButtonHandler* handler() const { return m_handler; }

  int32_t bound_key() const { return m_bound_key; }
  void set_bound_key(int32_t code) { m_bound_key = code; }
  bool pressed() const { return m_pen_pressed || m_key_pressed; }
  bool pen_pressed() const { return m_pen_pressed; }
  bool key_pressed() const { return m_key_pressed; }
  bool disabled() const { return !enabled() || !ancestors_enabled(); }
  ButtonState state() const;

  Element* normal_part() const { return m_normal_part; }
  Element* pressed_part() const { return m_pressed_part; }
  Element* disabled_part() const { return m_disabled_part; }

  // The part of a state: "#normal", "#pressed" or "#disabled", or null.
  Element* part(ButtonState state) const;
  // Shows the part for the current state (normal when that part is absent).
  void update_state_pictures();

 private:
  void press_state_update(bool was_pressed, bool cancelled, Point point);

  ButtonHandler* m_handler = nullptr;
  Element* m_normal_part = nullptr;
  Element* m_pressed_part = nullptr;
  Element* m_disabled_part = nullptr;
  int32_t m_bound_key = 0;
  std::u16string m_caption;
  bool m_pen_pressed = false;
  bool m_key_pressed = false;
  Point m_last_pen;
};

}  // namespace teldora
