#pragma once
// The element classes skins can name, in the order the Application
// registers them (and unregisters them, in reverse). Types whose classes
// are not built yet are simply absent; each new class adds its line to the
// table in element_types.cpp at its place in the order.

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
