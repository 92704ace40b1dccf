#include "ui/element.h"

#include <algorithm>

#include "foundation/log.h"
#include "foundation/text.h"
#include "gfx/alpha_op.h"
#include "gfx/copy_op.h"
#include "gfx/fill_op.h"
#include "gfx/pixel.h"
#include "gfx/loaded_skin.h"
#include "gfx/rect_ops.h"
#include "skin/skin_format.h"
#include "skin/vocabulary.h"
#include "ui/anchor.h"
#include "ui/cover.h"
#include "ui/element_factory.h"
#include "ui/element_observer.h"
#include "ui/visibility_transition.h"

namespace teldora {

Element::Element() = default;

Element::~Element() {
  if (m_parent) {
    const size_t index = m_parent->index_of(this);
    if (index < m_parent->child_count()) m_parent->detach_child(this, index);
  }
  delete_children();
}

void Element::delete_children() {
  // Each child is told it has no parent first, so it does not detach
  // itself from a vector that is being emptied.
  for (auto& child : m_children) {
    child->m_parent = nullptr;
    child.reset();
  }
  m_children.clear();
  m_captured = nullptr;
}

// --- Virtual operations ---

void Element::detach_child(Element* child, size_t index) {
  if (child == m_captured) m_captured = nullptr;
  invalidate_measures_up();
  if (index < m_children.size() && m_children[index].get() == child) {
    m_children[index].release();  // the child is being destroyed by its owner
    m_children.erase(m_children.begin() + static_cast<ptrdiff_t>(index));
  }
}

void Element::add_child(std::unique_ptr<Element> child, size_t index, const LoadedSkin&,
                        SkinNode, std::u16string_view) {
  insert_child(std::move(child), index);
}

void Element::insert_child(std::unique_ptr<Element> child, size_t index) {
  child->m_parent = this;
  child->m_ancestors_enabled = m_enabled && m_ancestors_enabled;
  child->m_ancestors_visible = m_visible && m_ancestors_visible;
  index = std::min(index, m_children.size());
  m_children.insert(m_children.begin() + static_cast<ptrdiff_t>(index), std::move(child));
  // A pending element's ancestors are pending too, so nothing to tell them.
  if (!m_layout_pending) invalidate_measures_up();
}

void Element::child_visibility_changed() {}

void Element::dump(int32_t depth) const {
  log() << dump_line(depth);
  for (const auto& child : m_children) child->dump(depth + 1);
}

std::u16string Element::dump_line(int32_t depth) const {
  std::u16string line(size_t(std::max(depth, 0)), u'\t');
  const Point cache = m_cache_surface.size();
  line += u"{" + m_id + u"} position=" + format_int(m_x) + u" " + format_int(m_y) + u" size=" +
          format_int(m_w) + u" " + format_int(m_h) + u" design_size=" +
          format_int(m_design_size.x) + u" " + format_int(m_design_size.y) + u" rs.size=" +
          format_int(cache.x) + u" " + format_int(cache.y) + u"\n";
  return line;
}

std::u16string Element::dump_text(int32_t depth) const {
  std::u16string text = dump_line(depth);
  for (const auto& child : m_children) text += child->dump_text(depth + 1);
  return text;
}

void Element::set_text(std::u16string_view id, const std::u16string& text) {
  for (const auto& child : m_children) child->set_text(id, text);
}

void Element::load(const LoadedSkin& skin, SkinNode node) {
  static const std::u16string empty;
  m_id = skin.get_string(node, u"id", empty);

  m_anchor_x = parse_anchor(skin.get_string(node, u"anchor_x", empty)).value_or(Anchor::BothSide);
  m_anchor_y = parse_anchor(skin.get_string(node, u"anchor_y", empty)).value_or(Anchor::BothSide);

  // Nodes without any point keep the fields as they are (a reload of a
  // root keeps what code gave it).
  if (node.record_count(SkinTable::Points) > 0) {
    m_border_min = skin.get_point(node, u"border_min", {});
    m_design_size = skin.get_point(node, u"design_size", {});
    m_border_max = skin.get_point(node, u"border_max", {});
  }
  if (node.record_count(SkinTable::Integers) > 0 || node.record_count(SkinTable::Fonts) > 0) {
    m_cache = skin.get_int(node, u"cache", 0) != 0;
    if (m_cache) set_cache(true, skin.get_int(node, u"cache_alpha", -1));
  }

  const size_t count = node.child_count();
  m_children.reserve(m_children.size() + count);
  for (size_t i = 0; i < count; ++i) {
    const SkinNode child_node = node.child(i);
    const std::u16string& type = skin.get_string(child_node, u"type", empty);
    std::unique_ptr<Element> child = ElementFactory::create(type);
    child->load(skin, child_node);
    add_child(std::move(child), m_children.size(), skin, child_node, type);
  }

  const std::u16string& animation = skin.get_string(node, u"visibility_animation", empty);
  if (!animation.empty()) m_transition = make_transition(animation);
}

void Element::enabled_state_changed(bool) {
  propagate_enabled();
  mark_dirty_up();
}

void Element::propagate_enabled() {
  const bool mine = m_enabled && m_ancestors_enabled;
  for (const auto& child : m_children) {
    const bool before = child->m_enabled && child->m_ancestors_enabled;
    child->m_ancestors_enabled = mine;
    const bool after = child->m_enabled && mine;
    if (before != after) child->enabled_state_changed(after);
  }
}

void Element::visibility_state_changed(bool shown) {
  propagate_visible();
  mark_dirty_up();
  if (!shown) {
    m_cache_surface.recreate({0, 0});
    if (Element* captured = m_captured) {
      m_captured = nullptr;
      captured->on_pen(PenEvent::cancel());
    }
  }
}

void Element::propagate_visible() {
  const bool mine = m_visible && m_ancestors_visible;
  for (const auto& child : m_children) {
    const bool before = child->m_visible && child->m_ancestors_visible;
    child->m_ancestors_visible = mine;
    const bool after = child->m_visible && mine;
    if (before != after) child->visibility_state_changed(after);
  }
}

void Element::tick(double seconds) {
  if (m_transition && m_transition->running()) {
    m_transition->update(seconds);
    mark_dirty_up();
    return;
  }
  for (const auto& child : m_children) child->tick(seconds);
}

bool Element::in_motion() const {
  if (m_transition && m_transition->running()) return true;
  for (const auto& child : m_children)
    if (child->in_motion()) return true;
  return false;
}

void Element::draw(RenderSurface& target, Point offset) { draw_children(target, offset); }

void Element::draw_children(RenderSurface& target, Point offset) {
  const size_t n = m_children.size();
  if (!Cover::enabled() || n == 0) {
    for (const auto& child : m_children)
      child->draw_element(target, offset + child->position() - position());
    return;
  }
  // The cover over each child, from the top-most down: what is over this
  // element and what the children after the child paint. Children that
  // add nothing share the cover of the one after them, so a cover is
  // copied only where it grew.
  constexpr size_t kOnStack = 12;
  Cover grown_on_stack[kOnStack];
  const Cover* over_on_stack[kOnStack];
  std::vector<Cover> grown_on_heap;
  std::vector<const Cover*> over_on_heap;
  Cover* grown = grown_on_stack;
  const Cover** over = over_on_stack;
  if (n > kOnStack) {
    grown_on_heap.resize(n);
    over_on_heap.resize(n);
    grown = grown_on_heap.data();
    over = over_on_heap.data();
  }
  const Cover* above = CoverScope::current(target);
  Cover sum = above ? *above : Cover();
  const Cover* current = above;
  size_t count = 0;
  for (size_t i = n; i-- > 0;) {
    over[i] = current;
    if (i == 0) break;
    Element& child = *m_children[i];
    const uint32_t before = sum.changes();
    child.cover_of(offset + child.position() - position(), sum);
    if (sum.changes() != before) {
      grown[count] = sum;
      current = &grown[count++];
    }
  }
  for (size_t i = 0; i < n; ++i) {
    Element& child = *m_children[i];
    const CoverScope scope(target, over[i]);
    child.draw_element(target, offset + child.position() - position());
  }
}

void Element::add_cover(Point offset, Cover& cover) { add_children_cover(offset, cover); }

void Element::add_children_cover(Point offset, Cover& cover) {
  for (const auto& child : m_children) child->cover_of(offset + child->position() - position(), cover);
}

void Element::cover_of(Point offset, Cover& cover) {
  if (!m_visible || (m_transition && m_transition->running())) return;
  if (m_cache) {
    // The cache is filled with the colour key and copied whole.
    if (m_cache_opaque) cover.add(CoverRect::of(offset, size()));
    return;
  }
  // Each ancestor asks while one frame is drawn: a cover of at most one
  // rectangle is kept for the rest of the pass.
  const uint64_t pass = CoverScope::pass();
  if (pass != 0 && pass == m_cover_pass && offset == m_cover_offset) {
    cover.add(m_cover_rect);
    return;
  }
  Cover mine;
  add_cover(offset, mine);
  if (pass != 0 && mine.size() <= 1) {
    m_cover_pass = pass;
    m_cover_offset = offset;
    m_cover_rect = mine.empty() ? CoverRect{} : mine[0];
  }
  cover.add(mine);
}

void Element::mark_drawn() {
  if (m_transition && m_transition->running()) return;
  if (!m_visible) return;
  m_dirty = false;
  for (const auto& child : m_children) child->mark_drawn();
}

void Element::layout_children_x() {
  for (const auto& child : m_children) {
    const int32_t natural = child->natural_x().natural;
    const int32_t bmin = child->m_border_min.x;
    const int32_t bmax = child->m_border_max.x;
    const int32_t size = anchor_size(child->m_anchor_x, bmin, natural, bmax, m_w);
    const int32_t offset = anchor_pos(child->m_anchor_x, bmin, size, bmax, m_w);
    child->set_horizontal(m_x + offset, size);
  }
}

void Element::layout_children_y() {
  for (const auto& child : m_children) {
    const int32_t natural = child->natural_y().natural;
    const int32_t bmin = child->m_border_min.y;
    const int32_t bmax = child->m_border_max.y;
    const int32_t size = anchor_size(child->m_anchor_y, bmin, natural, bmax, m_h);
    const int32_t offset = anchor_pos(child->m_anchor_y, bmin, size, bmax, m_h);
    child->set_vertical(m_y + offset, size);
  }
}

void Element::measure_x(MeasurePair& pair) {
  pair.natural = std::max(pair.natural, m_design_size.x);
  pair.minimum = std::max(pair.minimum, m_design_size.x);
  for (const auto& child : m_children) {
    const MeasurePair c = child->natural_x();
    const int32_t need =
        anchor_need(child->m_anchor_x, child->m_border_min.x, c.natural, child->m_border_max.x);
    pair.natural = std::max(pair.natural, need);
    pair.minimum = std::max(pair.minimum, need - c.natural + c.minimum);
  }
}

void Element::measure_y(MeasurePair& pair) {
  pair.natural = std::max(pair.natural, m_design_size.y);
  pair.minimum = std::max(pair.minimum, m_design_size.y);
  for (const auto& child : m_children) {
    const MeasurePair c = child->natural_y();
    const int32_t need =
        anchor_need(child->m_anchor_y, child->m_border_min.y, c.natural, child->m_border_max.y);
    pair.natural = std::max(pair.natural, need);
    pair.minimum = std::max(pair.minimum, need - c.natural + c.minimum);
  }
}

bool Element::hit_test(Point point) const {
  return m_x <= point.x && point.x < m_x + m_w && m_y <= point.y && point.y < m_y + m_h;
}

void Element::on_pen_move(const PenMoveEvent& event) {
  if (m_captured) m_captured->on_pen_move(event);
}

bool Element::on_pen(const PenEvent& event) {
  if (Element* captured = m_captured) {
    if (!event.down || event.cancelled) m_captured = nullptr;
    captured->on_pen(event);
    return true;
  }
  for (size_t i = m_children.size(); i-- > 0;) {
    Element* child = m_children[i].get();
    if (!child->active() || !child->hit_test({event.x, event.y})) continue;
    if (child->on_pen(event)) {
      if (event.down) m_captured = child;
      return true;
    }
  }
  return false;
}

bool Element::on_key(const KeyEvent& event) {
  for (const auto& child : m_children) {
    if (child->m_visible && child->on_key(event)) return true;
  }
  return false;
}

bool Element::on_char(const std::u16string&) { return false; }

// --- Visibility and enabling ---

void Element::set_visible(bool visible) {
  if (visible == m_visible) return;
  const bool was_shown = shown();
  m_visible = visible;
  if (shown() != was_shown) visibility_state_changed(shown());
  mark_dirty_up();
  if (m_parent) m_parent->child_visibility_changed();
}

void Element::show(bool visible) {
  if (visible == m_visible) return;
  if (visible) set_visible(true);
  if (m_transition) {
    if (m_transition->running()) {
      m_transition->reverse();
    } else {
      // Lay the tree out again so the snapshot has the final rectangle.
      Element* top = root();
      top->set_horizontal(top->m_x, top->m_w);
      top->set_vertical(top->m_y, top->m_h);
      if (m_cache_blit) m_transition->set_blit_op(m_cache_blit->clone());
      render_cache();
      m_transition->start(nullptr,
                          visible ? VisibilityTransition::Direction::Show
                                  : VisibilityTransition::Direction::Hide,
                          &m_cache_surface);
    }
  }
  if (!visible) set_visible(false);
}

void Element::set_enabled(bool enabled) {
  if (enabled == m_enabled) return;
  const bool was_active = m_enabled && m_ancestors_enabled;
  m_enabled = enabled;
  const bool now_active = m_enabled && m_ancestors_enabled;
  if (now_active != was_active) enabled_state_changed(now_active);
  mark_dirty_up();
}

Element* Element::find_descendant(std::u16string_view id) const {
  for (const auto& child : m_children) {
    if (child->m_id == id) return child.get();
  }
  for (const auto& child : m_children) {
    if (Element* found = child->find_descendant(id)) return found;
  }
  return nullptr;
}

bool Element::load_from_named_node(const LoadedSkin& skin, std::u16string_view name) {
  const SkinNode node = skin.find_node(name);
  if (!node) return false;
  delete_children();
  load(skin, node);
  invalidate_measures_up();
  return true;
}

// --- Layout ---

void Element::set_horizontal(int32_t x, int32_t w) {
  if (x == m_x && w == m_w && !m_layout_pending) return;
  m_x = x;
  m_w = w;
  // A new width can change the natural height (wrapped text).
  m_layout_pending = true;
  m_cached_measure_y.natural = -1;
  m_dirty = true;
  if (m_observer) m_observer->horizontal_changed(*this);
  layout_children_x();
}

void Element::set_vertical(int32_t y, int32_t h) {
  if (y == m_y && h == m_h && !m_layout_pending) return;
  m_y = y;
  m_h = h;
  m_layout_pending = false;
  m_dirty = true;
  if (m_observer) m_observer->vertical_changed(*this);
  layout_children_y();
}

const MeasurePair& Element::natural_x() {
  if (m_cached_measure_x.natural == -1) {
    MeasurePair pair;
    measure_x(pair);
    m_cached_measure_x = pair;
  }
  return m_cached_measure_x;
}

const MeasurePair& Element::natural_y() {
  if (m_cached_measure_y.natural == -1) {
    MeasurePair pair;
    measure_y(pair);
    m_cached_measure_y = pair;
  }
  return m_cached_measure_y;
}

// --- Drawing ---

void Element::draw_element(RenderSurface& target, Point offset) {
  if (!CoverScope::within(target)) {
    // A draw pass over target begins here.
    const CoverScope pass(target);
    draw_element(target, offset);
    return;
  }
  if (m_transition && m_transition->running()) {
    m_transition->draw(target, offset);
    return;
  }
  if (!m_visible) return;
  if (m_cache) {
    if (covered(target, offset, size())) {
      // Nothing of it would be seen. A cache that is out of date is let go
      // rather than painted; it is painted whole when it is next seen.
      if (m_dirty) {
        m_cache_surface.recreate({0, 0});
        mark_drawn();
      }
    } else {
      blit(render_cache(), target, offset, *m_cache_blit);
    }
  } else {
    draw(target, offset);
  }
  m_dirty = false;
}

RenderSurface& Element::render_cache() {
  if (m_cache && !m_dirty && m_cache_surface.size() == size()) return m_cache_surface;
  m_cache_surface.recreate({m_w, m_h});
  apply_rect(m_cache_surface, {0, 0}, {m_w, m_h}, FillOp::with_pixel(kColorKey));
  draw(m_cache_surface, {0, 0});
  return m_cache_surface;
}

void Element::mark_dirty_up() {
  for (Element* e = this; e; e = e->m_parent) e->m_dirty = true;
}

void Element::invalidate_measures_up() {
  for (Element* e = this; e; e = e->m_parent) {
    e->m_cached_measure_x.natural = -1;
    e->m_cached_measure_y.natural = -1;
    e->m_layout_pending = true;
  }
}

// --- Accessors ---

Element* Element::root() {
  Element* e = this;
  while (e->m_parent) e = e->m_parent;
  return e;
}

size_t Element::index_of(const Element* child) const {
  for (size_t i = 0; i < m_children.size(); ++i) {
    if (m_children[i].get() == child) return i;
  }
  return m_children.size();
}

std::unique_ptr<Element> Element::detach() {
  Element* parent = m_parent;
  if (!parent) return nullptr;
  const size_t index = parent->index_of(this);
  if (index >= parent->child_count()) return nullptr;
  // detach_child forgets the pointer; ownership passes to the caller.
  parent->detach_child(this, index);
  m_parent = nullptr;
  return std::unique_ptr<Element>(this);
}

void Element::set_cache(bool cache, int32_t alpha) {
  m_cache = cache;
  if (!cache) {
    m_cache_blit.reset();
    return;
  }
  m_cache_opaque = alpha == -1;
  if (alpha == -1) {
    m_cache_blit = std::make_unique<CopyOp>();
  } else {
    m_cache_blit = make_alpha_op(alpha);
  }
}

void Element::set_transition(std::unique_ptr<VisibilityTransition> transition) {
  m_transition = std::move(transition);
}

}  // namespace teldora
