#pragma once
// The active object behind a Timer: due at a tick count, completed by the
// scheduler's timer processing, and run by calling its owner.

#include <cstdint>

#include "foundation/active_object.h"

namespace teldora {

class Timer;

class TimerObject : public ActiveObject {
 public:
  explicit TimerObject(Timer& owner) : m_owner(owner) {}

  // Cancels a pending wait, then waits again: due = now + seconds, rounded to
  // the nearest millisecond.
  void start(double seconds);

  void run() override;
  // Makes the timer due now, so that it completes at once.
  void do_cancel() override;

  uint32_t due() const { return m_due; }

 private:
  Timer& m_owner;
  uint32_t m_due = 0;  // tick count in milliseconds
};

}  // namespace teldora
