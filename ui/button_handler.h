#pragma once
// What a button tells the screen that bound it. The multi-node element uses
// the same interface with meanings of its own; a handler tells the cases
// apart by the element it is given.

#include <cstdint>

namespace teldora {

class Element;

// Where the click happened: the pen's release, or the button's centre for
// a bound key.
struct ButtonClick {
  int32_t x = 0;
  int32_t y = 0;
};

// The button's pressed state changed; cancelled when the press ended
// without a click (cancelled stroke, disabled button).
struct ButtonPress {
  int32_t x = 0;
  int32_t y = 0;
  bool cancelled = false;
};

// A pen move while pressed. The handler sets carry_x and carry_y (0 on
// entry) to the part of (dx, dy) it did not use; the button adds that part
// to the next delta.
struct ButtonDrag {
  int32_t x = 0;
  int32_t y = 0;
  int32_t dx = 0;
  int32_t dy = 0;
  int32_t carry_x = 0;
  int32_t carry_y = 0;
};

class ButtonHandler {
 public:
  virtual ~ButtonHandler() = default;
  virtual void on_click(Element& button, const ButtonClick& click) = 0;
  virtual void on_press_changed(Element& button, const ButtonPress& press) {
    (void)button;
    (void)press;
  }
  virtual void on_drag(Element& button, ButtonDrag& drag) {
    (void)button;
    (void)drag;
  }
};

}  // namespace teldora
