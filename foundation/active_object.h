#pragma once
// An active object: work that completes later (a timer that runs out, a
// request finished on another thread) and is then run on the UI thread.
//
// Life cycle: idle -> active (ActiveScheduler::set_active) -> queued
// (notify, from any thread) -> run (the scheduler calls run() from the UI
// thread's message loop) -> idle. ActiveScheduler::cancel takes an active or
// queued object back to idle. An object must be idle when it is destroyed.

#include <atomic>
#include <cstdint>

namespace teldora {

class ActiveObject {
 public:
  // Takes the next id of the process-wide counter (the first object gets 1).
  ActiveObject();
  // Ends the program through fatal when the object is still active.
  virtual ~ActiveObject();
  ActiveObject(const ActiveObject&) = delete;
  ActiveObject& operator=(const ActiveObject&) = delete;

  // The completion handler; called on the UI thread, after the object was
  // marked idle again.
  virtual void run() = 0;
  // Makes the outstanding request complete at once (ActiveScheduler::cancel
  // blocks until it has).
  virtual void do_cancel() = 0;

  bool is_active() const { return m_active.load(std::memory_order_acquire); }
  int id() const { return m_id; }

 private:
  friend class ActiveScheduler;

  std::atomic<bool> m_active{false};
  const int m_id;
};

}  // namespace teldora
