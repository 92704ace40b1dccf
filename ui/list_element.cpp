/*
 * Shows a long sequence while holding only the items near the screen. The loaded items form a
 * window whose bounds, m_first_index and m_end_index, are both exclusive, and whose top lies at
 * m_motion's offset from the list's top. refill asks the adapter for items that scroll in and
 * drops those that leave; it runs before measuring a growing list, covering and drawing as well as
 * in tick. item_inserted and item_removed renumber at once, and tick later grows, shrinks and
 * fills in items around an anchor. Pen and key input move the same offset, and set_count discards
 * the whole window.
 */
#include "ui/list_element.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/keys.h"
#include "gfx/alpha_op.h"
#include "gfx/clip_scope.h"
#include "gfx/copy_op.h"
#include "gfx/loaded_skin.h"
#include "skin/vocabulary.h"
#include "ui/app_services.h"
#include "ui/cover.h"
#include "ui/visibility_transition.h"
#include "ui/list_adapter.h"

namespace teldora {

namespace {

// The whole pixels an item takes on screen.
int32_t band(const ListItem& item) { return static_cast<int32_t>(item.shown_height()); }

// Floor and not a cast, which rounds towards zero: -0.5 has to give -1, or the content would stand
// still for two pixels of travel around zero.
int32_t floor_offset(double offset) { return static_cast<int32_t>(std::floor(offset)); }

}  // namespace

// draw uses this operation without a null check, so there is one from the start.
ListElement::ListElement() : m_highlight_blit(std::make_unique<CopyOp>()) {}

ListElement::~ListElement() {
  // The items are not children: they go first, without being told.
  m_pressed_item = nullptr;
  m_items.clear();
}

void ListElement::load(const LoadedSkin& skin, SkinNode node) {
  Element::load(skin, node);
  m_scroll_border_min = skin.get_point(node, u"scroll_border_min", {}).y;
  m_scroll_border_max = skin.get_point(node, u"scroll_border_max", {}).y;
  m_grow = skin.get_int(node, u"grow", 0) != 0;
  set_highlight(skin.get_picture(node, u"highlight", PictureRef()),
                skin.get_int(node, u"highlight_alpha", -1));
  // With items loaded the offset is a scroll position and is kept; an empty window starts at the
  // top border.
  if (m_items.empty()) m_motion.set_offset(m_scroll_border_min);
  m_refill_pending = true;
}

void ListElement::set_scroll_borders(int32_t border_min, int32_t border_max) {
  m_scroll_border_min = border_min;
  m_scroll_border_max = border_max;
  if (m_items.empty()) m_motion.set_offset(border_min);
  m_refill_pending = true;
}

void ListElement::set_highlight(const PictureRef& picture, int32_t alpha) {
  m_highlight = picture;
  if (alpha == -1) {
    m_highlight_blit = std::make_unique<CopyOp>();
  } else {
    m_highlight_blit = make_alpha_op(alpha);
  }
}

bool ListElement::is_empty_highlight() const {
  return m_highlight.picture == placeholder_picture() && m_highlight.p3 == Point{0, 0};
}

// --- Operations for screens ---

void ListElement::set_adapter(ListAdapter* adapter) {
  m_adapter = adapter;
  // The old adapter's items go but the count stays, so the new adapter is asked for the same
  // number until set_count is called.
  set_count(m_item_count);
  m_selected_index = -1;
}

void ListElement::set_count(int32_t n) {
  // The pressed item must still exist to receive its cancel, so this comes before the items are
  // cleared.
  cancel_item_press();
  m_item_count = std::max(n, 0);
  m_items.clear();
  // An empty window before item 0: nothing is left to load above it, and 0 is the next to load
  // below.
  m_first_index = -1;
  m_end_index = 0;
  m_key_index = -1;
  m_window_height = 0;
  m_target_height = 0;
  m_animating_count = 0;
  m_motion.rest_at(m_scroll_border_min);
  m_refill_pending = true;
  if (m_grow) {
    invalidate_measures_up();
  } else {
    mark_dirty_up();
  }
}

void ListElement::scroll_to(int32_t index) {
  // Ignored while an item is held. That includes a call from on_item_click during a tap, since the
  // press ends only after the adapter returns.
  if (m_pressed_item) return;
  // The upper limit is the count, not the last index: for 10 of 10 nothing is left to load below,
  // and refill fills the screen upwards from item 9.
  index = std::clamp(index, 0, m_item_count);
  set_count(m_item_count);
  // For index 7 the bounds become 6 and 7, so refill goes down from 7 and up from 6.
  m_first_index = index - 1;
  m_end_index = index;
  m_key_index = -1;
  m_motion.set_offset(m_scroll_border_min);
}

void ListElement::item_inserted(int32_t index) {
  const int32_t old_count = m_item_count;
  ++m_item_count;
  // An insertion inside the window leaves a hole that fill_gaps finds: items 3, 4, 5 with an
  // insertion at 4 become 3, 5, 6. Above the window both bounds move and no hole appears.
  if (index < m_end_index) {
    if (index <= m_first_index) ++m_first_index;
    for (const auto& item : m_items) {
      if (item->m_index >= index) ++item->m_index;
    }
    ++m_end_index;
  } else if (m_end_index == old_count) {
    // Appending when the end is already loaded widens the window, which leaves a hole at the
    // bottom. Otherwise refill meets the new item when it scrolls there.
    ++m_end_index;
  }
  // The highlight stays on the item it was on.
  if (m_key_index >= index) ++m_key_index;
}

void ListElement::item_removed(int32_t index) {
  --m_item_count;
  if (index < m_end_index) {
    // When refill reports that the adapter has no item at m_first_index, this step moves the bound
    // to the next candidate above.
    if (index <= m_first_index) --m_first_index;
    for (const auto& item : m_items) {
      if (item->m_index == index) {
        if (item.get() == m_pressed_item) cancel_item_press();
        // The item is not erased here: it stays in m_items with index -1 until animate_heights has
        // shrunk it away or refill drops it. Code that walks m_items has to expect such items,
        // which still take up height.
        item->m_index = -1;
        set_animating(*item, false);
      } else if (item->m_index > index) {
        --item->m_index;
      }
    }
    --m_end_index;
  }
  // The highlight stays on the item it was on, or goes with it.
  if (m_key_index == index) {
    m_key_index = -1;
  } else if (m_key_index > index) {
    --m_key_index;
  }
}

ListItem* ListElement::loaded_item(int32_t index) const {
  if (index < 0 || index <= m_first_index || index >= m_end_index) return nullptr;
  for (const auto& item : m_items) {
    if (item->m_index == index) return item.get();
  }
  return nullptr;
}

void ListElement::refresh_item(int32_t index) {
  if (ListItem* item = loaded_item(index)) bind_item(*item, index, false);
}

void ListElement::refresh_all() {
  for (size_t i = 0; i < m_items.size(); ++i) {
    ListItem& item = *m_items[i];
    if (item.m_index != -1) bind_item(item, item.m_index, false);
  }
}

std::optional<Point> ListElement::item_position(int32_t index) const {
  // Removed items carry -1, so a negative index would match one of them.
  if (index < 0) return std::nullopt;
  int32_t top = y() + floor_offset(m_motion.offset());
  for (const auto& item : m_items) {
    if (item->m_index == index) return Point{x(), top};
    top += band(*item);
  }
  return std::nullopt;
}

// Takes an absolute point and returns it in the item's own coordinates. A band includes its top
// row but not the row after its last: a top of 100 and a height of 40 take y 100 to 139. A removed
// item that is still shrinking gives null, and x is not tested.
std::pair<ListItem*, Point> ListElement::item_at(Point point) const {
  int32_t top = y() + floor_offset(m_motion.offset());
  for (const auto& item : m_items) {
    const int32_t height = band(*item);
    if (point.y >= top && point.y < top + height) {
      if (item->m_index == -1) return {nullptr, {}};
      return {item.get(), Point{point.x - x(), point.y - top}};
    }
    top += height;
  }
  return {nullptr, {}};
}

std::pair<int32_t, int32_t> ListElement::visible_range() const {
  int32_t first = -1;
  int32_t last = -1;
  int32_t top = floor_offset(m_motion.offset());
  const int32_t low = m_scroll_border_min;
  // Items under the scroll borders do not count: with height 200 and borders of 10 and 20, an item
  // has to reach into rows 10 to 179.
  const int32_t high = h() - m_scroll_border_max;
  for (const auto& item : m_items) {
    const int32_t height = band(*item);
    if (item->m_index != -1 && top < high && top + height > low) {
      if (first == -1) first = item->m_index;
      last = item->m_index;
    }
    top += height;
  }
  return {first, last};
}

// Only the number is stored. Loaded items take the new look when they are next bound, for example
// by refresh_all.
void ListElement::set_selected(int32_t index) { m_selected_index = index; }

// --- Items ---

std::unique_ptr<ListItem> ListElement::make_item(int32_t index) {
  if (!m_adapter) return nullptr;
  return m_adapter->create_item(*this, index);
}

// The items are not children, so the list lays them out itself, at full width and natural height.
// The width goes first because the height can depend on it.
void ListElement::lay_out_item(ListItem& item) {
  item.set_horizontal(0, w());
  item.set_vertical(0, item.natural_y().natural);
}

void ListElement::bind_item(ListItem& item, int32_t index, bool created) {
  // The index is set before bind, so the item already has its place in the sequence. Layout
  // follows bind, which may change the item's measures.
  item.m_index = index;
  item.bind(*this, ListBindInfo{created});
  item.set_visible(true);
  if (item.layout_pending()) lay_out_item(item);
  update_look(item);
}

void ListElement::update_look(ListItem& item) {
  // Pressed wins over selected, and selected over normal, so just one of the three states holds.
  // An item whose inner button captured the press does not look pressed itself.
  const bool pressed = &item == m_pressed_item && !item.captured();
  const bool selected = item.m_index != -1 && item.m_index == m_selected_index;
  if (Element* part = item.find_descendant(template_id::vlist_pressed)) {
    part->set_observer(nullptr);
    part->set_visible(pressed);
  }
  if (Element* part = item.find_descendant(template_id::vlist_selected)) {
    part->set_observer(nullptr);
    part->set_visible(selected && !pressed);
  }
  if (Element* part = item.find_descendant(template_id::vlist_normal)) {
    part->set_observer(nullptr);
    part->set_visible(!pressed && !selected);
  }
}

void ListElement::cancel_item_press() {
  ListItem* item = m_pressed_item;
  if (!item) return;
  PenEvent event = m_item_event;
  event.down = false;
  event.cancelled = true;
  // Cleared before the item is told, so a nested call finds no press and returns, and update_look
  // below shows the item as released.
  m_pressed_item = nullptr;
  item->on_pen(event);
  update_look(*item);
}

void ListElement::set_animating(ListItem& item, bool animating) {
  // The count moves only when the flag changes, so repeated calls cannot unbalance it.
  if (item.m_animating == animating) return;
  item.m_animating = animating;
  m_animating_count += animating ? 1 : -1;
}

void ListElement::drop_item(size_t pos) {
  ListItem& item = *m_items[pos];
  // The press and the animation count are settled while the item still exists. The height sums are
  // left to the caller.
  if (&item == m_pressed_item) cancel_item_press();
  set_animating(item, false);
  m_items.erase(m_items.begin() + static_cast<ptrdiff_t>(pos));
}

// --- Refill ---

int32_t ListElement::viewport_height() const {
  // A growing list cannot use its own height as the limit, because measure_y derives that height
  // from the items refill loads.
  if (!m_grow) return h();
  // A growing list is as tall as its items, up to a screenful.
  if (const AppServices* services = AppServices::instance()) {
    const ScreenInfo screen = services->client_area();
    if (screen.height > 0) return screen.height;
  }
  return h();
}

// Keeps the view covered with loaded items. Each item added or dropped changes both height sums.
// In steps 1 and 2 the offset moves by the opposite amount, so the other items keep their place on
// screen.
void ListElement::refill() {
  if (!m_adapter) return;
  const int32_t view = viewport_height();

  // 1. Room above the window: load the items before it.
  while (m_first_index != -1 && m_motion.offset() > 0) {
    std::unique_ptr<ListItem> item = make_item(m_first_index);
    if (!item) {
      item_removed(m_first_index);
      continue;
    }
    ListItem& added = *item;
    m_items.push_front(std::move(item));
    bind_item(added, m_first_index, true);
    added.m_shown_height = added.h();
    // With offset 10 and a new item of 40 the offset becomes -30: the older items still start at
    // 10, and the loop ends.
    m_motion.shift(-added.h());
    m_window_height += added.h();
    m_target_height += added.h();
    --m_first_index;
  }

  // 2. Items wholly above the top leave.
  while (!m_items.empty() && band(*m_items.front()) < -m_motion.offset()) {
    // An item of 40 at offset -45 leaves and the offset becomes -5; at exactly -40 it stays.
    ListItem& first = *m_items.front();
    const int32_t height = band(first);
    m_motion.shift(height);
    m_window_height -= height;
    m_target_height -= first.m_index == -1 ? height : first.h();
    // The dropped item becomes the next one to load above. A removed item has no index to hand
    // over, so the bound stays.
    if (first.m_index != -1) m_first_index = first.m_index;
    drop_item(0);
  }

  // 3. Room below the window: load the items after it.
  while (m_end_index < m_item_count && m_window_height + m_motion.offset() < view) {
    std::unique_ptr<ListItem> item = make_item(m_end_index);
    if (!item) {
      // No loaded item lies at or past m_end_index, so lowering the count is enough and none has
      // to be renumbered.
      --m_item_count;
      continue;
    }
    ListItem& added = *item;
    m_items.push_back(std::move(item));
    bind_item(added, m_end_index, true);
    added.m_shown_height = added.h();
    m_window_height += added.h();
    m_target_height += added.h();
    ++m_end_index;
  }

  // 4. Items wholly below the bottom leave.
  while (!m_items.empty() &&
         m_window_height + m_motion.offset() - band(*m_items.back()) > view) {
    // With view 100, window 180, offset -20 and a last band of 50, the last item starts at 110 and
    // leaves.
    ListItem& last = *m_items.back();
    const int32_t height = band(last);
    m_window_height -= height;
    m_target_height -= last.m_index == -1 ? height : last.h();
    if (last.m_index != -1) m_end_index = last.m_index;
    drop_item(m_items.size() - 1);
  }

  // 5. After a reset or a new size: a short list keeps its start at the
  // top border; a scrolled one closes a gap at its bottom.
  if (!m_refill_pending) return;
  m_refill_pending = false;
  // With view 200, no borders and a window of 150 at offset -100, the gap is 150. The offset rises
  // only to 0, not to 50, and the loop below fills the remaining 50 from above.
  const double bottom = view - m_scroll_border_max;
  const double gap = bottom - (m_window_height + m_motion.offset());
  if (gap > 0) m_motion.set_offset(std::min(m_motion.offset() + gap, double(m_scroll_border_min)));
  while (m_first_index != -1 && m_window_height + m_motion.offset() < bottom) {
    std::unique_ptr<ListItem> item = make_item(m_first_index);
    if (!item) {
      item_removed(m_first_index);
      continue;
    }
    // Measured before the new item is counted. With 50 left, an item of 80 shifts the offset by
    // -30 and the window ends at the border; one of 30 fits, and the loop goes on.
    const double room = bottom - m_window_height - m_motion.offset();
    ListItem& added = *item;
    m_items.push_front(std::move(item));
    bind_item(added, m_first_index, true);
    added.m_shown_height = added.h();
    m_window_height += added.h();
    m_target_height += added.h();
    --m_first_index;
    // The items below move down by the new one; only when it is taller
    // than the room left does the window move up, to end at the border.
    if (added.h() > room) m_motion.shift(room - added.h());
  }
}

// --- Layout ---

void ListElement::layout_children_x() {
  Element::layout_children_x();
  for (const auto& item : m_items) {
    // An item that already has this width and no pending layout is left as it is.
    if (item->w() == w() && !item->layout_pending()) continue;
    item->invalidate_measures_up();
    lay_out_item(*item);
  }
}

void ListElement::layout_children_y() {
  Element::layout_children_y();
  m_refill_pending = true;
  // Shrinking while the end is in view keeps the end in view.
  if (h() < m_last_height && m_end_index == m_item_count) m_motion.shift(-(m_last_height - h()));
  // Stored after the comparison, which needs the previous height: shrinking from 300 to 200 shifts
  // the content by -100.
  m_last_height = h();
}

void ListElement::measure_y(MeasurePair& pair) {
  Element::measure_y(pair);
  if (!m_grow) return;
  // The height sum is right only once the view is filled, so refill comes first. Three items of 40
  // with borders of 5 ask for 130, while the minimum counts just the borders, 10, so a tight
  // layout can still make the list scroll.
  refill();
  pair.natural =
      std::max(pair.natural, m_window_height + m_scroll_border_min + m_scroll_border_max);
  pair.minimum = std::max(pair.minimum, m_scroll_border_min + m_scroll_border_max);
}

// The content height is a parameter because callers need different ones: the height shown now for
// dragging, release and pinning, the height after all growth for slowing down and springing back.
ScrollEnds ListElement::ends(int32_t content) const {
  ScrollEnds ends;
  ends.height = h();
  ends.border_min = m_scroll_border_min;
  ends.border_max = m_scroll_border_max;
  ends.content = content;
  ends.at_start = m_first_index == -1;
  ends.at_end = m_end_index == m_item_count;
  return ends;
}

void ListElement::pin_ends() {
  if (m_grow) m_motion.pin_ends(ends(m_window_height));
}

// --- Visibility ---

void ListElement::visibility_state_changed(bool shown) {
  Element::visibility_state_changed(shown);
  for (const auto& item : m_items) item->set_visible(shown);
}

// --- Pen ---

bool ListElement::on_pen(const PenEvent& event) {
  if (event.cancelled) {
    // The stroke ended without a release (the list was hidden, the window
    // lost the pen): nothing is clicked and nothing flings.
    m_tracker.cancel();
    cancel_item_press();
    m_key_index = -1;
    mark_dirty_up();
    return true;
  }
  m_last_pen = {event.x, event.y};
  if (event.down) {
    m_tracker.press(event);
    cancel_item_press();
    // A press on a moving list only stops it.
    if (m_motion.velocity() == 0.0) {
      auto [item, point] = item_at({event.x, event.y});
      if (item) {
        m_pressed_item = item;
        // Kept in item coordinates, so that a later cancel can repeat the position of the press.
        m_item_event = PenEvent{point.x, point.y, event.stamp, 0, true, false};
        item->on_pen(m_item_event);
        // The item may have lost the press during on_pen, so its look changes only if it is still
        // held.
        if (m_pressed_item == item) update_look(*item);
      }
    }
    m_key_index = -1;
    mark_dirty_up();
    return true;
  }

  m_tracker.release(event);
  if (ListItem* pressed = m_pressed_item) {
    // A release with an item still held is a tap or a cancel, so it gives the list no speed.
    m_motion.stop();
    auto [under, point] = item_at({event.x, event.y});
    if (under != pressed) cancel_item_press();
    if (m_pressed_item) {
      if (!pressed->captured()) {
        const int32_t index = pressed->m_index;
        if (m_adapter) m_adapter->on_item_click(*this, ListItemClick{index});
        // The adapter may have reset the list, which ends the press itself.
        cancel_item_press();
      } else {
        // A button inside the item took the press: it gets the release.
        m_pressed_item = nullptr;
        // What this sets off may reset the list and destroy the item, so the loop below compares
        // addresses before touching it.
        pressed->on_pen(PenEvent{point.x, point.y, event.stamp, 0, false, false});
        for (const auto& item : m_items) {
          if (item.get() == pressed) update_look(*pressed);
        }
      }
    }
  } else {
    m_motion.release(-m_tracker.vy(), ends(m_window_height));
  }
  m_key_index = -1;
  mark_dirty_up();
  return true;
}

void ListElement::on_pen_move(const PenMoveEvent& event) {
  m_tracker.move(event.x, event.y, event.stamp);
  m_last_pen = {event.x, event.y};
  if (!m_tracker.pen_down() || h() == 0) return;
  m_motion.drag(m_tracker.last_displacement().y, ends(m_window_height));
  pin_ends();
  // Updated first, so that a cancel on leaving the dead zone carries the stamp of this move.
  m_item_event.stamp = event.stamp;
  if (m_pressed_item && m_tracker.left_dead_zone()) cancel_item_press();
  m_key_index = -1;
  mark_dirty_up();
}

// --- Tick ---

void ListElement::fill_gap(const Gap& gap, int32_t anchor, int32_t count) {
  // Both bounds are exclusive: from 3 to 10 there is room for six items, 4 to 9.
  const int32_t size = gap.to - gap.from - 1;
  const int32_t run = std::min(size, count);
  if (run <= 0) return;
  // The run lies as near the anchor as it can. In a gap from 3 to 20 with a run of 4, anchor 2
  // gives items 4 to 7, anchor 25 gives 16 to 19, and anchor 10, inside the gap, gives 8 to 11.
  int32_t start;
  if (gap.from >= anchor) {
    start = gap.from + 1;
  } else {
    start = gap.to - run;
    if (anchor < gap.to) start = std::clamp(anchor - run / 2, gap.from + 1, gap.to - run);
  }
  // Without a lower neighbour the new items go to the end of the window.
  size_t pos = m_items.size();
  if (gap.lower) {
    for (size_t i = 0; i < m_items.size(); ++i) {
      if (m_items[i].get() == gap.lower) pos = i;
    }
  }
  for (int32_t index = start; index < start + run; ++index) {
    std::unique_ptr<ListItem> item = make_item(index);
    if (!item) {
      // Gone meanwhile; the next tick looks at the gaps again.
      item_removed(index);
      return;
    }
    ListItem& added = *item;
    m_items.insert(m_items.begin() + static_cast<ptrdiff_t>(pos), std::move(item));
    ++pos;
    bind_item(added, index, true);
    // The item starts with no height and counts only in the target sum; animate_heights lets it
    // grow in later ticks.
    added.m_shown_height = 0.0;
    set_animating(added, true);
    m_target_height += added.h();
  }
}

void ListElement::tick(double seconds) {
  Element::tick(seconds);
  const double old_offset = m_motion.offset();
  const int32_t old_window_height = m_window_height;
  // The order matters: the anchor is chosen before anything moves, animate_heights recounts both
  // sums, and fill_gaps and move_content rely on them.
  const int32_t anchor = anchor_index();
  const bool heights_moved = animate_heights(seconds, anchor);
  fill_gaps(anchor);
  move_content(seconds);
  // The content moved away under a held item.
  if (m_tracker.pen_down() && m_pressed_item && item_at(m_last_pen).first != m_pressed_item)
    cancel_item_press();
  // A growing list's natural height follows its items.
  if (m_grow && m_window_height != old_window_height) invalidate_measures_up();
  if (shown()) mark_dirty_if_changed(m_motion.offset() != old_offset || heights_moved);
}

bool ListElement::in_motion() const {
  return (shown() && (m_motion.velocity() != 0.0 || m_animating_count > 0)) || Element::in_motion();
}

int32_t ListElement::anchor_index() const {
  // The held item comes first, then the selected one, then the topmost of the window.
  if (m_pressed_item) return m_pressed_item->m_index;
  if (m_selected_index != -1) return m_selected_index;
  return m_first_index + 1;
}

bool ListElement::animate_heights(double t, int32_t anchor) {
  // Inserted items grow, removed ones shrink, keeping the anchor still;
  // both window sums are counted again on the way.
  bool moved = false;
  m_window_height = 0;
  m_target_height = 0;
  int32_t previous = m_first_index;
  for (size_t i = 0; i < m_items.size();) {
    ListItem& item = *m_items[i];
    item.tick(t);
    if (item.m_index == -1) {
      const double before = item.m_shown_height;
      item.m_shown_height = move_towards(before, 0.0, kGrowSpeed * t);
      const double shrink = before - item.m_shown_height;
      if (shrink != 0.0) moved = true;
      // What lies below stays put.
      if (previous < anchor) m_motion.close_up(shrink, m_first_index == -1);
      if (item.m_shown_height <= 0.0) {
        // i is not advanced, because the next item has moved into this slot. The dropped item was
        // not yet in either new sum, so nothing is subtracted.
        drop_item(i);
        continue;
      }
      m_window_height += band(item);
      m_target_height += band(item);
      ++i;
      continue;
    }
    if (item.layout_pending() || item.w() != w()) lay_out_item(item);
    const double target = item.h();
    const double before = item.m_shown_height;
    item.m_shown_height = move_towards(before, target, kGrowSpeed * t);
    const double growth = item.m_shown_height - before;
    if (growth != 0.0) moved = true;
    // Reaching the target clears the flag, which frees a place for fill_gaps.
    set_animating(item, item.m_shown_height != target);
    m_window_height += band(item);
    m_target_height += item.h();
    if (item.m_index < anchor) {
      // An item above the anchor that grows by 10 moves the offset by -10, so the anchor keeps its
      // place. The anchor's own growth of 10 moves it by -5, which spreads the growth evenly up
      // and down.
      m_motion.shift(-growth);
    } else if (item.m_index == anchor) {
      m_motion.shift(-growth / 2);
    }
    previous = item.m_index;
    ++i;
  }
  return moved;
}

void ListElement::fill_gaps(int32_t anchor) {
  // Gaps left by insertions are filled, nearest the anchor first.
  std::vector<Gap> below;
  std::vector<Gap> above;
  auto remember = [&](const Gap& gap) { (gap.from >= anchor ? below : above).push_back(gap); };
  int32_t previous = m_first_index;
  bool top = true;
  for (const auto& item : m_items) {
    if (item->m_index == -1) continue;
    if (item->m_index > previous + 1) {
      if (top && m_motion.offset() <= 0) {
        // Nothing is created: after an insertion at 0 the first item is number 1, the bound
        // becomes 0, and refill loads item 0 when it scrolls in.
        m_first_index = item->m_index - 1;  // the new items lie above the screen
      } else {
        remember(Gap{previous, item->m_index, item.get()});
      }
    }
    top = false;
    previous = item->m_index;
  }
  if (m_end_index > previous + 1) {
    // A hole at the bottom is filled with growing items only if it is in view. Otherwise the bound
    // is pulled back, and refill later loads those items at full height.
    if (m_window_height + m_motion.offset() < h()) {
      remember(Gap{previous, m_end_index, nullptr});
    } else {
      m_end_index = previous + 1;
    }
  }
  // Collected from top to bottom, so the last gap is the nearest to the anchor.
  std::reverse(above.begin(), above.end());
  for (const std::vector<Gap>* gaps : {&below, &above}) {
    for (const Gap& gap : *gaps) {
      if (m_animating_count > kMaxAnimating - 1) break;
      const int32_t count_before = m_item_count;
      fill_gap(gap, anchor, kMaxAnimating - m_animating_count);
      // This leaves the current group only. The gaps above have smaller indices than those below,
      // so a removal below does not disturb them.
      if (m_item_count != count_before) break;  // an item vanished: indices moved
    }
  }
}

void ListElement::move_content(double t) {
  // The content moves, then the window follows it.
  m_motion.advance(t);
  pin_ends();
  refill();
  if (m_items.empty()) m_motion.rest_at(m_scroll_border_min);
  // Pinned again because refill may have changed the window height and which ends are loaded.
  pin_ends();
  const ScrollEnds now = ends(m_target_height);
  // A pen held down without an item includes the press that stops a moving list.
  m_motion.slow_down(t, m_tracker.pen_down() && !m_pressed_item, now);
  if (!m_tracker.pen_down() && !m_items.empty()) m_motion.spring_back(t, now);
}

void ListElement::mark_dirty_if_changed(bool moved) {
  bool changed = moved;
  for (const auto& item : m_items) {
    if (changed) break;
    changed = item->dirty() || item->layout_pending();
  }
  if (changed) mark_dirty_up();
}

// --- Keys ---

bool ListElement::on_key(const KeyEvent& event) {
  if (!event.down || m_pressed_item) return false;
  switch (event.code) {
    case KeyUp: {
      // Without a highlight, Up starts at the lowest visible focusable item and Down at the
      // topmost.
      const auto [first, last] = visible_range();
      if (m_key_index == -1) {
        for (int32_t i = last; first != -1 && i >= first; --i) {
          const ListItem* item = loaded_item(i);
          if (item && item->focusable()) {
            m_key_index = i;
            break;
          }
        }
      } else if (m_key_index > 0) {
        int32_t passed = 0;
        for (int32_t i = m_key_index - 1; i >= 0; --i) {
          const ListItem* item = loaded_item(i);
          if (!item) break;  // the highlight moves over loaded items only
          // Skipped items count too: passing one of 20 to reach one of 40 moves the content by 60,
          // if the new item is the first visible one or lies above it.
          passed += band(*item);
          if (!item->focusable()) continue;
          m_key_index = i;
          if (i <= first) m_motion.shift(std::max(1, passed));
          break;
        }
      }
      mark_dirty_up();
      return true;
    }
    case KeyDown: {
      const auto [first, last] = visible_range();
      if (m_key_index == -1) {
        for (int32_t i = first; first != -1 && i <= last; ++i) {
          const ListItem* item = loaded_item(i);
          if (item && item->focusable()) {
            m_key_index = i;
            break;
          }
        }
      } else if (m_key_index < m_item_count - 1) {
        int32_t passed = 0;
        for (int32_t i = m_key_index + 1; i < m_item_count; ++i) {
          const ListItem* item = loaded_item(i);
          if (!item) break;
          passed += band(*item);
          if (!item->focusable()) continue;
          m_key_index = i;
          // The mirror of Up: a negative shift moves the content upwards, by one pixel at least.
          if (i >= last) m_motion.shift(-std::max(1, passed));
          break;
        }
      }
      mark_dirty_up();
      return true;
    }
    case KeyEnter:
      if (m_key_index < 0 || m_key_index >= m_item_count) return false;
      if (m_adapter) m_adapter->on_item_click(*this, ListItemClick{m_key_index});
      return true;
    default:
      return false;
  }
}

// --- Drawing ---

void ListElement::add_cover(Point at, Cover& cover) {
  // The cover is reused for the same pass and position, which saves another refill and walk over
  // the items. Pass 0 never matches, so it is computed afresh then.
  const uint64_t pass = CoverScope::pass();
  if (pass != 0 && pass == m_cover_pass && at == m_cover_offset) {
    cover.add(m_cover);
    return;
  }
  m_cover_pass = pass;
  m_cover_offset = at;
  m_cover = Cover();
  add_own_cover(at, m_cover);
  cover.add(m_cover);
}

void ListElement::add_own_cover(Point at, Cover& cover) {
  refill();
  const CoverRect box = CoverRect::of(at, size());
  const int32_t top = floor_offset(m_motion.offset());
  // With height 200, offset 30 and a window of 100, the free strips are 30 high at the top and 70
  // at the bottom. Only there can the list's own children cover anything.
  const int32_t bottom = h() - m_window_height - top;
  if (top > 0 || bottom > 0) {
    Cover own;
    add_children_cover(at, own);
    if (top > 0) {
      // Clipped as a copy, because the bottom strip still needs the whole cover.
      Cover part = own;
      part.clip_to(box.intersection(CoverRect::of(at, {w(), top})));
      cover.add(part);
    }
    if (bottom > 0) {
      own.clip_to(box.intersection(CoverRect::of({at.x, at.y + h() - bottom}, {w(), bottom})));
      cover.add(own);
    }
  }
  int32_t y = at.y + top;
  for (const auto& item : m_items) {
    const int32_t height = band(*item);
    if (height <= 0) continue;
    const CoverRect row = box.intersection(CoverRect::of({at.x, y}, {w(), height}));
    if (!row.empty()) {
      Cover part;
      item->cover_of({at.x, y}, part);
      // A growing item may report a cover for its full height, but draw shows only its band.
      part.clip_to(row);
      cover.add(part);
    }
    y += height;
  }
}

void ListElement::mark_drawn() {
  if ((transition() && transition()->running()) || !visible()) return;
  refill();
  const int32_t top = floor_offset(m_motion.offset());
  const int32_t bottom = h() - m_window_height - top;
  set_dirty(false);
  if (top > 0 || bottom > 0) {
    // Children are marked only if draw showed them in a free strip; otherwise they keep their
    // dirty flags.
    for (const auto& child : children()) child->mark_drawn();
  }
  for (const auto& item : m_items) {
    if (band(*item) <= 0) {
      // Without this, mark_dirty_if_changed would find the unseen item dirty on each tick and
      // repaint the list.
      item->set_dirty(false);
    } else {
      item->mark_drawn();
    }
  }
}

void ListElement::draw(RenderSurface& target, Point at) {
  // The offset may have changed since the last tick, so the window is filled before its edges are
  // computed.
  refill();
  const int32_t top = floor_offset(m_motion.offset());
  // The list's own children show only where there are no items.
  if (top > 0) {
    const ClipScope clip(target, at, {w(), top});
    Element::draw(target, at);
  }
  const int32_t bottom = h() - m_window_height - top;
  if (bottom > 0) {
    const ClipScope clip(target, {at.x, at.y + h() - bottom}, {w(), bottom});
    Element::draw(target, at);
  }
  const ClipScope clip(target, at, size());
  int32_t y = at.y + top;
  for (const auto& item : m_items) {
    const int32_t height = band(*item);
    if (height <= 0) {
      item->set_dirty(false);  // nothing of it is on screen
      continue;
    }
    {
      // An item laid out 60 high but grown to 12.7 so far shows its top 12 rows.
      const ClipScope band_clip(target, {at.x, y}, {w(), height});
      item->draw_element(target, {at.x, y});
      if (item->m_index == m_key_index && m_key_index != -1 && !is_empty_highlight())
        m_highlight.draw(target, {at.x, y}, {w(), height}, *m_highlight_blit);
    }
    y += height;
  }
}

}  // namespace teldora
