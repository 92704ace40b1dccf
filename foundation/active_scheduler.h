#pragma once
// The active scheduler: runs completed active objects and due timers on the
// UI thread.
//
// It stands in for a hidden window of the UI thread: completions wake it with
// a msg::SchedulerWake posted to the main window, and its one window timer
// (id kTimerId) wakes it when the nearest timer object is due. The window procedure hands every message to handle_message first.
//
// One scheduler exists at a time (the window object's); active objects and
// timers reach it through instance().

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>

namespace teldora {

class ActiveObject;
class TimerObject;
class Window;
struct Message;

class ActiveScheduler {
 public:
  // The window's timer id that the scheduler keeps for itself.
  static constexpr uint32_t kTimerId = 0x7A11;

  // Messages go to window, which must outlive the scheduler. A second
  // scheduler ends the program through fatal.
  explicit ActiveScheduler(Window& window);
  // Ends the program through fatal while any active object is still active.
  ~ActiveScheduler();
  ActiveScheduler(const ActiveScheduler&) = delete;
  ActiveScheduler& operator=(const ActiveScheduler&) = delete;

  // The scheduler that exists, or null.
  static ActiveScheduler* instance();

  // UI thread: marks a active (it now waits for its completion). Fatal when
  // it already is.
  void set_active(ActiveObject& a);
  // Any thread: a's request has completed; a is queued and run from the next
  // msg::SchedulerWake message. Fatal when a is not active.
  void notify(ActiveObject& a);
  // UI thread: runs every completion queued so far, in completion order.
  void process_actives();
  // UI thread: when a is active, calls its do_cancel and blocks until its
  // completion has arrived, then takes it off the queue without running it.
  // Completions of other objects announced meanwhile still run later.
  void cancel(ActiveObject& a);

  // UI thread: notifies every due timer object and sets the window timer
  // for the nearest of the others.
  void process_timers();
  // UI thread: appends a timer object (already active) to the timer list and
  // processes timers.
  void add_timer(TimerObject& timer);

  // The window procedure's share: runs process_actives on msg::SchedulerWake
  // and process_timers on the scheduler's own timer message. True when the
  // message was the scheduler's (it needs nothing else then).
  bool handle_message(const Message& message);

  // The wait in milliseconds that the last process_timers set the window
  // timer to, or none when no timer was waiting.
  std::optional<uint32_t> armed_wait() const { return m_armed_wait; }

  // Active objects that are marked active now.
  int active_count() const { return m_active_counter.load(); }

 private:
  // Off the ready queue when there; true when a was taken. Lock held.
  bool take_ready_locked(ActiveObject& a);

  Window& m_window;
  std::mutex m_lock;  // guards both lists
  std::atomic<int> m_active_counter{0};
  std::list<ActiveObject*> m_ready;         // not owned, in completion order
  std::list<TimerObject*> m_timers;    // not owned, in start order
  std::optional<uint32_t> m_armed_wait;
};

}  // namespace teldora
