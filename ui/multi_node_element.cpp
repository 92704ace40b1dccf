/*
 * Shows one child at a time and moves on by a click, by elapsed time or by a call. m_frames holds
 * a record for each child at the child's own index, and sync_frames() rebuilds the records when
 * the counts differ. Clicks without a handler and tick() both lead through next() to select(),
 * which tells the handler of the new frame. MultiNodeRole stands at the other end and turns those
 * notifications into next() and on_frame_changed().
 */
#include "ui/multi_node_element.h"

#include <algorithm>

#include "gfx/loaded_skin.h"
#include "skin/vocabulary.h"
#include "ui/button_element.h"

namespace teldora {

double parse_delay(std::u16string_view text, double fallback) {
  if (text.empty()) return fallback;
  return parse_leading_number(text);
}

MultiNodeElement::MultiNodeElement() = default;
MultiNodeElement::~MultiNodeElement() = default;

void MultiNodeElement::sync_frames() {
  // delete_children (a rebuild from the skin) drops every child without
  // telling us: the records left over belong to nobody.
  if (m_frames.size() != child_count()) {
    m_frames.assign(child_count(), Frame{});
    for (size_t i = 0; i < child_count(); ++i)
      m_frames[i].button = dynamic_cast<ButtonElement*>(child(i));
    if (m_current >= int32_t(m_frames.size())) m_current = 0;
  }
}

void MultiNodeElement::add_child(std::unique_ptr<Element> child, size_t index,
                                 const LoadedSkin& skin, SkinNode child_node,
                                 std::u16string_view type) {
  sync_frames();
  if (!m_frames.empty()) child->set_visible(false);
  static const std::u16string empty;
  Frame frame;
  // A delay of -1 marks a frame without its own "delay"; tick() then takes the multi-node's
  // default.
  frame.delay = parse_delay(skin.get_string(child_node, u"delay", empty), -1.0);
  if (type == u"button") {
    if (auto* button = dynamic_cast<ButtonElement*>(child.get())) {
      frame.button = button;
      button->set_handler(this);
      button->set_observer(this);
    }
  }
  // Record and child go in at the same clamped index, which keeps them in step: with 2 children,
  // an index of 5 becomes 2 for both.
  index = std::min(index, child_count());
  m_frames.insert(m_frames.begin() + static_cast<ptrdiff_t>(index), frame);
  Element::add_child(std::move(child), index, skin, child_node, type);
}

void MultiNodeElement::detach_child(Element* child, size_t index) {
  sync_frames();
  // Checked before the base call, because afterwards the child can no longer be found at its
  // index.
  const bool known = index < child_count() && this->child(index) == child;
  Element::detach_child(child, index);
  if (!known) return;
  m_frames.erase(m_frames.begin() + static_cast<ptrdiff_t>(index));
  // The modulo keeps the index in range: with 3 frames and the last one (2) current, removing it
  // gives 2 % 2 = 0. The handler is not told of this change.
  m_current = m_frames.empty() ? 0 : m_current % int32_t(m_frames.size());
  show_current_only();
}

void MultiNodeElement::show_current_only() {
  for (size_t i = 0; i < child_count(); ++i) child(i)->set_visible(int32_t(i) == m_current);
}

void MultiNodeElement::load(const LoadedSkin& skin, SkinNode node) {
  // The old records go before the base load, so that those made by add_child start from an empty
  // list.
  m_frames.clear();
  m_current = 0;
  Element::load(skin, node);
  static const std::u16string empty;
  const std::u16string& text = skin.get_string(node, u"text", empty);
  m_caption = text.empty() ? text : skin.language().value(text);
  m_default_delay = parse_delay(skin.get_string(node, u"delay", empty), 1.0);
  m_movie = skin.get_int(node, u"movie", 0) != 0;
  for (const Frame& frame : m_frames) {
    if (frame.button) frame.button->set_caption(m_caption);
  }
}

void MultiNodeElement::tick(double seconds) {
  Element::tick(seconds);
  if (!m_movie || !shown() || m_frames.empty()) return;
  if (m_current >= int32_t(m_frames.size())) m_current = 0;
  m_elapsed += seconds;
  double delay = m_frames[size_t(m_current)].delay;
  if (delay == -1.0) delay = m_default_delay;
  // At most one frame a tick, so a long pause does not race through frames.
  if (m_elapsed >= delay) {
    // The remainder counts towards the next frame: with a delay of 1, an elapsed time of 3.5
    // leaves 2.5, so the next tick moves on again.
    m_elapsed -= delay;
    next(false);
  }
}

bool MultiNodeElement::in_motion() const {
  return (m_movie && shown() && m_frames.size() > 1) || Element::in_motion();
}

void MultiNodeElement::select(int32_t index, bool by_user) {
  sync_frames();
  if (index == m_current || index < 0 || index >= int32_t(child_count())) return;
  m_current = index;
  show_current_only();
  if (m_handler) {
    // Stored before the call, since the press record has no field for it and the handler asks
    // by_user() while it is being notified.
    m_by_user = by_user;
    m_handler->on_press_changed(*this, ButtonPress{});
  }
}

void MultiNodeElement::next(bool by_user) {
  sync_frames();
  if (m_frames.empty()) return;
  // With 3 frames and frame 2 current, (2 + 1) % 3 gives 0. A single frame gives its own index,
  // which select() ignores, so no handler is called.
  select((m_current + 1) % int32_t(m_frames.size()), by_user);
}

ButtonElement* MultiNodeElement::frame_button(size_t index) const {
  return index < m_frames.size() ? m_frames[index].button : nullptr;
}

double MultiNodeElement::frame_delay(size_t index) const {
  return index < m_frames.size() ? m_frames[index].delay : -1.0;
}

// A frame that is not a button has a null record and so matches no click. With a handler bound the
// frame does not change here; MultiNodeRole::on_click does that by calling next(true).
void MultiNodeElement::on_click(Element& button, const ButtonClick& click) {
  // Only the shown frame's button counts.
  if (m_current >= int32_t(m_frames.size()) || m_frames[size_t(m_current)].button != &button)
    return;
  if (m_handler) {
    m_handler->on_click(*this, click);
  } else {
    next(true);
  }
}

void MultiNodeElement::on_press_changed(Element&, const ButtonPress& press) {
  if (!m_handler) return;
  // Kept before the call because the drag carries only the position; the handler reads the rest
  // from last_press().
  m_last_press = press;
  ButtonDrag drag{press.x, press.y, 0, 0, 0, 0};
  m_handler->on_drag(*this, drag);
}

void MultiNodeElement::on_drag(Element&, ButtonDrag&) {
  // Drags of frame buttons are dropped.
}

void MultiNodeRole::on_click(Element& element, const ButtonClick&) {
  if (auto* multinode = dynamic_cast<MultiNodeElement*>(&element)) multinode->next(true);
}

void MultiNodeRole::on_press_changed(Element& element, const ButtonPress&) {
  if (auto* multinode = dynamic_cast<MultiNodeElement*>(&element))
    on_frame_changed(*multinode, multinode->by_user());
}

}  // namespace teldora
