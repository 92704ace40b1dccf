#pragma once

namespace teldora {

class Timer;

// Told when a Timer runs out; called on the UI thread.
class TimerListener {
 public:
  virtual ~TimerListener() = default;
  virtual void on_timer(Timer& timer) = 0;
};

}  // namespace teldora
