#include "screens/keyboard_container.h"

#include <string>

#include "skin/node_exceptions.h"
#include "ui/button_element.h"
#include "ui/element.h"
#include "ui/text_element.h"

namespace teldora {

namespace {

const std::u16string kEmpty;

// The descendant of parent with the id, of type T; NodeNotFound naming the
// parent and the id when it is missing or of another type.
template <typename T>
T* require(Element& parent, std::u16string_view id) {
  auto* found = dynamic_cast<T*>(parent.find_descendant(id));
  if (!found) throw NodeNotFound(parent.id(), std::u16string(id));
  return found;
}

}  // namespace

KeyboardContainer::KeyboardContainer(const LoadedSkin&, KeypadListener& listener)
    : m_listener(listener), m_timer(this) {}

KeyboardContainer::~KeyboardContainer() = default;

void KeyboardContainer::bind(Element& root) {
  // The old tree's buttons are gone with it; nothing may point there.
  m_timer.cancel();
  m_held = nullptr;
  m_panel = nullptr;

  Element* panel = root.id() == u"KeyboardContainer" ? &root : root.find_descendant(u"KeyboardContainer");
  if (!panel) throw NodeNotFound(root.id(), u"KeyboardContainer");
  static constexpr const char16_t* kDigits[10] = {u"button0", u"button1", u"button2", u"button3",
                                                  u"button4", u"button5", u"button6", u"button7",
                                                  u"button8", u"button9"};
  for (int i = 0; i < 10; ++i) m_digits[i] = require<ButtonElement>(*panel, kDigits[i]);
  m_backspace = require<ButtonElement>(*panel, u"button_backspace");
  m_hash = require<ButtonElement>(*panel, u"button_hash");
  m_call = require<ButtonElement>(*panel, u"button_call");
  m_number_text = require<TextElement>(*panel, u"text_button_call");
  m_close = require<ButtonElement>(*panel, u"button_close");
  m_panel = panel;

  for (ButtonElement* digit : m_digits) digit->set_handler(this);
  for (ButtonElement* button : {m_backspace, m_hash, m_call, m_close}) button->set_handler(this);
  m_backspace->set_visible(false);
  m_close->set_visible(true);
}

const std::u16string& KeyboardContainer::number() const {
  return m_number_text ? m_number_text->text() : kEmpty;
}

bool KeyboardContainer::is_open() const { return m_panel && m_panel->visible(); }

void KeyboardContainer::open(bool show_call) {
  if (!m_panel) return;
  m_call->set_visible(show_call);
  m_number_text->set_own_text({});
  m_backspace->set_visible(false);
  m_close->set_visible(true);
  m_panel->show(true);
}

void KeyboardContainer::close(bool animate) {
  if (!is_open()) return;
  stop_long_press();
  set_number({});
  if (animate) {
    m_panel->show(false);
  } else {
    m_panel->set_visible(false);
  }
  m_listener.keypad_closed();
}

void KeyboardContainer::set_number(const std::u16string& text) {
  if (!m_number_text) return;
  m_number_text->set_own_text(text);
  m_backspace->set_visible(!text.empty());
  m_close->set_visible(text.empty());
  m_listener.number_changed(text);
}

void KeyboardContainer::on_click(Element& button, const ButtonClick&) {
  stop_long_press();
  if (&button == m_close) {
    close(true);
    return;
  }
  std::u16string number = this->number();
  if (&button == m_call) {
    m_listener.call(number);
    return;
  }
  if (&button == m_hash) {
    number += u'#';
  } else if (&button == m_backspace) {
    if (number.empty()) return;
    number.pop_back();
  } else {
    bool digit = false;
    for (int i = 0; i < 10; ++i) {
      if (&button == m_digits[i]) {
        number += char16_t(u'0' + i);
        digit = true;
      }
    }
    if (!digit) return;
  }
  set_number(number);
}

KeyboardContainer::LongPress KeyboardContainer::long_press_of(const Element& button) const {
  if (&button == m_digits[0]) return LongPress::plus;
  if (&button == m_hash) return LongPress::star;
  if (&button == m_backspace) return LongPress::clear;
  return LongPress::none;
}

void KeyboardContainer::on_press_changed(Element& button, const ButtonPress& press) {
  if (long_press_of(button) == LongPress::none) return;
  auto& pressed = static_cast<ButtonElement&>(button);
  // Only a press starts the wait. Its end, wherever and however it comes,
  // stops it: a release outside the key gives no click that would, and a
  // "+" must not appear long after the finger has gone.
  if (press.cancelled || !pressed.pressed()) {
    if (m_held == &pressed) stop_long_press();
    return;
  }
  m_held = &pressed;
  m_timer.start(kLongPressSeconds);
}

void KeyboardContainer::on_timer(Timer&) {
  if (!m_held) return;
  ButtonElement* held = m_held;
  // The release that follows must not click as well. cancel_press comes
  // back through on_press_changed, which forgets the held key.
  held->cancel_press();
  std::u16string number = this->number();
  switch (long_press_of(*held)) {
    case LongPress::clear:
      number.clear();
      break;
    case LongPress::plus:
      number += u'+';
      break;
    case LongPress::star:
      number += u'*';
      break;
    case LongPress::none:
      return;
  }
  set_number(number);
}

void KeyboardContainer::stop_long_press() {
  m_timer.cancel();
  m_held = nullptr;
}

}  // namespace teldora
