#pragma once
// ListElement, type "vlist": a vertical window onto a possibly long
// sequence of items that a ListAdapter supplies. Only the items that
// intersect the viewport exist: they are created as they scroll in and
// deleted as they leave, so a list of 100,000 items costs what one
// screenful costs.
//
// The pen drags the content, with a rubber band past the ends; a release
// flings it (at most 1000 px/s), friction slows it, overscroll brakes it
// and a spring brings the ends back (ListMotion). Up and Down move a key highlight,
// Enter clicks it. Inserted items grow in and removed ones shrink away at
// 200 px/s (at most four at a time), keeping the anchor item (the pressed
// item, else the selected one, else the first loaded) in place.
//
// Skin properties: "scroll_border_min" (point: y of the first item at
// rest), "scroll_border_max" (point: room kept below the last item at
// rest), "grow" (the list's natural height follows its items; it never
// stretches past its ends), "highlight" (picture over the key-highlighted
// item) and "highlight_alpha" (-1: plain copy). The list's own children
// (a background) are drawn only where no item is.
//
// Offsets are relative to the list's top edge; items are placed from
// floor(offset) downwards, each by its shown height truncated.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <utility>

#include "gfx/picture_ref.h"
#include "gfx/span_op.h"
#include "ui/cover.h"
#include "ui/element.h"
#include "ui/list_item.h"
#include "ui/list_motion.h"
#include "ui/velocity_tracker.h"

namespace teldora {

class ListAdapter;

class ListElement : public Element {
 public:
  static constexpr double kGrowSpeed = 200.0;  // px/s for inserted and removed items
  static constexpr int32_t kMaxAnimating = 4;

  ListElement();
  ~ListElement() override;

  void load(const LoadedSkin& skin, SkinNode node) override;
  void visibility_state_changed(bool shown) override;
  void tick(double seconds) override;
  // Moving, springing back, or items growing in or shrinking away.
  bool in_motion() const override;
  void draw(RenderSurface& target, Point offset) override;
  // The rows' covers in their bands, and the list's own children's where
  // no row is; the window is refilled first, as draw does.
  void add_cover(Point offset, Cover& cover) override;
  // Refills and counts the rows as drawn, as draw would.
  void mark_drawn() override;
  void layout_children_x() override;
  void layout_children_y() override;
  void measure_y(MeasurePair& pair) override;
  void on_pen_move(const PenMoveEvent& event) override;
  // Always true.
  bool on_pen(const PenEvent& event) override;
  // Up, Down and Enter presses while no item is pressed.
  bool on_key(const KeyEvent& event) override;

  // --- For screens ---

  // Stores the adapter, rebuilds (set_count with the current count) and
  // clears the selection.
  void set_adapter(ListAdapter* adapter);
  ListAdapter* adapter() const { return m_adapter; }
  // A new sequence of n items: every loaded item is deleted, the list
  // returns to its start and refills at the next draw or tick.
  void set_count(int32_t n);
  // Shows item index (clamped to 0 … count) at the top; past the end this
  // shows the end. Ignored while an item is pressed.
  void scroll_to(int32_t index);
  // The sequence gained an item at index; it grows in at the next ticks.
  void item_inserted(int32_t index);
  // The sequence lost the item at index; a loaded one shrinks away.
  void item_removed(int32_t index);
  // Binds the loaded item again (info.created false); nothing when it is
  // not loaded.
  void refresh_item(int32_t index);
  void refresh_all();
  // The screen position of the loaded item's top-left corner, or none.
  std::optional<Point> item_position(int32_t index) const;
  // The loaded item whose band holds point.y (none for a removed one),
  // with point in the item's coordinates.
  std::pair<ListItem*, Point> item_at(Point point) const;
  // The first and last indices of the loaded items of which some part lies
  // between scroll_border_min and height − scroll_border_max; (-1, -1)
  // when none.
  std::pair<int32_t, int32_t> visible_range() const;
  // The item that shows "#vlist_selected" (shown at its next bind or look
  // update); -1 for none.
  void set_selected(int32_t index);

  // --- State, for screens and tests ---

  int32_t item_count() const { return m_item_count; }
  int32_t first_index() const { return m_first_index; }
  int32_t end_index() const { return m_end_index; }
  int32_t key_index() const { return m_key_index; }
  int32_t selected_index() const { return m_selected_index; }
  double offset() const { return m_motion.offset(); }
  double velocity() const { return m_motion.velocity(); }
  int32_t window_height() const { return m_window_height; }
  int32_t target_height() const { return m_target_height; }
  int32_t animating_count() const { return m_animating_count; }
  int32_t scroll_border_min() const { return m_scroll_border_min; }
  int32_t scroll_border_max() const { return m_scroll_border_max; }
  bool grow() const { return m_grow; }
  ListItem* pressed_item() const { return m_pressed_item; }
  const VelocityTracker& tracker() const { return m_tracker; }
  const std::deque<std::unique_ptr<ListItem>>& items() const { return m_items; }
  // The loaded item with that index, or null.
  ListItem* loaded_item(int32_t index) const;

  // For lists made in code.
  void set_scroll_borders(int32_t border_min, int32_t border_max);
  void set_grow(bool grow) { m_grow = grow; }
  void set_highlight(const PictureRef& picture, int32_t alpha);
  // Moves or flings the content as a drag would (screens restoring where
  // the user was); the window follows at the next draw or tick.
  void set_offset(double offset) { m_motion.set_offset(offset); }
  void set_velocity(double velocity) { m_motion.set_velocity(velocity); }

 private:
  struct Gap {
    int32_t from;        // index of the upper neighbour
    int32_t to;          // index of the lower neighbour (end_index at the end)
    ListItem* lower;     // the lower neighbour, null at the end
  };

  // Makes the loaded window cover the viewport.
  void refill();
  // What add_cover works out when it has nothing kept.
  void add_own_cover(Point at, Cover& cover);
  int32_t viewport_height() const;
  // Asks the adapter for the item; null when there is none or no adapter.
  std::unique_ptr<ListItem> make_item(int32_t index);
  void bind_item(ListItem& item, int32_t index, bool created);
  void lay_out_item(ListItem& item);
  void update_look(ListItem& item);
  void cancel_item_press();
  void set_animating(ListItem& item, bool animating);
  // Removes the item at position pos of the window.
  void drop_item(size_t pos);
  // The list's ends for the motion, with content as the loaded height.
  ScrollEnds ends(int32_t content) const;
  // A growing list never stretches past its ends.
  void pin_ends();

  // The steps of a tick.
  // The item that stays in place while heights change: the pressed item,
  // else the selected one, else the first loaded.
  int32_t anchor_index() const;
  // Moves every item's shown height towards its laid-out height (removed
  // items towards 0) by kGrowSpeed, deletes the items that have shrunk
  // away, and keeps the anchor in place. True when a height moved.
  bool animate_heights(double seconds, int32_t anchor);
  // Loads items into the gaps insertions left, nearest the anchor first,
  // while at most kMaxAnimating items grow.
  void fill_gaps(int32_t anchor);
  void fill_gap(const Gap& gap, int32_t anchor, int32_t count);
  // Moves the content by its motion, refills the window, then slows the
  // motion and springs stretched ends back.
  void move_content(double seconds);
  void mark_dirty_if_changed(bool moved);
  bool is_empty_highlight() const;

  int32_t m_scroll_border_min = 0;
  int32_t m_scroll_border_max = 0;
  bool m_grow = false;
  ListAdapter* m_adapter = nullptr;
  std::deque<std::unique_ptr<ListItem>> m_items;
  int32_t m_first_index = -1;
  int32_t m_end_index = 0;
  bool m_refill_pending = true;
  // The cover last worked out, in the draw pass and at the offset it was
  // for: each ancestor asks for it while one frame is drawn.
  uint64_t m_cover_pass = 0;
  Point m_cover_offset;
  Cover m_cover;
  ListItem* m_pressed_item = nullptr;
  PictureRef m_highlight;
  std::unique_ptr<SpanOp> m_highlight_blit;
  int32_t m_key_index = -1;
  int32_t m_selected_index = -1;
  int32_t m_window_height = 0;
  int32_t m_target_height = 0;
  int32_t m_item_count = 0;
  int32_t m_animating_count = 0;
  int32_t m_last_height = 0;
  ListMotion m_motion;
  VelocityTracker m_tracker;
  PenEvent m_item_event;
  Point m_last_pen;
};

}  // namespace teldora
