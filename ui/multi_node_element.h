#pragma once
// MultiNodeElement, type "multinode": shows exactly one of its children
// (its frames) at a time. Clicking the shown frame's button moves to the
// next frame, unless a handler is bound, which then decides. As a movie
// ("movie" 1) it advances by itself after each frame's "delay" (seconds;
// the multi-node's own "delay", default 1, for frames without one) while it
// is shown, keeping the time spent on the current frame while hidden.
//
// Towards its handler the ButtonHandler notifications mean:
//  - on_click(multinode, click): the shown frame's button was clicked;
//  - on_press_changed(multinode, press): the shown frame changed (by_user()
//    tells whether the user caused it; the record holds nothing else);
//  - on_drag(multinode, drag): a frame button's pressed state changed, at
//    (drag.x, drag.y); last_press() holds that button's whole record.
// Screens bind multi-nodes with a MultiNodeRole (below).

#include <cstdint>
#include <string>
#include <vector>

#include "ui/binding_role.h"
#include "ui/button_handler.h"
#include "ui/element.h"
#include "ui/element_observer.h"

namespace teldora {

class ButtonElement;

class MultiNodeElement : public Element,
                         public ButtonHandler,
                         public ElementObserver,
                         public HandlerBindable {
 public:
  MultiNodeElement();
  ~MultiNodeElement() override;

  void detach_child(Element* child, size_t index) override;
  // Hides every frame after the first, reads the child node's "delay" and
  // becomes the handler and observer of a button frame.
  void add_child(std::unique_ptr<Element> child, size_t index, const LoadedSkin& skin,
                 SkinNode child_node, std::u16string_view type) override;
  void load(const LoadedSkin& skin, SkinNode node) override;
  void tick(double seconds) override;
  // A shown movie of more than one frame turns by itself.
  bool in_motion() const override;

  // Shows frame index alone and tells the handler, when index is not the
  // current frame (an index outside the frames is ignored).
  void select(int32_t index, bool by_user);
  // The frame after the current one, the first after the last; nothing
  // without frames.
  void next(bool by_user);

  void set_handler(ButtonHandler* handler) override { m_handler = handler; }
  ButtonHandler* handler() const { return m_handler; }

  int32_t current() const { return m_current; }
  size_t frame_count() const { return m_frames.size(); }
  // The frame's button, or null when it is not a button.
  ButtonElement* frame_button(size_t index) const;
  // The frame's own delay, -1 when it uses the default.
  double frame_delay(size_t index) const;
  double default_delay() const { return m_default_delay; }
  bool movie() const { return m_movie; }
  void set_movie(bool movie) { m_movie = movie; }
  const std::u16string& caption() const { return m_caption; }
  double elapsed() const { return m_elapsed; }

  // During on_press_changed: whether the user changed the frame.
  bool by_user() const { return m_by_user; }
  // During on_drag: the frame button's press record.
  const ButtonPress& last_press() const { return m_last_press; }

  // As the handler of its frame buttons.
  void on_click(Element& button, const ButtonClick& click) override;
  void on_press_changed(Element& button, const ButtonPress& press) override;
  void on_drag(Element& button, ButtonDrag& drag) override;

 private:
  struct Frame {
    ButtonElement* button = nullptr;
    double delay = -1.0;
  };
  void sync_frames();
  void show_current_only();

  ButtonHandler* m_handler = nullptr;
  std::vector<Frame> m_frames;
  int32_t m_current = 0;
  double m_default_delay = 1.0;
  bool m_movie = false;
  std::u16string m_caption;
  double m_elapsed = 0.0;
  bool m_by_user = false;
  ButtonPress m_last_press;
};

// The role screens bind multi-nodes with: a click advances the clicked
// multi-node to its next frame by the user (override on_click to decide
// otherwise); a change of frame reaches on_frame_changed, which the screen
// implements; drags do nothing.
class MultiNodeRole : public BindingRole {
 public:
  void on_click(Element& element, const ButtonClick& click) override;
  void on_press_changed(Element& element, const ButtonPress& press) override;
  virtual void on_frame_changed(MultiNodeElement& multinode, bool by_user) = 0;
};

// The number a "delay" text gives, in seconds: the empty text gives
// fallback, a text that does not begin with a number gives 0.
double parse_delay(std::u16string_view text, double fallback);

}  // namespace teldora
