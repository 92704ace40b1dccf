#pragma once
// The Application: the stack of screens with their transitions and the
// dimmed picture below an overlay, the frames (tick, whether to draw, draw),
// input to the top screen, and application-wide events to its listener. It
// owns the window (MainWindow), through which the display modes are reached.
//
// Screens belong to their owners; the stack only points at them. One
// Application exists at a time.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "foundation/screen_info.h"
#include "gfx/font_rep.h"
#include "gfx/render_surface.h"
#include "gfx/rgba.h"
#include "shell/application_listener.h"
#include "shell/main_window.h"
#include "shell/window_client.h"
#include "ui/app_services.h"

namespace teldora {

class Element;
class VisibilityTransition;
class Window;

class Application : public WindowClient, public AppServices {
 public:
  // Registers the element types, then makes the window (not shown before
  // this). A second Application is a fatal error.
  Application(const std::u16string& name, std::unique_ptr<Window> window);
  ~Application() override;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  static Application* instance() { return s_instance; }

  // Where the frame-time display reads the time (tests replace it).
  using TickSource = uint32_t (*)();
  static void set_tick_source(TickSource source);

  // Makes screen the top. overlay: drawn over a dimmed picture of the screen
  // below, appearing through its own show transition. Otherwise, animated:
  // a screen transition made from the screen's own transition plays between
  // pictures of the old and the new screen.
  void push(Element* screen, Push how) override;
  // Removes screen from the stack; false when it is not there.
  bool pop(Element* screen, bool animate) override;
  Element* top() const { return m_stack.empty() ? nullptr : m_stack.back().screen; }
  bool top_is_overlay() const { return !m_stack.empty() && m_stack.back().overlay; }
  size_t depth() const { return m_stack.size(); }
  bool on_stack(const Element* screen) const;

  // Lays a screen out over the client area.
  void lay_out(Element& screen) override;

  // Frames (WindowClient).
  void tick(double seconds) override;
  bool needs_redraw(bool include_previous) override;
  void draw(RenderSurface& target) override;
  void redraw_all() override { m_redraw = true; }
  // A screen transition, a redraw still due (the dimming steps), or the top
  // screen's elements moving by themselves.
  bool animating() override;
  void on_display_created() override;
  bool is_idle() override;
  std::u16string dump() override;
  // The top screen's texts, after those of the screen that shows dimmed
  // below it when it is an overlay.
  std::u16string texts() override;

  // Input to the top screen.
  bool on_app_key(const KeyInput& key) override;
  void on_key(const KeyInput& key) override;
  void on_chars(const std::u16string& text) override;
  void on_pen(const PenInput& pen) override;
  void on_pen_move(const PenInput& pen) override;

  // Application-wide events to the listener.
  bool on_close() override;
  void on_command_line(const std::u16string& text) override;
  void on_activate() override;
  void on_deactivate() override;
  void on_help() override;
  void on_resolution_changed() override;

  ApplicationListener* listener() const { return m_listener; }
  void set_listener(ApplicationListener* listener) { m_listener = listener; }

  // The window and its modes.
  MainWindow& main_window() { return *m_main_window; }
  ScreenInfo client_area() const override { return m_main_window->client_area(); }
  void set_key_capture(bool on) { m_main_window->set_key_capture(on); }
  void set_windowed(bool task_bar_shown) { m_main_window->set_windowed(task_bar_shown); }
  void set_fullscreen(int orientation) { m_main_window->set_fullscreen(orientation); }
  void set_native_edit(NativeEditClient* element, bool create) override {
    m_main_window->set_native_edit(element, create);
  }
  NativeEditClient* native_edit() const override { return m_main_window->native_edit(); }
  void minimize() { m_main_window->minimize(); }
  void bring_to_front() { m_main_window->bring_to_front(); }
  void pause() { m_main_window->pause(); }
  void quit() { m_main_window->quit(0); }

  const std::u16string& name() const { return m_name; }
  int32_t dim_level() const { return m_dim_level; }
  const RenderSurface& snapshot() const { return m_snapshot; }
  VisibilityTransition* transition() const { return m_transition.get(); }
  const Rgba& background() const { return m_background; }

 private:
  struct Entry {
    Element* screen = nullptr;
    bool overlay = false;
  };
  void take_snapshot(Element& screen);
  void draw_frame_time(RenderSurface& target);
  std::unique_ptr<VisibilityTransition> screen_transition_of(Element& screen, bool animate) const;

  static Application* s_instance;
  static TickSource s_tick_source;

  Rgba m_background{0, 0, 0, 255};
  ApplicationListener* m_listener = nullptr;
  std::u16string m_name;
  std::vector<Entry> m_stack;
  RenderSurface m_snapshot;
  int32_t m_dim_level = 256;
  std::unique_ptr<VisibilityTransition> m_transition;
  std::unique_ptr<MainWindow> m_main_window;
  FontRef m_default_font;
  std::deque<uint32_t> m_frame_times;
  bool m_redraw = true;
  bool m_last_frame_dirty = true;
};

}  // namespace teldora
