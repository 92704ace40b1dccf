#pragma once
// The thread-safe message queue behind both window backends, with the
// window's periodic timers. Timer messages are made when the queue is empty
// and a timer is due, at most one per timer and wait, as a window system does.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>

#include "platform/window_message.h"

namespace teldora {

class MessageQueue {
 public:
  // Any thread. The waker (if set) is called after the message is queued, so
  // that a backend blocked in its own event wait wakes up.
  void post(Message message);
  void set_waker(std::function<void()> waker);

  // Takes the next message, or a due timer's message; false when neither.
  bool take(Message& out);
  // Waits until a message is there or ms have passed (blocking in the
  // queue's condition variable); false on time-out.
  bool wait_for(Message& out, uint32_t ms);
  // Waits at most ms for the first message of this kind, leaving the others.
  bool wait_for_kind(MessageKind kind, Message& out, uint32_t ms);
  // Milliseconds until the next timer is due (0 when one is due), or
  // UINT32_MAX when no timer runs.
  uint32_t next_timer_in() const;

  void set_timer(uint32_t id, uint32_t period_ms);
  void kill_timer(uint32_t id);
  size_t size() const;

 private:
  bool take_locked(Message& out);

  struct TimerState {
    uint32_t period = 0;
    uint32_t due = 0;
  };
  mutable std::mutex m_lock;
  std::condition_variable m_ready;
  std::deque<Message> m_messages;
  std::map<uint32_t, TimerState> m_timers;
  std::function<void()> m_waker;
};

}  // namespace teldora
