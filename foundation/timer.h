#pragma once
// A one-shot timer for screens: start(seconds) and the listener's on_timer
// runs once that much later, on the UI thread (from the active scheduler's
// timer message). Starting it again before then restarts the wait;
// cancelling it means the listener is not called.

#include <memory>

namespace teldora {

class TimerListener;
class TimerObject;

class Timer {
 public:
  // listener is not owned; it must outlive the timer's pending waits.
  explicit Timer(TimerListener* listener);
  // Cancels a pending wait.
  ~Timer();
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  // Needs the active scheduler (fatal without one).
  void start(double seconds);
  void cancel();
  bool is_pending() const;

  void set_listener(TimerListener* listener) { m_listener = listener; }

 private:
  friend class TimerObject;
  void on_timer();

  std::unique_ptr<TimerObject> m_object;
  TimerListener* m_listener;
};

}  // namespace teldora
