#pragma once
// RecentsListElement: one row of the recents list, built from the
// top-level node "RecentsListElement" for the row its container shows at
// the row's index: the name in "firstlast", the count in "count", the date
// or time in "datetime", the duration in "duration", the number's kind in
// "phone" and the direction as the frame of the multi-node "direction".

#include "ui/list_item.h"

namespace teldora {

class MultiNodeElement;
class RecentsContainer;

class RecentsListElement : public ListItem {
 public:
  explicit RecentsListElement(const RecentsContainer& source);
  ~RecentsListElement() override;

  // Rebuilds the row from its node and writes the texts of the row at
  // index(). Raises NodeNotFoundInSkin without the node, NodeNotFound
  // without one of its ids.
  void bind(ListElement& list, const ListBindInfo& info) override;

 private:
  const RecentsContainer& m_source;
};

}  // namespace teldora
