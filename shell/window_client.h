#pragma once
// What the window drives: the application's frames and the events the window
// procedure has translated. The window owns no screens; it hands everything
// to its host.

#include <cstdint>
#include <string>

#include "gfx/render_surface.h"
#include "platform/window.h"

namespace teldora {

struct KeyInput {
  int code = 0;  // key code of foundation/keys.h
  bool down = false;
  bool first = true;  // false for an auto-repeat
};

struct PenInput {
  int x = 0;
  int y = 0;
  uint32_t stamp = 0;
  bool down = false;
  bool cancelled = false;
};

class WindowClient {
 public:
  virtual ~WindowClient() = default;

  // A frame: advance by dt seconds (clamped by the caller).
  virtual void tick(double dt) = 0;
  // Whether the next frame must draw (include_previous: a frame was drawn
  // before and must be covered too).
  virtual bool needs_redraw(bool include_previous) = 0;
  // Draws the whole frame into the target (the size of the client area).
  virtual void draw(RenderSurface& target) = 0;
  // Whether something moves, so that another frame must follow at the
  // display's pace even without input; false lets the loop sleep until the
  // next message or timer. Asked after a frame.
  virtual bool animating() { return needs_redraw(true); }

  // The whole frame must be drawn again (a mode switch lost it).
  virtual void redraw_all() {}
  // A full-screen display was made; the host may take a snapshot of what the
  // screen shows when no screen of its own is up yet.
  virtual void on_display_created() {}

  // Events. Keys first go to on_app_key (true: consumed).
  virtual bool on_app_key(const KeyInput&) { return false; }
  virtual void on_key(const KeyInput&) {}
  virtual void on_chars(const std::u16string&) {}
  virtual void on_pen(const PenInput&) {}
  virtual void on_pen_move(const PenInput&) {}

  // Application-wide notifications.
  virtual bool on_close() { return true; }
  virtual void on_command_line(const std::u16string&) {}
  virtual void on_activate() {}
  virtual void on_deactivate() {}
  virtual void on_help() {}
  virtual void on_resolution_changed() {}

  // For the script driver: nothing is due (no redraw, no animation, no
  // loading), the top screen's element dump, and the texts the screen shows
  // (shell/script_driver_texts.h).
  virtual bool is_idle() { return !needs_redraw(false); }
  virtual std::u16string dump() { return {}; }
  virtual std::u16string texts() { return {}; }
};

}  // namespace teldora
