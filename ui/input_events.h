#pragma once
// The input records the window layer fills and the element tree routes.
// Positions are absolute screen pixels.

#include <cstdint>

namespace teldora {

struct PenEvent {
  int32_t x = 0;
  int32_t y = 0;
  int32_t stamp = 0;    // from the window layer, passed through unchanged
  int32_t pointer = 0;  // 0 for the stylus (the only pointer the window sends)
  bool down = false;    // true for a press, false for a release
  bool cancelled = false;  // the stroke ended without a release

  // What an element sends a child that held the capture when the stroke
  // must end without a release.
  static PenEvent cancel() { return PenEvent{0, 0, 0, 0, false, true}; }
};

struct PenMoveEvent {
  int32_t x = 0;
  int32_t y = 0;
  int32_t stamp = 0;
};

struct KeyEvent {
  int32_t code = 0;    // key code (foundation/keys.h)
  bool down = false;   // press or release
  bool first = true;   // false only for an auto-repeated press
};

}  // namespace teldora
