/*
 * Forwards a Timer's calls to its TimerObject, which waits in the active scheduler and calls
 * on_timer when it runs.
 */
#include "foundation/timer.h"

#include "foundation/active_scheduler.h"
#include "foundation/timer_listener.h"
#include "foundation/timer_object.h"

namespace teldora {

Timer::Timer(TimerListener* listener)
    : m_object(std::make_unique<TimerObject>(*this)), m_listener(listener) {}

Timer::~Timer() { cancel(); }

void Timer::start(double seconds) { m_object->start(seconds); }

void Timer::cancel() {
  if (!m_object->is_active()) return;
  // Unlike start, this tolerates a missing scheduler, so a Timer may be destroyed after it.
  if (ActiveScheduler* s = ActiveScheduler::instance()) s->cancel(*m_object);
}

bool Timer::is_pending() const { return m_object->is_active(); }

void Timer::on_timer() {
  if (m_listener != nullptr) m_listener->on_timer(*this);
}

}  // namespace teldora
