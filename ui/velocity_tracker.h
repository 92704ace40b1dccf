#pragma once
// Turns the pen samples of one stroke into a fling speed.
//
// Samples are recorded only once the pen has left a dead zone of 9 pixels
// around its press point (in x or in y); at most 25 are kept, none older
// than 250 ms before the newest. The speed is the distance from the oldest
// kept sample to the newest over their time span, in pixels per second
// (whole numbers, truncated towards zero), pointing against the pen's
// motion; over less than 50 ms it is 0.

#include <cstddef>
#include <cstdint>
#include <deque>

#include "gfx/point.h"
#include "ui/input_events.h"

namespace teldora {

class VelocityTracker {
 public:
  struct Sample {
    int32_t x = 0;
    int32_t y = 0;
    int32_t stamp = 0;  // milliseconds
  };

  static constexpr int32_t kDeadZone = 9;
  static constexpr size_t kMaxSamples = 25;
  static constexpr int32_t kWindowMs = 251;  // samples this much older are dropped
  static constexpr int32_t kMinSpanMs = 50;

  void press(const PenEvent& event);
  void move(int32_t x, int32_t y, int32_t stamp);
  // Records the release point like a move, then the pen is up.
  void release(const PenEvent& event);
  // The stroke ended without a release: the pen is up, nothing recorded.
  void cancel() { m_pen_down = false; }

  double vx() const { return m_vx; }
  double vy() const { return m_vy; }
  // 0.0 while the pen has stayed near its press point, -1.0 once it has
  // left it (and before any press).
  double dead_zone() const { return m_dead_zone; }
  bool left_dead_zone() const { return m_dead_zone == -1.0; }
  bool pen_down() const { return m_pen_down; }
  const PenEvent& press_event() const { return m_press; }
  const std::deque<Sample>& samples() const { return m_samples; }
  // The newest recorded point minus the one recorded before it (the press
  // point for the first one out of the dead zone); (0, 0) until the pen
  // has left the dead zone. Samples dropped for their age still count as
  // the one before, so a slow drag moves as far as the pen.
  Point last_displacement() const { return m_last_displacement; }

 private:
  double m_vx = 0.0;
  double m_vy = 0.0;
  double m_dead_zone = -1.0;
  PenEvent m_press;
  std::deque<Sample> m_samples;
  bool m_pen_down = false;
  Point m_last_recorded;
  Point m_last_displacement;
};

}  // namespace teldora
