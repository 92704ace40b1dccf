#pragma once
// Where a ListElement gets its content: the screen that feeds the list
// implements it and hands itself over with set_adapter.

#include <cstdint>
#include <memory>

namespace teldora {

class ListElement;
class ListItem;

struct ListItemClick {
  int32_t index = 0;  // the clicked item's position in the sequence
};

class ListAdapter {
 public:
  virtual ~ListAdapter() = default;
  // An item was tapped, or Enter was pressed on the key highlight.
  virtual void on_item_click(ListElement& list, const ListItemClick& click) = 0;
  // A new item for index, or null when there is none (the list then treats
  // the index as removed).
  virtual std::unique_ptr<ListItem> create_item(ListElement& list, int32_t index) = 0;
};

}  // namespace teldora
