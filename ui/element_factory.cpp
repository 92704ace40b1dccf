/*
 * Keeps name and constructor pairs in one process-wide vector, which registering, removing,
 * testing and creating all search through the same linear, exact-match lookup. Nothing here locks,
 * so registering or removing must not overlap with another call.
 */
#include "ui/element_factory.h"

#include <algorithm>
#include <utility>

#include "skin/node_exceptions.h"
#include "ui/element.h"

namespace teldora {
namespace {

// A handful of entries: a vector in registration order is both the
// simplest store and fast enough.
std::vector<std::pair<std::u16string, ElementFactory::Constructor>>& entries() {
  // Built on first use, so it exists even when a caller registers during static initialization.
  static std::vector<std::pair<std::u16string, ElementFactory::Constructor>> map;
  return map;
}

auto find(std::u16string_view type) {
  auto& map = entries();
  return std::find_if(map.begin(), map.end(), [&](const auto& e) { return e.first == type; });
}

}  // namespace

void ElementFactory::register_type(std::u16string_view type, Constructor constructor) {
  // Keeps names unique, which is why unregister_type can stop after erasing one entry.
  if (find(type) != entries().end()) throw NodeAlreadyRegistered(std::u16string(type));
  entries().emplace_back(std::u16string(type), constructor);
}

void ElementFactory::unregister_type(std::u16string_view type) {
  auto it = find(type);
  // Later entries shift down, so types() keeps registration order.
  if (it != entries().end()) entries().erase(it);
}

bool ElementFactory::is_registered(std::u16string_view type) {
  return find(type) != entries().end();
}

std::unique_ptr<Element> ElementFactory::create(std::u16string_view type) {
  auto it = find(type);
  if (it == entries().end()) throw NodeNotRegistered(std::u16string(type));
  return it->second();
}

std::vector<std::u16string> ElementFactory::types() {
  std::vector<std::u16string> names;
  for (const auto& e : entries()) names.push_back(e.first);
  return names;
}

}  // namespace teldora
