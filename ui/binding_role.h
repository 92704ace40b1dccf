#pragma once
// What a screen hands the elements it binds: at once the handler of their
// clicks and the observer of their placement. A screen with several groups
// of buttons may use one role per group, so that each role's on_click knows
// its own buttons.

#include "ui/button_handler.h"
#include "ui/element_observer.h"

namespace teldora {

class BindingRole : public ButtonHandler, public ElementObserver {};

// Elements other than buttons that report clicks to a handler (multi-nodes
// and the rows screens build) implement this, so that screens bind them by
// id like buttons.
class HandlerBindable {
 public:
  virtual ~HandlerBindable() = default;
  virtual void set_handler(ButtonHandler* handler) = 0;
};

// The ready-made role for buttons: on_click is the screen's to write; the
// other notifications do nothing.
class ButtonRole : public BindingRole {};

}  // namespace teldora
