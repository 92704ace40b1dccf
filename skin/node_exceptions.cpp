/*
 * Builds the ASCII text for what() in the base constructor, while the derived exceptions keep the
 * names themselves as wide strings.
 */
#include "skin/node_exceptions.h"

#include <utility>

namespace teldora {

NodeException::NodeException(const std::u16string& message) {
  m_what.reserve(message.size());
  for (char16_t c : message) m_what.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
}

// The base is initialised first, so the message copies name before std::move takes it.
NodeNotFoundInSkin::NodeNotFoundInSkin(std::u16string name)
    : NodeException(u"node not found in skin: " + name), m_name(std::move(name)) {}

NodeNotFound::NodeNotFound(std::u16string searched_in, std::u16string wanted)
    : NodeException(u"node not found: " + wanted + u" in " + searched_in),
      m_searched_in(std::move(searched_in)),
      m_wanted(std::move(wanted)) {}

NodeNotRegistered::NodeNotRegistered(std::u16string type)
    : NodeException(u"node type not registered: " + type), m_type(std::move(type)) {}

NodeAlreadyRegistered::NodeAlreadyRegistered(std::u16string type)
    : NodeException(u"node type already registered: " + type), m_type(std::move(type)) {}

}  // namespace teldora
