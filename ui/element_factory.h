#pragma once
// The process-wide map from a skin's "type" string to the element class it
// makes. The Application fills it when it starts (register_element_types in
// ui/element_types.h) and empties it when it ends; elements are made only
// in between. The map is only read while trees are built, so the loader
// thread may build while the UI thread draws another tree.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace teldora {

class Element;

class ElementFactory {
 public:
  // Makes an element with its constructor defaults (nothing read yet).
  using Constructor = std::unique_ptr<Element> (*)();

  // Raises NodeAlreadyRegistered with type when it is already present.
  static void register_type(std::u16string_view type, Constructor constructor);
  // Nothing when the type is unknown.
  static void unregister_type(std::u16string_view type);
  static bool is_registered(std::u16string_view type);
  // A new element of the type's class, owned by the caller. Raises
  // NodeNotRegistered with type when the type is unknown (also empty).
  static std::unique_ptr<Element> create(std::u16string_view type);
  // The registered types in registration order.
  static std::vector<std::u16string> types();
};

// The constructor of one class, for register_type.
template <typename T>
std::unique_ptr<Element> make_element() {
  return std::make_unique<T>();
}

}  // namespace teldora
