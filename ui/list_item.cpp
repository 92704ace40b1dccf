/*
 * Gives list items their default construction, destruction and a bind that does nothing.
 */
#include "ui/list_item.h"

namespace teldora {

ListItem::ListItem() = default;
ListItem::~ListItem() = default;

void ListItem::bind(ListElement&, const ListBindInfo&) {}

}  // namespace teldora
