/*
 * Queues messages from any thread and makes timer messages on demand under the same lock. Posted
 * messages go first, in order; a timer is looked at only when none is queued. No thread drives the
 * timers, so they fire only through take() and wait_for().
 */
#include "platform/message_queue.h"

#include <chrono>

#include "platform/clock.h"

namespace teldora {

void MessageQueue::post(Message message) {
  std::function<void()> waker;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (message.time == 0) message.time = tick_count();
    m_messages.push_back(std::move(message));
    waker = m_waker;
  }
  // Wakes all waiters, since one in wait_for_kind() may not want this message. The waker runs
  // outside the lock and so may call back into the queue.
  m_ready.notify_all();
  if (waker) waker();
}

void MessageQueue::set_waker(std::function<void()> waker) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_waker = std::move(waker);
}

bool MessageQueue::take_locked(Message& out) {
  if (!m_messages.empty()) {
    out = std::move(m_messages.front());
    m_messages.pop_front();
    return true;
  }
  const uint32_t now = tick_count();
  for (auto& [id, timer] : m_timers) {
    // The signed difference survives the tick count wrapping: with due 5 and now 0xFFFFFFFE it is
    // -7, not yet due.
    if (int32_t(now - timer.due) >= 0) {
      // Counted from now, so missed periods are dropped: period 100, due 1000, taken at 1350 gives
      // one message and next due 1450.
      timer.due = now + timer.period;
      out = Message(msg::Timer{id});
      out.time = now;
      return true;
    }
  }
  return false;
}

bool MessageQueue::take(Message& out) {
  std::lock_guard<std::mutex> guard(m_lock);
  return take_locked(out);
}

bool MessageQueue::wait_for(Message& out, uint32_t ms) {
  std::unique_lock<std::mutex> guard(m_lock);
  const uint32_t start = tick_count();
  for (;;) {
    if (take_locked(out)) return true;
    const uint32_t waited = tick_count() - start;
    if (waited >= ms) return false;
    uint32_t wait = ms - waited;
    const uint32_t now = tick_count();
    for (const auto& [id, timer] : m_timers) {
      int32_t until = int32_t(timer.due - now);
      if (until < 0) until = 0;
      if (uint32_t(until) < wait) wait = uint32_t(until);
    }
    // A timer can fall due after take_locked() looked; the 1 ms wait then leads to another look.
    m_ready.wait_for(guard, std::chrono::milliseconds(wait == 0 ? 1 : wait));
  }
}

// Makes no timer messages, so waiting for a timer's kind finds only posted ones.
bool MessageQueue::wait_for_kind(MessageKind kind, Message& out, uint32_t ms) {
  std::unique_lock<std::mutex> guard(m_lock);
  const uint32_t start = tick_count();
  for (;;) {
    for (auto it = m_messages.begin(); it != m_messages.end(); ++it) {
      if (it->kind() == kind) {
        out = std::move(*it);
        m_messages.erase(it);
        return true;
      }
    }
    const uint32_t waited = tick_count() - start;
    if (waited >= ms) return false;
    m_ready.wait_for(guard, std::chrono::milliseconds(ms - waited));
  }
}

uint32_t MessageQueue::next_timer_in() const {
  std::lock_guard<std::mutex> guard(m_lock);
  uint32_t best = UINT32_MAX;
  const uint32_t now = tick_count();
  for (const auto& [id, timer] : m_timers) {
    int32_t until = int32_t(timer.due - now);
    uint32_t u = until < 0 ? 0 : uint32_t(until);
    if (u < best) best = u;
  }
  return best;
}

void MessageQueue::set_timer(uint32_t id, uint32_t period_ms) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (period_ms == 0) period_ms = 1;
  m_timers[id] = TimerState{period_ms, tick_count() + period_ms};
}

void MessageQueue::kill_timer(uint32_t id) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_timers.erase(id);
}

size_t MessageQueue::size() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_messages.size();
}

}  // namespace teldora
