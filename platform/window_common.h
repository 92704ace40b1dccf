#pragma once
// What both window backends share: the queue, the single-instance listener
// that turns hand-overs into copy-data messages, and the last shown frame.

#include <memory>
#include <mutex>
#include <vector>

#include "platform/instance.h"
#include "platform/message_queue.h"
#include "platform/window.h"

namespace teldora {

class WindowCommon : public Window {
 public:
  void post(Message message) override { m_queue.post(std::move(message)); }
  void set_timer(uint32_t id, uint32_t period_ms) override { m_queue.set_timer(id, period_ms); }
  void kill_timer(uint32_t id) override { m_queue.kill_timer(id); }
  size_t pending() const override { return m_queue.size(); }
  bool wait_for_id(uint32_t id, Message& out, uint32_t ms) override {
    return m_queue.wait_for_id(id, out, ms);
  }
  std::vector<uint16_t> last_frame(int& width, int& height) const override;

 protected:
  // Starts listening for later starts under class_name.
  void listen(const std::u16string& class_name);
  void stop_listening() { m_server.reset(); }
  // Keeps a tightly packed copy of a shown frame.
  void keep_frame(const uint16_t* pixels, int pitch, int width, int height);

  MessageQueue m_queue;

 private:
  std::unique_ptr<InstanceServer> m_server;
  mutable std::mutex m_frame_lock;
  std::vector<uint16_t> m_frame;
  int m_frame_width = 0;
  int m_frame_height = 0;
};

}  // namespace teldora
