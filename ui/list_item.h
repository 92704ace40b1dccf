#pragma once
// ListItem: the base of the elements a ListElement shows, one per item of
// its adapter's sequence. Items are built by the adapter as they scroll
// into view and deleted as they leave; they are never reused for another
// index. The list lays each out at (0, 0) with its own width and the item's
// natural height, and places it on screen only when drawing and
// hit-testing, so items are not children of the list.
//
// The pressed and selected looks are the optional descendants
// "#vlist_normal", "#vlist_pressed" and "#vlist_selected", which the list
// shows and hides.

#include <cstdint>

#include "ui/element.h"

namespace teldora {

class ListElement;

struct ListBindInfo {
  // True when the item was just created, false when it is refreshed.
  bool created = false;
};

class ListItem : public Element {
 public:
  ListItem();
  ~ListItem() override;

  // Reads the data of index() into the item. Nothing by default.
  virtual void bind(ListElement& list, const ListBindInfo& info);

  // The position in the adapter's sequence; -1 while unbound and after the
  // item was removed (it then shrinks away).
  int32_t index() const { return m_index; }
  // The height the list gives the item now, moving towards its laid-out
  // height when it was inserted or removed.
  double shown_height() const { return m_shown_height; }
  bool animating() const { return m_animating; }
  // Whether the key highlight may stop here (separators clear it).
  bool focusable() const { return m_focusable; }
  void set_focusable(bool focusable) { m_focusable = focusable; }

 private:
  friend class ListElement;

  int32_t m_index = -1;
  double m_shown_height = 0.0;
  bool m_animating = false;
  bool m_focusable = true;
};

}  // namespace teldora
