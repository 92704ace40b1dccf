#pragma once
// KeyboardContainer: the dialling keypad that slides over the contacts list.
// It is not a screen but a part of its host's tree ("KeyboardContainer"),
// bound by the host: the main form, where it can call, and the contact
// selector, where it only filters. The typed number lives in the text
// element "text_button_call" (there is no other copy); every change of it is
// reported to the host, which sets the type-to-find filter from it.
//
// Long presses (0.7 s) give what a keypad has no key for: "+" on 0, "*" on
// the hash key, and a cleared number on back space. A press that ends
// anywhere (released inside or outside, or cancelled) stops the long-press
// wait, so a key slid off and released outside types nothing at all.

#include <string>

#include "foundation/timer.h"
#include "foundation/timer_listener.h"
#include "ui/binding_role.h"

namespace teldora {

class ButtonElement;
class Element;
class LoadedSkin;
class TextElement;

// What the host screen hears from its keypad.
class KeypadListener {
 public:
  virtual ~KeypadListener() = default;
  // The number changed (typed, erased, cleared, or emptied by close).
  virtual void number_changed(const std::u16string& text) = 0;
  // The panel was closed (after the number was emptied).
  virtual void keypad_closed() = 0;
  // The call button was clicked with the number shown.
  virtual void call(const std::u16string& number) = 0;
};

class KeyboardContainer : public ButtonRole, public TimerListener {
 public:
  static constexpr double kLongPressSeconds = 0.7;

  // listener is not owned and outlives the keypad.
  KeyboardContainer(const LoadedSkin& skin, KeypadListener& listener);
  ~KeyboardContainer() override;
  KeyboardContainer(const KeyboardContainer&) = delete;
  KeyboardContainer& operator=(const KeyboardContainer&) = delete;

  // Finds "KeyboardContainer" in the host's tree and, inside it, "button0"
  // to "button9", "button_backspace", "button_hash", "button_call",
  // "text_button_call" and "button_close" (each required: NodeNotFound
  // otherwise), becomes the buttons' handler, hides back space and shows
  // close. Called again whenever the host rebuilds its tree; the panel's
  // own visibility is the host's to set when it builds.
  void bind(Element& root);

  // Shows or hides the call button, empties the number without telling the
  // listener, and shows the panel with its transition.
  void open(bool show_call);
  // Only while the panel is visible: empties the number (the listener hears
  // it), hides the panel (through its transition when animate) and tells
  // the listener keypad_closed().
  void close(bool animate);
  // Shows text as the number, swaps back space and close, and tells the
  // listener number_changed(text).
  void set_number(const std::u16string& text);
  // The number shown; empty before bind.
  const std::u16string& number() const;
  // Whether the panel is visible.
  bool is_open() const;
  // Whether a long press is being timed (for tests and the host).
  bool long_press_pending() const { return m_timer.is_pending(); }

  // ButtonHandler
  void on_click(Element& button, const ButtonClick& click) override;
  void on_press_changed(Element& button, const ButtonPress& press) override;
  // TimerListener: the held key's long press.
  void on_timer(Timer& timer) override;

 private:
  // The long-press role of a button, or none for the others.
  enum class LongPress { none, plus, star, clear };
  LongPress long_press_of(const Element& button) const;
  void stop_long_press();

  KeypadListener& m_listener;
  Timer m_timer;
  Element* m_panel = nullptr;
  TextElement* m_number_text = nullptr;
  ButtonElement* m_digits[10] = {};
  ButtonElement* m_backspace = nullptr;
  ButtonElement* m_hash = nullptr;
  ButtonElement* m_call = nullptr;
  ButtonElement* m_close = nullptr;
  ButtonElement* m_held = nullptr;  // the button whose long press is timed
};

}  // namespace teldora
