#include "foundation/thread.h"

#include <system_error>

namespace teldora {

Thread::Thread() : m_running(std::make_shared<std::atomic<bool>>(false)) {}

Thread::~Thread() {
  // Closes the handle without waiting.
  if (m_thread.joinable()) m_thread.detach();
}

bool Thread::start() {
  if (m_running->load(std::memory_order_acquire)) return false;
  // The previous thread has finished its run; its last instructions may
  // still be executing.
  if (m_thread.joinable()) m_thread.join();
  m_running->store(true, std::memory_order_release);
  try {
    // Nothing to initialise per thread on this platform (no COM apartments).
    m_thread = std::thread([this, running = m_running] {
      run();
      running->store(false, std::memory_order_release);
    });
  } catch (const std::system_error&) {
    m_running->store(false, std::memory_order_release);
    return false;
  }
  return true;
}

bool Thread::is_running() const { return m_running->load(std::memory_order_acquire); }

void Thread::wait() {
  if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

}  // namespace teldora
