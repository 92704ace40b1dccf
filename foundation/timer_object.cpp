#include "foundation/timer_object.h"

#include "foundation/active_scheduler.h"
#include "foundation/log.h"
#include "foundation/timer.h"
#include "platform/clock.h"

namespace teldora {

namespace {

ActiveScheduler& scheduler() {
  ActiveScheduler* s = ActiveScheduler::instance();
  if (s == nullptr) fatal(u"Timer::start()", u"no active scheduler");
  return *s;
}

}  // namespace

void TimerObject::start(double seconds) {
  ActiveScheduler& s = scheduler();
  if (is_active()) s.cancel(*this);
  // Waits beyond half the tick count's range would read as past; NaN and
  // negative waits are due at once.
  double ms = seconds * 1000.0 + 0.5;
  if (!(ms >= 0.0)) ms = 0.0;
  if (ms > 2147483647.0) ms = 2147483647.0;
  m_due = tick_count() + uint32_t(ms);
  s.set_active(*this);
  s.add_timer(*this);
}

void TimerObject::run() { m_owner.on_timer(); }

void TimerObject::do_cancel() {
  m_due = tick_count();
  scheduler().process_timers();
}

}  // namespace teldora
