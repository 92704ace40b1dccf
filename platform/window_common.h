#pragma once
// What both window backends share: the queue, the single-instance listener
// that turns hand-overs into command-line messages, text entry's state, and
// the last shown frame.

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/instance.h"
#include "platform/message_queue.h"
#include "platform/window.h"

namespace teldora {

// The input method's composition as a host reports it: UTF-8 text and a
// cursor counted in code points. The cursor becomes a UTF-16 offset (past
// both units of a surrogate pair), clamped to the text.
msg::Composition composition_from_host(std::string_view utf8, int cursor_code_points);

// Typed UTF-8 text as one msg::Char per code point (a surrogate pair stays
// in one message).
std::vector<msg::Char> chars_from_host(std::string_view utf8);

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
  bool wait_for_kind(MessageKind kind, Message& out, uint32_t ms) override {
    return m_queue.wait_for_kind(kind, out, ms);
  }
  std::vector<uint16_t> last_frame(int& width, int& height) const override;
  void paint(const uint16_t* pixels, int pitch, int width, int height) override {
    present(pixels, pitch, width, height);
  }
  void start_text_input() override { m_text_input = true; }
  void stop_text_input() override { m_text_input = false; }
  bool text_input_on() const override { return m_text_input; }
  void set_text_input_rect(int, int, int, int) override {}
  // A clipboard of the process's own (the headless one).
  std::u16string clipboard_text() override { return m_clipboard; }
  void set_clipboard_text(const std::u16string& text) override { m_clipboard = text; }
  bool caret_blinks() const override { return false; }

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

  // Takes the next message without waiting, or waits at most ms for one.
  bool take(Message& out) { return m_queue.take(out); }
  bool take_waiting(Message& out, uint32_t ms) { return m_queue.wait_for(out, ms); }
  // Shows a finished picture.
  virtual void present(const uint16_t* pixels, int pitch, int width, int height) = 0;
  // Starts listening for later starts under class_name.
  void listen(const std::u16string& class_name);
  void stop_listening() { m_server.reset(); }
  // Keeps a tightly packed copy of a shown frame.
  void keep_frame(const uint16_t* pixels, int pitch, int width, int height);

  MessageQueue m_queue;

 private:
  std::unique_ptr<InstanceServer> m_server;
  bool m_exists = false;
  bool m_captured = false;
  bool m_paint_pending = false;
  bool m_text_input = false;
  std::u16string m_clipboard;
  mutable std::mutex m_frame_lock;
  std::vector<uint16_t> m_frame;
  int m_frame_width = 0;
  int m_frame_height = 0;
};

}  // namespace teldora
