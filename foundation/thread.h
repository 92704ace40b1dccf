#pragma once
// Runs a function once on a new thread: subclasses provide run().
//
// is_running is true from a successful start until run has returned; the
// thread clears it as its last action, and the UI thread polls it (once a
// frame during start-up). Destroying the object does not wait for the
// thread: an owner whose run uses the object's members must see is_running
// false (or call wait) before destroying it.

#include <atomic>
#include <memory>
#include <thread>

namespace teldora {

class Thread {
 public:
  Thread();
  virtual ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts run on a new thread. False when a thread is already running for
  // this object, or when none could be created.
  bool start();
  bool is_running() const;
  // Blocks until the thread started last has finished (at once when none).
  void wait();

 protected:
  virtual void run() = 0;

 private:
  // Outlives the object, so the thread's last write never lands in freed
  // memory when the owner does not wait.
  std::shared_ptr<std::atomic<bool>> m_running;
  std::thread m_thread;
};

}  // namespace teldora
