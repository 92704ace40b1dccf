/*
 * Looks elements up by id in the built tree and connects a screen to them. bind_child wraps
 * bind_child_optional and turns its null into NodeNotFound, while bind_observed sets the observer
 * alone. build has to run first, since the lookups search the tree it loads.
 */
#include "ui/form.h"

#include <string>

#include "skin/node_exceptions.h"
#include "ui/binding_role.h"
#include "ui/button_element.h"

namespace teldora {

bool set_element_handler(Element& element, ButtonHandler* handler) {
  if (auto* button = dynamic_cast<ButtonElement*>(&element)) {
    button->set_handler(handler);
    return true;
  }
  if (auto* bindable = dynamic_cast<HandlerBindable*>(&element)) {
    bindable->set_handler(handler);
    return true;
  }
  return false;
}

void Form::build(const LoadedSkin& skin, std::u16string_view node_name) {
  if (!load_from_named_node(skin, node_name)) throw NodeNotFoundInSkin(std::u16string(node_name));
}

Element* Form::bind_child_optional(std::u16string_view id, BindingRole* role) {
  Element* element = find_descendant(id);
  if (!element) return nullptr;
  // The result is dropped: an element without a handler still gets its observer, so binding a
  // plain text does not fail.
  set_element_handler(*element, role);
  element->set_observer(role);
  return element;
}

Element* Form::bind_child(std::u16string_view id, BindingRole* role) {
  Element* element = bind_child_optional(id, role);
  if (!element) throw NodeNotFound(this->id(), std::u16string(id));
  return element;
}

Element* Form::bind_observed(std::u16string_view id, ElementObserver* observer) {
  Element* element = find_descendant(id);
  if (!element) throw NodeNotFound(this->id(), std::u16string(id));
  element->set_observer(observer);
  return element;
}

}  // namespace teldora
