/*
 * Runs a button's press cycle from pen and key input and shows the matching picture. Both inputs
 * record the old pressed state, change their own flag, then meet in press_state_update, which
 * reports the change, swaps the picture and decides on a click. The pen also reports drags to the
 * handler. Calls to the handler are skipped when none is set.
 */
#include "ui/button_element.h"

#include "gfx/loaded_skin.h"
#include "skin/vocabulary.h"
#include "ui/button_handler.h"

namespace teldora {

ButtonElement::ButtonElement() = default;
ButtonElement::~ButtonElement() = default;

void ButtonElement::load(const LoadedSkin& skin, SkinNode node) {
  Element::load(skin, node);
  m_normal_part = find_descendant(template_id::normal);
  m_pressed_part = find_descendant(template_id::pressed);
  m_disabled_part = find_descendant(template_id::disabled);
  for (Element* part : {m_normal_part, m_pressed_part, m_disabled_part}) {
    if (part) part->set_observer(nullptr);
  }
  static const std::u16string empty;
  // 0 stands for no bound key, and on_key then declines every event.
  m_bound_key = parse_key_name(skin.get_string(node, u"bind_key", empty)).value_or(0);
  const std::u16string& text = skin.get_string(node, u"text", empty);
  set_caption(text.empty() ? text : skin.language().value(text));
  update_state_pictures();
}

void ButtonElement::enabled_state_changed(bool active) {
  Element::enabled_state_changed(active);
  update_state_pictures();
}

ButtonState ButtonElement::state() const {
  if (disabled()) return ButtonState::Disabled;
  return pressed() ? ButtonState::Pressed : ButtonState::Normal;
}

Element* ButtonElement::part(ButtonState state) const {
  switch (state) {
    case ButtonState::Normal:
      return m_normal_part;
    case ButtonState::Pressed:
      return m_pressed_part;
    case ButtonState::Disabled:
      return m_disabled_part;
  }
  return nullptr;
}

void ButtonElement::update_state_pictures() {
  Element* target = part(state());
  // A skin may leave out a state's picture; the normal one then stays visible. If that is missing
  // too, target is null and the loop hides whatever parts exist.
  if (!target) target = m_normal_part;
  for (Element* part : {m_disabled_part, m_normal_part, m_pressed_part}) {
    if (part) part->set_visible(part == target);
  }
}

void ButtonElement::press_state_update(bool was_pressed, bool cancelled, Point point) {
  // Letting go of a disabled button still reports the press change, but as cancelled and without a
  // click.
  if (disabled()) cancelled = true;
  if (pressed() != was_pressed) {
    if (m_handler) m_handler->on_press_changed(*this, ButtonPress{point.x, point.y, cancelled});
    update_state_pictures();
  }
  // A click needs a real release over the button, so sliding off before letting go drops it. It
  // follows the press change, so the handler hears of the release first.
  if (was_pressed && !pressed() && !cancelled && hit_test(point)) {
    if (m_handler) m_handler->on_click(*this, ButtonClick{point.x, point.y});
  }
}

bool ButtonElement::on_pen(const PenEvent& event) {
  // Must be read before the flag changes, or press_state_update would see no transition.
  const bool was_pressed = pressed();
  if (event.pointer == 0) {
    m_pen_pressed = event.down;
    m_last_pen = {event.x, event.y};
  }
  if (m_pen_pressed && m_handler) {
    // The press itself is reported as a drag of length 0.
    ButtonDrag drag{event.x, event.y, 0, 0, 0, 0};
    m_handler->on_drag(*this, drag);
  }
  press_state_update(was_pressed, event.cancelled, {event.x, event.y});
  return true;
}

void ButtonElement::on_pen_move(const PenMoveEvent& event) {
  if (!m_pen_pressed) return;
  ButtonDrag drag{event.x, event.y, event.x - m_last_pen.x, event.y - m_last_pen.y, 0, 0};
  if (m_handler) m_handler->on_drag(*this, drag);
  // Movement left in carry is offered again: from x 100 to 107 with carry_x 2, the last point
  // becomes 105, and a move to 110 then reports 5.
  m_last_pen = {event.x - drag.carry_x, event.y - drag.carry_y};
}

bool ButtonElement::on_key(const KeyEvent& event) {
  if (m_bound_key == 0 || event.code != m_bound_key) return false;
  const bool was_pressed = pressed();
  m_key_pressed = event.down;
  // A key has no position, so the centre stands in for the pen's point in the hit test.
  const Point centre{x() + w() / 2, y() + h() / 2};
  press_state_update(was_pressed, false, centre);
  return true;
}

void ButtonElement::set_caption(const std::u16string& text) {
  if (text == m_caption) return;
  m_caption = text;
  set_text(template_id::text, text);
}

// Ends a press from either source without a click; the handler is told only if the button was
// pressed.
void ButtonElement::cancel_press() {
  const bool was_pressed = pressed();
  m_pen_pressed = false;
  m_key_pressed = false;
  if (was_pressed) {
    if (m_handler) m_handler->on_press_changed(*this, ButtonPress{0, 0, true});
    update_state_pictures();
  }
}

}  // namespace teldora
