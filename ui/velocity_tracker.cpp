/*
 * Turns a stroke's points into a speed: press resets the state, moves outside the dead zone add a
 * sample and recompute, and release runs one last move, so a pen held still for 251 ms before
 * lifting gives 0.
 */
#include "ui/velocity_tracker.h"

#include <cstdlib>

namespace teldora {

void VelocityTracker::press(const PenEvent& event) {
  m_press = event;
  m_vx = 0.0;
  m_vy = 0.0;
  m_dead_zone = 0.0;
  m_samples.clear();
  m_samples.push_back({event.x, event.y, event.stamp});
  m_pen_down = true;
  m_last_recorded = {event.x, event.y};
  m_last_displacement = {0, 0};
}

void VelocityTracker::move(int32_t x, int32_t y, int32_t stamp) {
  // Once m_dead_zone is -1.0 this test is off, so a pen coming back to its press point is still
  // recorded.
  if (m_dead_zone == 0.0 && std::abs(int64_t(x) - m_press.x) <= kDeadZone &&
      std::abs(int64_t(y) - m_press.y) <= kDeadZone)
    return;
  m_dead_zone = -1.0;
  m_last_displacement = {x - m_last_recorded.x, y - m_last_recorded.y};
  m_last_recorded = {x, y};
  m_samples.push_back({x, y, stamp});
  if (m_samples.size() > kMaxSamples) m_samples.pop_front();
  // Stamps are differenced in 64 bits: the window's counter may wrap.
  while (!m_samples.empty() && int64_t(stamp) - m_samples.front().stamp >= kWindowMs)
    m_samples.pop_front();
  const int64_t span = m_samples.empty() ? 0 : int64_t(stamp) - m_samples.front().stamp;
  if (span < kMinSpanMs) {
    m_vx = 0.0;
    m_vy = 0.0;
    return;
  }
  const Sample& oldest = m_samples.front();
  // From x 160 to x 100 in 80 ms gives 60 * 1000 / 80 = 750.
  m_vx = double((int64_t(oldest.x) - x) * 1000 / span);
  m_vy = double((int64_t(oldest.y) - y) * 1000 / span);
}

void VelocityTracker::release(const PenEvent& event) {
  move(event.x, event.y, event.stamp);
  m_pen_down = false;
}

}  // namespace teldora
