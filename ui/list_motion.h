#pragma once
// ListMotion: where a list's content lies and how it moves. The offset is
// the y of the top of the first loaded item, relative to the list's top
// edge, in pixels; the velocity is in pixels per second, positive moving
// the content down.
//
// The pen drags the content, following less and less past an end (a
// rubber band that stops at half the list's height); a release flings it
// (at most 1000 px/s) unless an end is stretched; friction slows a fling,
// a stretched end brakes it harder, and once at rest a stretched end
// springs back at 400 px/s. The list tells each step where its ends lie
// (ScrollEnds); the motion keeps no other state.

#include <cstdint>

namespace teldora {

// The list's extent as the motion sees it at one step.
struct ScrollEnds {
  int32_t height = 0;      // the list's height
  int32_t border_min = 0;  // the first item's top when the list rests at its start
  int32_t border_max = 0;  // room kept below the last item when it rests at its end
  int32_t content = 0;     // the height of the loaded items
  bool at_start = false;   // the first item of the sequence is loaded
  bool at_end = false;     // the last item of the sequence is loaded

  // How far the content is pulled past its start (positive) for offset.
  double over_top(double offset) const { return offset - border_min; }
  // How far the content is pushed past its end (positive) for offset.
  double over_bottom(double offset) const {
    return (height - border_max - content) - offset;
  }
  // The offset at which the end rests.
  int32_t end_rest() const { return height - border_max - content; }
};

class ListMotion {
 public:
  static constexpr double kSpringSpeed = 400.0;  // px/s back to an end
  static constexpr double kMaxFling = 1000.0;    // px/s
  static constexpr double kBrake = 50.0;         // per second and pixel past an end

  double offset() const { return m_offset; }
  double velocity() const { return m_velocity; }
  void set_offset(double offset) { m_offset = offset; }
  void set_velocity(double velocity) { m_velocity = velocity; }

  // Moves the content by d pixels without changing its velocity (items
  // growing or shrinking above what must stay put, a key scroll).
  void shift(double d) { m_offset += d; }
  // A removed item above the anchor shrank by d: the content below closes
  // up, but at the very start (at_start, offset not above 0) only as far as
  // the list's top.
  void close_up(double d, bool at_start);
  // At rest at offset.
  void rest_at(double offset);
  void stop() { m_velocity = 0.0; }

  // The pen moved the content by dy pixels (height must not be 0): past a
  // stretched end the content follows by 1 − 2 × stretch / height, never
  // less than 0.
  void drag(int32_t dy, const ScrollEnds& ends);
  // The pen let go with the tracker's fling speed: the motion flings,
  // clamped to kMaxFling, unless an end is stretched (the spring takes
  // over from rest).
  void release(double fling, const ScrollEnds& ends);
  // Keeps a growing list from stretching past its ends: the content rests
  // at the end, then at the start.
  void pin_ends(const ScrollEnds& ends);

  // One tick of seconds: the content moves by the velocity.
  void advance(double seconds);
  // Friction (five times as strong while the pen holds the content), then
  // the brake of a stretched end; the velocity falls towards 0 and never
  // crosses it.
  void slow_down(double seconds, bool held, const ScrollEnds& ends);
  // At rest with the pen up, a stretched end comes back at kSpringSpeed.
  void spring_back(double seconds, const ScrollEnds& ends);

 private:
  double m_offset = 0.0;
  double m_velocity = 0.0;
};

// Moves value towards target by step, stopping at the target.
double move_towards(double value, double target, double step);

}  // namespace teldora
