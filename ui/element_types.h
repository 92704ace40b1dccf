#pragma once
// The element classes skins can name, in the order the Application
// registers them (and unregisters them, in reverse). The names and their
// order are the vocabulary's (ElementKind, kElementTypeNames in
// skin/vocabulary.h); element_types.cpp gives each kind its class.

#include <span>
#include <string_view>

#include "ui/element_factory.h"

namespace teldora {

struct ElementType {
  std::u16string_view type;
  ElementFactory::Constructor constructor;
};

std::span<const ElementType> element_types();

// Registers every type of element_types() in order; raises
// NodeAlreadyRegistered when one is registered already.
void register_element_types();
// Removes them in reverse order.
void unregister_element_types();

}  // namespace teldora
