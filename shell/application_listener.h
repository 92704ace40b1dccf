#pragma once
// Application-wide events, for the main form: command lines of later starts,
// closing, activation, help, a new screen size, the screen stack's changes,
// and every key before the screens see it.

#include <string>

#include "ui/input_events.h"

namespace teldora {

class Element;

class ApplicationListener {
 public:
  virtual ~ApplicationListener() = default;
  // By default brings the window to the front.
  virtual void on_command_line(const std::u16string& text);
  // True allows the window to close.
  virtual bool on_close() { return true; }
  virtual void on_screen_pushed(Element*) {}
  virtual void on_screen_popped(Element*) {}
  virtual void on_resolution_changed() {}
  virtual void on_help() {}
  virtual void on_deactivate() {}
  virtual void on_activate() {}
  // True when the key was consumed.
  virtual bool on_app_key(const KeyEvent&) { return false; }
};

}  // namespace teldora
