/*
 * Keeps a stack of borrowed screens, of which only the top one gets ticks and input. The window
 * drives it: tick advances either the running screen transition or the top screen, needs_redraw
 * tells whether a frame is due, and draw paints that frame and moves the dimming one step. push
 * and pop set the state these three share: m_transition, m_snapshot (the picture under an overlay,
 * or a source for a transition's picture), m_dim_level and m_redraw.
 */
#include "shell/application.h"

#include <algorithm>
#include <cstdio>

#include "foundation/log.h"
#include "foundation/singleton.h"
#include "foundation/text.h"
#include "gfx/copy_op.h"
#include "gfx/fade_op.h"
#include "gfx/fill_op.h"
#include "gfx/font_description.h"
#include "gfx/rect_ops.h"
#include "gfx/text_drawing.h"
#include "platform/clock.h"
#include "shell/script_driver.h"
#include "shell/script_driver_texts.h"
#include "ui/element.h"
#include "ui/element_types.h"
#include "ui/visibility_transition.h"

namespace teldora {

Application* Application::s_instance = nullptr;
Application::TickSource Application::s_tick_source = &tick_count;

void Application::set_tick_source(TickSource source) {
  // A null source restores the platform clock, so draw_frame_time can call the pointer without a
  // check.
  s_tick_source = source ? source : &tick_count;
}

void ApplicationListener::on_command_line(const std::u16string&) {
  if (Application* app = Application::instance()) app->bring_to_front();
}

namespace {

constexpr size_t kFrameTimesHeld = 20;
// Brightness is counted in 256ths: from 256 down to 128 in steps of 16 takes eight steps, one per
// drawn frame.
constexpr int32_t kDimStep = 16;
constexpr int32_t kDimmed = 128;
constexpr int32_t kBright = 256;

void fill(RenderSurface& target, const Rgba& color) {
  apply_rect(target, Point{0, 0}, target.size(), FillOp(color));
}

void darken(RenderSurface& target, int32_t level) {
  if (level >= kBright) return;  // 256/256 changes nothing
  apply_rect(target, Point{0, 0}, target.size(), FadeOp(level));
}

// A copy of picture's pixels: a transition takes over the surfaces it is
// started with, and the snapshot must stay for the overlays.
RenderSurface copy_of(const RenderSurface& picture) {
  RenderSurface copy(picture.size());
  blit(picture, copy, Point{0, 0}, CopyOp());
  return copy;
}

// Searches the whole subtree, because a child can be in transition while its parent is not.
bool transition_running(const Element& e) {
  if (e.transition() && e.transition()->running()) return true;
  for (const auto& child : e.children())
    if (transition_running(*child)) return true;
  return false;
}

}  // namespace

Application::Application(const std::u16string& name, std::unique_ptr<Window> window)
    : m_name(name) {
  claim_singleton(s_instance, this);
  register_element_types();
  m_main_window = std::make_unique<MainWindow>(std::move(window), name);
  m_main_window->set_host(this);
  FontDescription font_description;
  font_description.face = u"Tahoma";
  font_description.size = 10;
  font_description.scale = 1;
  m_default_font = make_font(font_description);
  log() << u"Application::Application() this=" << int64_t(reinterpret_cast<intptr_t>(this))
        << u"\n";
}

Application::~Application() {
  log() << u"Application::~Application()\n";
  m_frame_times.clear();
  m_default_font = FontRef();
  // From here on main_window() and client_area() must not be called, since they dereference this
  // pointer; instance() still answers until the end of the destructor.
  m_main_window.reset();
  m_transition.reset();
  m_snapshot = RenderSurface();
  m_stack.clear();
  unregister_element_types();
  s_instance = nullptr;
}

bool Application::on_stack(const Element* screen) const {
  return std::any_of(m_stack.begin(), m_stack.end(),
                     [screen](const Entry& e) { return e.screen == screen; });
}

// Repeated on each tick and draw that reaches the top screen, so a new client size is taken up
// without a resize event.
void Application::lay_out(Element& screen) {
  const ScreenInfo r = client_area();
  screen.set_horizontal(0, r.client_width);
  screen.set_vertical(0, r.client_height);
}

void Application::take_snapshot(Element& screen) {
  const ScreenInfo r = client_area();
  m_snapshot.recreate(Point{r.client_width, r.client_height});
  // A hidden screen may not have been laid out since the client size last changed.
  lay_out(screen);
  // The screen below an overlay is hidden by then; its picture is wanted
  // all the same.
  if (screen.visible()) {
    screen.draw_element(m_snapshot, Point{0, 0});
  } else {
    screen.draw(m_snapshot, Point{0, 0});
  }
}

// Gives a clone, so the screen's own transition object is not used up by a screen change. Null
// makes push and pop switch at once.
std::unique_ptr<VisibilityTransition> Application::screen_transition_of(Element& screen,
                                                                         bool animate) const {
  if (!animate || !screen.transition()) return nullptr;
  return screen.transition()->clone();
}

void Application::push(Element* screen, Push how) {
  const bool overlay = has(how, Push::overlay);
  const bool animate = has(how, Push::animate);
  m_redraw = true;
  lay_out(*screen);
  // The first screen appears without a transition, whatever how asks for; its overlay flag is
  // still recorded below.
  if (m_stack.empty()) {
    screen->set_visible(true);
  } else if (overlay) {
    m_transition.reset();
    Element* below = m_stack.back().screen;
    // An overlay pushed on another overlay keeps the present snapshot, which already shows the
    // full screen beneath both.
    if (!m_stack.back().overlay) take_snapshot(*below);
    below->set_visible(false);
    screen->show(true);
  } else {
    m_transition.reset();
    std::unique_ptr<VisibilityTransition> change = screen_transition_of(*screen, animate);
    Entry& current = m_stack.back();
    if (current.overlay) {
      if (!change) {
        // A full screen is about to cover everything and no transition needs the old picture, so
        // its pixels are freed.
        m_snapshot = RenderSurface();
      } else {
        // The old picture is what shows now: the dimmed screen below with
        // the overlay over it.
        darken(m_snapshot, m_dim_level);
        current.screen->draw_element(m_snapshot, Point{0, 0});
      }
      current.screen->set_visible(false);
      screen->set_visible(true);
      // The old picture was darkened above. Without this reset, draw would darken the transition's
      // frames a second time.
      m_dim_level = kBright;
    } else {
      if (change) take_snapshot(*current.screen);
      current.screen->set_visible(false);
      screen->set_visible(true);
    }
    if (change) {
      RenderSurface old_picture = copy_of(m_snapshot);
      change->start(&old_picture, VisibilityTransition::Direction::Show, &screen->render_cache());
      m_transition = std::move(change);
    }
  }
  // Done last, because the code above needs back() to be the screen below. The listener is told
  // afterwards, so top() already gives it the new screen.
  m_stack.push_back(Entry{screen, overlay});
  if (m_listener) m_listener->on_screen_pushed(screen);
}

bool Application::pop(Element* screen, bool animate) {
  auto it = std::find_if(m_stack.begin(), m_stack.end(),
                         [screen](const Entry& e) { return e.screen == screen; });
  if (it == m_stack.end()) return false;
  m_redraw = true;
  // Told before the removal, so on_stack still finds the screen. The listener must not push or pop
  // in this call, because the iterator found above is used after it.
  if (m_listener) m_listener->on_screen_popped(screen);
  // A screen taken from below the top changes neither the snapshot nor a running transition; an
  // overlay above it keeps the picture it has.
  if (it + 1 != m_stack.end()) {
    screen->set_visible(false);
    m_stack.erase(it);
    return true;
  }
  const Entry removed = m_stack.back();
  m_stack.pop_back();
  // The last screen leaves without a transition and keeps its visible flag; draw then fills the
  // target with the background.
  if (m_stack.empty()) return true;
  m_transition.reset();
  Entry& top = m_stack.back();
  if (removed.overlay) {
    removed.screen->set_visible(false);
    if (top.overlay) {
      top.screen->show(true);
    } else {
      // The screen below is drawn live again. m_dim_level stays as it is, so draw brightens the
      // screen step by step instead of at once.
      m_snapshot = RenderSurface();
      top.screen->set_visible(true);
    }
  } else {
    std::unique_ptr<VisibilityTransition> change = screen_transition_of(*removed.screen, animate);
    if (top.overlay) {
      // Looks down past stacked overlays for the nearest full screen, whose picture the uncovered
      // overlay needs beneath it.
      for (auto e = m_stack.rbegin(); e != m_stack.rend(); ++e) {
        if (!e->overlay) {
          take_snapshot(*e->screen);
          break;
        }
      }
      top.screen->show(true);
    } else {
      top.screen->set_visible(true);
      if (change) take_snapshot(*top.screen);
    }
    if (change) {
      // Here old_picture holds the screen being uncovered, not the one leaving. The leaving screen
      // takes part through its render cache, and is hidden only after the transition has started.
      RenderSurface old_picture = copy_of(m_snapshot);
      change->start(&old_picture, VisibilityTransition::Direction::Hide,
                    &removed.screen->render_cache());
      m_transition = std::move(change);
    }
    removed.screen->set_visible(false);
  }
  lay_out(*top.screen);
  return true;
}

void Application::tick(double seconds) {
  if (m_transition) {
    m_transition->update(seconds);
    if (!m_transition->running()) m_transition.reset();
    m_redraw = true;
    // The top screen stands still while a transition runs. In the tick that ends the transition it
    // is ticked too, with the full seconds.
    if (m_transition) return;
  }
  if (Element* screen = top()) {
    lay_out(*screen);
    screen->tick(seconds);
  }
}

bool Application::needs_redraw(bool include_previous) {
  if (Element* screen = top()) {
    Element* root = screen->root();
    if (root->dirty() || root->layout_pending()) return true;
  }
  if (m_redraw || !include_previous) return m_redraw;
  // Asks for one more frame after a dirty one. If nothing has changed by then, that frame counts
  // as clean and the requests stop.
  return m_last_frame_dirty;
}

void Application::draw(RenderSurface& target) {
  // Must come before m_redraw is cleared, or a redraw asked for by push or pop would not count as
  // dirty. The dimming below may set m_redraw again for the next frame.
  m_last_frame_dirty = needs_redraw(false);
  m_redraw = false;
  if (m_transition) {
    fill(target, m_background);
    m_transition->draw(target, Point{0, 0});
  } else if (m_stack.empty()) {
    fill(target, m_background);
  } else {
    Element* screen = m_stack.back().screen;
    lay_out(*screen);
    if (m_stack.back().overlay) {
      if (m_snapshot.target() && !m_snapshot.clip_empty()) {
        blit(m_snapshot, target, Point{0, 0}, CopyOp());
      } else {
        fill(target, m_background);
      }
      darken(target, m_dim_level);
      // Tests the level just drawn, not the next one: a frame at 144 asks for another and steps to
      // 128; the frame at 128 asks for none.
      if (m_dim_level != kDimmed) m_redraw = true;
      m_dim_level = std::max(kDimmed, m_dim_level - kDimStep);
    }
    screen->draw_element(target, Point{0, 0});
  }
  // The way back up, also taken during a transition to a full screen. At 256 nothing is darkened
  // and no further frame is requested.
  if (m_stack.empty() || !m_stack.back().overlay) {
    darken(target, m_dim_level);
    if (m_dim_level != kBright) m_redraw = true;
    m_dim_level = std::min(kBright, m_dim_level + kDimStep);
  }
  log();
  if (log_enabled()) draw_frame_time(target);
}

void Application::draw_frame_time(RenderSurface& target) {
  m_frame_times.push_back(s_tick_source());
  while (m_frame_times.size() > kFrameTimesHeld) m_frame_times.pop_front();
  apply_rect(target, Point{0, 0}, Point{150, 20}, FadeOp(128));
  if (m_frame_times.size() >= 2) {
    // Twenty stamps span 19 intervals: with 1000 as the first and 1332 as the last, 332 / 19 gives
    // 17.47, shown cut off as "17.4 ms". The unsigned subtraction also holds when the tick count
    // wraps once.
    const double ms = double(m_frame_times.back() - m_frame_times.front()) /
                      double(m_frame_times.size() - 1);
    const int whole = int(ms);
    const int tenth = int((ms - whole) * 10.0);
    std::u16string text = format_int(whole) + u"." + format_int(tenth) + u" ms";
    // Brackets mark a frame that was drawn although nothing had changed.
    if (!m_last_frame_dirty) text = u"[" + text + u"]";
    text += u" " + format_int(allocated_pixels() / 1000) + u" Kp";
    Rgba color{64, 255, 64, 255};
    // Green up to 20 ms, then blending through yellow at 40 to red at 60. At 30 ms red is 64 + 95
    // = 159; at 50 ms green is 159.
    if (ms > 60) {
      color = Rgba{255, 64, 64, 255};
    } else if (ms > 40) {
      color = Rgba{255, uint8_t(64 + int(191 * (1 - (ms - 40) / 20))), 64, 255};
    } else if (ms > 20) {
      color = Rgba{uint8_t(64 + int(191 * (ms - 20) / 20)), 255, 64, 255};
    }
    draw_text(m_default_font, target, color, text, Point{0, 0}, Point{160, 20}, HAlign::Center,
              VAlign::Center, false);
  }
  // Starting afresh after a clean frame keeps the idle time that may follow out of the average.
  if (!m_last_frame_dirty) m_frame_times.clear();
}

void Application::on_display_created() {
  // What the screen showed before the program cannot be read here: the
  // picture under the first screen starts black.
  if (!m_stack.empty()) return;
  const ScreenInfo r = client_area();
  m_snapshot.recreate(Point{r.client_width, r.client_height});
  fill(m_snapshot, m_background);
  m_redraw = true;
}

bool Application::animating() {
  if (m_transition || needs_redraw(true)) return true;
  if (Element* screen = top()) return screen->in_motion() || !list_items_drawn(*screen);
  return false;
}

// Unlike animating, this does not ask in_motion: an element moving by itself, without a
// transition, does not stop the program from counting as idle.
bool Application::is_idle() {
  if (m_transition) return false;
  if (Element* screen = top(); screen && transition_running(*screen)) return false;
  if (Element* screen = top(); screen && !list_items_drawn(*screen)) return false;
  return !needs_redraw(true);
}

std::u16string Application::dump() {
  if (Element* screen = top()) return screen->dump_text();
  return {};
}

std::u16string Application::texts() {
  std::vector<const Element*> shown;
  if (top_is_overlay()) {
    // The picture under an overlay is the nearest full screen below it;
    // overlays in between are not drawn.
    for (size_t i = m_stack.size() - 1; i-- > 0;) {
      // With three screens i runs over 1 and 0; the top, at 2, is added after the loop, so its
      // texts come last.
      if (!m_stack[i].overlay) {
        shown.push_back(m_stack[i].screen);
        break;
      }
    }
  }
  if (Element* screen = top()) shown.push_back(screen);
  const ScreenInfo r = client_area();
  return list_texts(shown, Point{r.client_width, r.client_height});
}

bool Application::on_app_key(const KeyInput& key) {
  return m_listener && m_listener->on_app_key(KeyEvent{key.code, key.down, key.first});
}

void Application::on_key(const KeyInput& key) {
  if (Element* screen = top()) screen->on_key(KeyEvent{key.code, key.down, key.first});
}

void Application::on_chars(const std::u16string& text) {
  if (Element* screen = top()) screen->on_char(text);
}

void Application::on_pen(const PenInput& pen) {
  if (Element* screen = top())
    screen->on_pen(PenEvent{pen.x, pen.y, int32_t(pen.stamp), 0, pen.down, pen.cancelled});
}

void Application::on_pen_move(const PenInput& pen) {
  if (Element* screen = top()) screen->on_pen_move(PenMoveEvent{pen.x, pen.y, int32_t(pen.stamp)});
}

// Without a listener nothing objects, so the window may close.
bool Application::on_close() { return !m_listener || m_listener->on_close(); }

void Application::on_command_line(const std::u16string& text) {
  if (m_listener) m_listener->on_command_line(text);
}

void Application::on_activate() {
  if (m_listener) m_listener->on_activate();
}

void Application::on_deactivate() {
  if (m_listener) m_listener->on_deactivate();
}

void Application::on_help() {
  if (m_listener) m_listener->on_help();
}

void Application::on_resolution_changed() {
  // Only a redraw is requested here; the top screen gets its new size from lay_out.
  m_redraw = true;
  if (m_listener) m_listener->on_resolution_changed();
}

}  // namespace teldora
