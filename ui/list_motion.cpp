/*
 * Moves a list's content by keeping one offset and one velocity, and changes them for pen drags,
 * flings and ticks. A drag changes the offset directly, while a release only sets the velocity
 * that advance then applies. Within a tick, slow_down has to bring the velocity to exactly 0
 * before spring_back does anything.
 */
#include "ui/list_motion.h"

#include <algorithm>
#include <cmath>

namespace teldora {

double move_towards(double value, double target, double step) {
  if (value < target) return std::min(value + step, target);
  return std::max(value - step, target);
}

void ListMotion::close_up(double d, bool at_start) {
  // With offset -30 and d 50 the content moves 30 and stops at 0.
  if (at_start && m_offset <= 0) {
    m_offset += std::min(d, -m_offset);
  } else {
    m_offset += d;
  }
}

void ListMotion::rest_at(double offset) {
  m_offset = offset;
  m_velocity = 0.0;
}

void ListMotion::drag(int32_t dy, const ScrollEnds& ends) {
  const double over_top = ends.over_top(m_offset);
  const double over_bottom = ends.over_bottom(m_offset);
  double factor = 1.0;
  if (dy > 0 && ends.at_start && over_top > 0) {
    // At height 200 and 50 px past the top the factor is 0.5, so a 10 px drag moves 5 px.
    factor = std::max(0.0, 1.0 - 2.0 * over_top / ends.height);
  } else if (dy < 0 && ends.at_end && over_bottom > 0) {
    factor = std::max(0.0, 1.0 - 2.0 * over_bottom / ends.height);
  }
  m_offset += dy * factor;
}

void ListMotion::release(double fling, const ScrollEnds& ends) {
  const bool over_start = ends.at_start && ends.over_top(m_offset) > 0;
  const bool over_end = ends.at_end && ends.over_bottom(m_offset) > 0;
  if (over_start || over_end) {
    m_velocity = 0.0;
  } else {
    m_velocity = std::clamp(fling, -kMaxFling, kMaxFling);
  }
}

void ListMotion::pin_ends(const ScrollEnds& ends) {
  // The start is checked last so that it wins when the content is shorter than the list and both
  // ends count as stretched.
  if (ends.at_end && ends.over_bottom(m_offset) > 0) rest_at(ends.end_rest());
  if (ends.at_start && ends.over_top(m_offset) > 0) rest_at(ends.border_min);
}

void ListMotion::advance(double seconds) { m_offset += m_velocity * seconds; }

void ListMotion::slow_down(double seconds, bool held, const ScrollEnds& ends) {
  // The constant 9 lets the velocity reach 0; purely proportional friction would only approach it,
  // and spring_back would not start.
  double friction = std::abs(m_velocity) * 2 + 9;
  if (held) friction *= 5;
  m_velocity = move_towards(m_velocity, 0.0, friction * seconds);

  const double over_bottom = ends.over_bottom(m_offset);
  const double over_top = ends.over_top(m_offset);
  if (m_velocity < 0 && ends.at_end && over_bottom > 0) {
    m_velocity = move_towards(m_velocity, 0.0, (over_bottom + 1) * kBrake * seconds);
  } else if (m_velocity > 0 && ends.at_start && over_top > 0) {
    m_velocity = move_towards(m_velocity, 0.0, (over_top + 1) * kBrake * seconds);
  }
}

void ListMotion::spring_back(double seconds, const ScrollEnds& ends) {
  if (m_velocity != 0.0) return;
  // Equality matters: a short list resting at its start stays in this branch instead of being
  // pulled towards its end.
  if (ends.at_start && ends.over_top(m_offset) >= 0) {
    m_offset = move_towards(m_offset, ends.border_min, kSpringSpeed * seconds);
  } else if (ends.at_end && ends.over_bottom(m_offset) >= 0) {
    m_offset = move_towards(m_offset, ends.end_rest(), kSpringSpeed * seconds);
  }
}

}  // namespace teldora
