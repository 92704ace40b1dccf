#include "foundation/active_scheduler.h"

#include <algorithm>
#include <optional>

#include "foundation/active_object.h"
#include "foundation/log.h"
#include "foundation/singleton.h"
#include "foundation/text.h"
#include "foundation/timer_object.h"
#include "platform/clock.h"
#include "platform/window.h"

namespace teldora {

namespace {

std::atomic<ActiveScheduler*> g_instance{nullptr};

// cancel waits for wake-ups in slices of this many milliseconds.
constexpr uint32_t kCancelWaitSlice = 1000;

}  // namespace

ActiveScheduler::ActiveScheduler(Window& window) : m_window(window) {
  claim_singleton(g_instance, this);
}

ActiveScheduler::~ActiveScheduler() {
  const int counter = m_active_counter.load();
  if (counter != 0) {
    fatal(u"", u"Some active objects still live while scheduler is terminating active_counter=" +
                   format_int(counter));
  }
  m_window.kill_timer(kTimerId);
  g_instance.store(nullptr);
}

ActiveScheduler* ActiveScheduler::instance() { return g_instance.load(); }

void ActiveScheduler::set_active(ActiveObject& a) {
  if (a.is_active()) {
    fatal(u"CActiveScheduler::set_active()", u"Object " + format_int(a.id()) + u" is already active");
  }
  a.m_active.store(true, std::memory_order_release);
  m_active_counter.fetch_add(1);
}

void ActiveScheduler::notify(ActiveObject& a) {
  if (!a.is_active()) {
    fatal(u"CActiveScheduler::notify()", u"Active object " + format_int(a.id()) + u" is not active");
  }
  std::lock_guard<std::mutex> guard(m_lock);
  m_ready.push_back(&a);
  m_window.post(Message(msg::SchedulerWake{}));
}

void ActiveScheduler::process_actives() {
  for (;;) {
    ActiveObject* a = nullptr;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      if (m_ready.empty()) return;
      a = m_ready.front();
      m_ready.pop_front();
    }
    if (!a->is_active()) {
      fatal(u"CActiveScheduler::process_actives()",
            u"Active object " + format_int(a->id()) + u" is not marked active");
    }
    a->m_active.store(false, std::memory_order_release);
    m_active_counter.fetch_sub(1);
    // run may start the object again, or destroy it: nothing touches it
    // afterwards.
    a->run();
  }
}

bool ActiveScheduler::take_ready_locked(ActiveObject& a) {
  auto it = std::find(m_ready.begin(), m_ready.end(), &a);
  if (it == m_ready.end()) return false;
  m_ready.erase(it);
  a.m_active.store(false, std::memory_order_release);
  m_active_counter.fetch_sub(1);
  return true;
}

void ActiveScheduler::cancel(ActiveObject& a) {
  if (!a.is_active()) return;
  a.do_cancel();
  bool took_wake_up = false;
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(m_lock);
      if (take_ready_locked(a)) break;
    }
    // The completion announces itself with a wake-up; the other messages
    // stay queued in their order.
    Message wake_up;
    if (m_window.wait_for_kind(MessageKind::SchedulerWake, wake_up, kCancelWaitSlice))
      took_wake_up = true;
  }
  // A wake-up taken here may have announced other completions too.
  if (took_wake_up) m_window.post(Message(msg::SchedulerWake{}));
}

void ActiveScheduler::add_timer(TimerObject& timer) {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_timers.push_back(&timer);
  }
  process_timers();
}

void ActiveScheduler::process_timers() {
  m_window.kill_timer(kTimerId);
  const uint32_t now = tick_count();
  // None while no waiting timer needs the window timer; any wait can be
  // the nearest, however long.
  std::optional<int64_t> nearest;
  std::list<TimerObject*> due;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto it = m_timers.begin(); it != m_timers.end();) {
      // Signed difference: right across the tick count's wrap.
      const int64_t wait = int32_t((*it)->due() - now);
      if (wait < 1) {
        due.push_back(*it);
        it = m_timers.erase(it);
      } else {
        nearest = std::min(nearest.value_or(wait), wait);
        ++it;
      }
    }
  }
  // notify takes the lock itself; start order is kept.
  for (TimerObject* timer : due) notify(*timer);
  m_armed_wait.reset();
  if (nearest) {
    m_armed_wait = uint32_t(*nearest);
    m_window.set_timer(kTimerId, *m_armed_wait);
  }
}

bool ActiveScheduler::handle_message(const Message& message) {
  if (message.is(MessageKind::SchedulerWake)) {
    process_actives();
    return true;
  }
  const msg::Timer* timer = message.as<msg::Timer>();
  if (timer && timer->id == kTimerId) {
    process_timers();
    return true;
  }
  return false;
}

}  // namespace teldora
