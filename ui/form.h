#pragma once
// A screen: the root element of one tree, built from the top-level skin node
// that carries the screen's name. It picks out by id the elements it needs
// and becomes their handler and observer. Screens derive from Form; the
// Application's stack only points at them.
//
// The pointers a screen binds stay valid until it rebuilds its tree or is
// destroyed. A missing node or required child raises an exception out of
// the screen's construction, before anything is pushed.

#include <string_view>

#include "ui/element.h"

namespace teldora {

class BindingRole;
class ButtonHandler;
class ElementObserver;
class LoadedSkin;

class Form : public Element {
 protected:
  // Builds this screen's tree from the named top-level node; raises
  // NodeNotFoundInSkin with the name when the skin has no such node.
  void build(const LoadedSkin& skin, std::u16string_view node_name);

  // The descendant with the id, its handler and observer set to role (or
  // cleared when role is null). Raises NodeNotFound with this screen's id
  // and the id when absent.
  Element* bind_child(std::u16string_view id, BindingRole* role);
  // The same, or null without an error when absent.
  Element* bind_child_optional(std::u16string_view id, BindingRole* role);
  // The descendant with the id, only its observer set (elements without a
  // handler: texts, images, groups). Raises NodeNotFound when absent.
  Element* bind_observed(std::u16string_view id, ElementObserver* observer);
  // The descendant with the id, or null: for optional parts.
  Element* find(std::u16string_view id) const { return find_descendant(id); }
};

// Sets the click handler of an element that has one (buttons, multi-nodes);
// false for elements without a handler field.
bool set_element_handler(Element& element, ButtonHandler* handler);

}  // namespace teldora
