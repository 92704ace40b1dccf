#pragma once
// Element: one node of the tree everything on screen is made of. It is
// built from a skin node (its id, anchors, borders, design size, cache and
// show/hide transition) and builds its children from the node's children
// through the ElementFactory.
//
// Positions are absolute screen pixels, not relative to the parent. A
// parent owns its children (drawn in order, the last on top); a child keeps
// a plain pointer back. Deleting an element detaches it from its parent and
// deletes its subtree.
//
// Element classes override the virtual operations below; each says what
// the default does. Layout (measures, the two placement passes) is
// described in ui/anchor.h and docs/elements.md.
//
// Used on the UI thread only; building a tree allocates no pixels, so trees
// may be built on the loader thread and handed over.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/point.h"
#include "gfx/render_surface.h"
#include "ui/cover.h"
#include "skin/skin_node.h"
#include "skin/vocabulary.h"
#include "ui/input_events.h"
#include "ui/measure_pair.h"

namespace teldora {

class Cover;
class ElementObserver;
class LoadedSkin;
class SpanOp;
class VisibilityTransition;

class Element {
 public:
  Element();
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;

  // --- Virtual operations ---

  // Forgets the child at index without deleting it (a child calls this
  // on its parent from its destructor): clears the capture if it held it,
  // invalidates measures up from here.
  virtual void detach_child(Element* child, size_t index);

  // Takes ownership of child and inserts it before index (the child
  // count appends); the child's ancestor flags follow this element. The
  // skin, the child's node and its type string are for classes that keep
  // per-child properties; the default ignores them.
  virtual void add_child(std::unique_ptr<Element> child, size_t index, const LoadedSkin& skin,
                         SkinNode child_node, std::u16string_view type);

  // A child's own visibility changed. Nothing by default.
  virtual void child_visibility_changed();

  // Writes dump_line(depth) to the diagnostic log, then dumps every child
  // one level deeper.
  virtual void dump(int32_t depth) const;

  // Routes a text to every descendant whose id is id; text elements
  // take it when the id is theirs and pass it on.
  virtual void set_text(std::u16string_view id, const std::u16string& text);

  // Reads the common properties and builds the children. Subclasses call
  // this first. Raises NodeNotRegistered for a child of an unknown type.
  virtual void load(const LoadedSkin& skin, SkinNode node);

  // Detaches from the parent, then deletes the children.
  virtual ~Element();

  // The combined enabled state became active; propagates to children
  // whose combined state changes, then marks dirty up.
  virtual void enabled_state_changed(bool active);

  // The shown state became shown; propagates likewise, marks dirty up.
  // Hiding frees the cache surface and cancels a captured child's stroke.
  virtual void visibility_state_changed(bool shown);

  // Advances a running transition (and then not the children), else
  // ticks every child.
  virtual void tick(double seconds);

  // Whether ticks change something by themselves (a running transition, a
  // movie, a list in motion), so that frames must go on without input. The
  // default asks the transition and the children.
  virtual bool in_motion() const;

  // Draws the element with its top-left corner at offset on target.
  // The default draws the children, each at its position relative to this,
  // under the cover of the children after it (ui/cover.h).
  virtual void draw(RenderSurface& target, Point offset);

  // Adds to cover where draw(target, offset) surely paints every pixel,
  // whatever lies there. The default gives its children's covers, as the
  // default draw paints them; a class that draws otherwise says its own
  // (nothing is always right). Called through cover_of.
  virtual void add_cover(Point offset, Cover& cover);

  // Counts the element and its subtree as drawn without painting them (they
  // lie under a cover): what draw_element leaves clean becomes clean.
  virtual void mark_drawn();

  // Place every child inside this element by its anchors, along x or y.
  virtual void layout_children_x();
  virtual void layout_children_y();

  // Fill pair (given as (0, 0)) from the design size and the children's
  // needs along x or y.
  virtual void measure_x(MeasurePair& pair);
  virtual void measure_y(MeasurePair& pair);

  // Whether point lies inside the rectangle.
  virtual bool hit_test(Point point) const;

  // Passes the move to the captured child, if any; no hit test.
  virtual void on_pen_move(const PenMoveEvent& event);

  // A press goes to the top-most active child under the point that
  // takes it, which then captures the rest of the stroke. True if taken.
  virtual bool on_pen(const PenEvent& event);

  // Offers the key to each child whose own visible flag is set, until
  // one takes it.
  virtual bool on_key(const KeyEvent& event);

  // One typed character; taken by nothing here.
  virtual bool on_char(const std::u16string& text);

  // --- Dumps ---

  // One line about this element: depth tabs, then "{id} position=X Y
  // size=W H design_size=W H rs.size=W H" and a line feed.
  std::u16string dump_line(int32_t depth) const;
  // The lines of the whole subtree, children one level deeper, as text.
  std::u16string dump_text(int32_t depth = 0) const;

  // --- Visibility, enabling, lookup ---

  // Sets the own visible flag; tells the parent's child_visibility_changed.
  void set_visible(bool visible);
  // Like set_visible, played through the transition when there is one.
  void show(bool visible);
  void set_enabled(bool enabled);

  bool visible() const { return m_visible; }
  bool ancestors_visible() const { return m_ancestors_visible; }
  bool enabled() const { return m_enabled; }
  bool ancestors_enabled() const { return m_ancestors_enabled; }
  // Visible with visible ancestors.
  bool shown() const { return m_visible && m_ancestors_visible; }
  // Shown and enabled with enabled ancestors: only these take pen input.
  bool active() const { return shown() && m_enabled && m_ancestors_enabled; }

  // The first direct child with that id, else the same search inside each
  // child in order. The element itself is not compared.
  Element* find_descendant(std::u16string_view id) const;

  // Rebuilds this element from the top-level node name: false when the
  // skin has none. Deletes the children, loads, invalidates measures up.
  bool load_from_named_node(const LoadedSkin& skin, std::u16string_view name);

  // --- Layout ---

  // Places the element; returns at once when nothing changed and no layout
  // is pending. The horizontal pass leaves the element layout-pending and
  // drops its vertical measure; the vertical pass clears the flag.
  void set_horizontal(int32_t x, int32_t w);
  void set_vertical(int32_t y, int32_t h);
  // The cached measures, computed when unmeasured.
  const MeasurePair& natural_x();
  const MeasurePair& natural_y();

  // --- Drawing ---

  // The one entry point for drawing: a running transition draws instead;
  // else a visible element draws (through its cache when it has one) and
  // becomes clean. A hidden element is skipped and stays dirty.
  void draw_element(RenderSurface& target, Point offset);
  // The cache surface, repainted when the element is dirty or uncached:
  // filled with the colour key, then drawn at (0, 0).
  RenderSurface& render_cache();
  // Adds where draw_element(target, offset) surely paints every pixel:
  // nothing while hidden or in a transition; the whole rectangle when the
  // cache is copied plainly; else add_cover.
  void cover_of(Point offset, Cover& cover);

  void mark_dirty_up();
  void invalidate_measures_up();

  // --- Plain accessors ---

  Element* parent() const { return m_parent; }
  Element* root();
  const std::vector<std::unique_ptr<Element>>& children() const { return m_children; }
  size_t child_count() const { return m_children.size(); }
  Element* child(size_t i) const { return m_children[i].get(); }
  // The index of child among the children, or child_count() when absent.
  size_t index_of(const Element* child) const;
  // Detaches this element from its parent and hands over its ownership
  // (null without a parent).
  std::unique_ptr<Element> detach();
  // Deletes every child.
  void delete_children();

  const std::u16string& id() const { return m_id; }
  void set_id(std::u16string id) { m_id = std::move(id); }

  int32_t x() const { return m_x; }
  int32_t y() const { return m_y; }
  int32_t w() const { return m_w; }
  int32_t h() const { return m_h; }
  Point position() const { return {m_x, m_y}; }
  Point size() const { return {m_w, m_h}; }

  Anchor anchor_x() const { return m_anchor_x; }
  Anchor anchor_y() const { return m_anchor_y; }
  void set_anchor_x(Anchor mode) { m_anchor_x = mode; }
  void set_anchor_y(Anchor mode) { m_anchor_y = mode; }
  Point border_min() const { return m_border_min; }
  Point border_max() const { return m_border_max; }
  Point design_size() const { return m_design_size; }
  // Plain setters: the caller invalidates measures when it matters.
  void set_border_min(Point border) { m_border_min = border; }
  void set_border_max(Point border) { m_border_max = border; }
  void set_design_size(Point size) { m_design_size = size; }

  const MeasurePair& cached_measure_x() const { return m_cached_measure_x; }
  const MeasurePair& cached_measure_y() const { return m_cached_measure_y; }

  bool dirty() const { return m_dirty; }
  bool layout_pending() const { return m_layout_pending; }
  Element* captured() const { return m_captured; }

  ElementObserver* observer() const { return m_observer; }
  void set_observer(ElementObserver* observer) { m_observer = observer; }

  bool cache() const { return m_cache; }
  const SpanOp* cache_blit() const { return m_cache_blit.get(); }
  const RenderSurface& cache_surface() const { return m_cache_surface; }
  // Turns the cache on (with a plain copy, or the alpha operation for
  // alpha when it is not -1) or off.
  void set_cache(bool cache, int32_t alpha = -1);

  VisibilityTransition* transition() const { return m_transition.get(); }
  void set_transition(std::unique_ptr<VisibilityTransition> transition);

 protected:
  // What the default add_child does: ownership, parent, ancestor flags,
  // insertion, and the measure invalidation when not already pending. For
  // classes that add internal children outside add_child.
  void insert_child(std::unique_ptr<Element> child, size_t index);

  // For subclasses that change their own content.
  void set_dirty(bool dirty) { m_dirty = dirty; }

  // What the default draw does: every child in order, each under the cover
  // over this element joined with the covers of the children drawn after it.
  void draw_children(RenderSurface& target, Point offset);
  // What the default add_cover gives: the children's covers.
  void add_children_cover(Point offset, Cover& cover);

 private:
  void propagate_enabled();
  void propagate_visible();

  std::unique_ptr<VisibilityTransition> m_transition;
  std::u16string m_id;
  Element* m_parent = nullptr;
  ElementObserver* m_observer = nullptr;
  Anchor m_anchor_x = Anchor::BothSide;
  Anchor m_anchor_y = Anchor::BothSide;
  Point m_border_min;
  Point m_design_size;
  MeasurePair m_cached_measure_x{-1, 0};
  MeasurePair m_cached_measure_y{-1, 0};
  Point m_border_max;
  bool m_visible = true;
  bool m_ancestors_visible = true;
  bool m_enabled = true;
  bool m_ancestors_enabled = true;
  bool m_dirty = true;
  bool m_layout_pending = true;
  Element* m_captured = nullptr;
  int32_t m_x = 0;
  int32_t m_y = 0;
  int32_t m_w = 0;
  int32_t m_h = 0;
  RenderSurface m_cache_surface;
  bool m_cache = false;
  // The cache blit is a plain copy: the cache paints its whole rectangle.
  bool m_cache_opaque = false;
  // The cover kept from cover_of: the draw pass, the offset, its one
  // rectangle (empty for none).
  uint64_t m_cover_pass = 0;
  Point m_cover_offset;
  CoverRect m_cover_rect{};
  std::unique_ptr<SpanOp> m_cache_blit;
  std::vector<std::unique_ptr<Element>> m_children;
};

}  // namespace teldora
