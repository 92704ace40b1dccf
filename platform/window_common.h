#pragma once
// What both window backends share: the queue, the single-instance listener
// that turns hand-overs into copy-data messages, and the last shown frame.

#include <memory>
#include <mutex>
#include <vector>

#include "platform/instance.h"
#include "platform/font_rasterizer.h"
#include "platform/message_queue.h"
#include "platform/text_field.h"
#include "platform/window.h"

namespace teldora {

class WindowCommon : public Window {
 public:
  bool create(const std::u16string& class_name, const std::u16string& title) override;
  bool exists() const override { return m_exists; }
  void destroy() override;
  void capture_pen() override;
  void release_pen() override;
  void invalidate() override;
  void post(Message message) override { m_queue.post(std::move(message)); }
  void set_timer(uint32_t id, uint32_t period_ms) override { m_queue.set_timer(id, period_ms); }
  void kill_timer(uint32_t id) override { m_queue.kill_timer(id); }
  size_t pending() const override { return m_queue.size(); }
  bool wait_for_id(uint32_t id, Message& out, uint32_t ms) override {
    return m_queue.wait_for_id(id, out, ms);
  }
  std::vector<uint16_t> last_frame(int& width, int& height) const override;
  void paint(const uint16_t* pixels, int pitch, int width, int height) override;
  TextField& create_text_field(bool multiline) override;
  void destroy_text_field() override;
  TextField* text_field() override { return m_field.get(); }

 protected:
  // The backend's part of showing and hiding the window, and of the pen
  // capture.
  virtual void show_window(const std::u16string&) {}
  virtual void hide_window() {}
  virtual void set_host_capture(bool) {}
  // The pen capture ended without a release (the window lost its focus).
  void capture_lost();
  // Called by present(): the asked-for paint is done.
  void painted() { m_paint_pending = false; }

  // Takes the next message for the application: input meant for the text
  // field is handed to it here and not returned.
  bool take(Message& out);
  bool take_waiting(Message& out, uint32_t ms);
  // Shows a finished picture (paint's, with the field drawn over it).
  virtual void present(const uint16_t* pixels, int pitch, int width, int height) = 0;
  // Whether the caret shows now (it blinks in a real window).
  virtual bool caret_visible() const { return true; }
  virtual void field_changed_place() {}
  FontRasterizer& rasterizer();
  // Starts listening for later starts under class_name.
  void listen(const std::u16string& class_name);
  void stop_listening() { m_server.reset(); }
  // Keeps a tightly packed copy of a shown frame.
  void keep_frame(const uint16_t* pixels, int pitch, int width, int height);

  MessageQueue m_queue;

 private:
  bool route_to_field(const Message& m);

  std::unique_ptr<InstanceServer> m_server;
  std::unique_ptr<FontRasterizer> m_rasterizer;
  std::unique_ptr<TextField> m_field;
  std::vector<uint16_t> m_compose;
  bool m_field_pen = false;
  bool m_exists = false;
  bool m_captured = false;
  bool m_paint_pending = false;
  bool m_shift = false;
  bool m_ctrl = false;
  mutable std::mutex m_frame_lock;
  std::vector<uint16_t> m_frame;
  int m_frame_width = 0;
  int m_frame_height = 0;
};

}  // namespace teldora
