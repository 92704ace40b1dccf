/*
 * Fills one row of the recents list. The row holds no texts of its own: bind loads its tree from
 * the skin, asks the container for the texts of index() and writes them into the named elements,
 * so a later bind shows the container's rows as they stand then.
 */
#include "screens/recents_list_element.h"

#include <string>

#include "screens/recents_container.h"
#include "skin/node_exceptions.h"
#include "ui/multi_node_element.h"
#include "ui/text_element.h"

namespace teldora {

namespace {

constexpr char16_t kRowNode[] = u"RecentsListElement";

}  // namespace

RecentsListElement::RecentsListElement(const RecentsContainer& source) : m_source(source) {}

RecentsListElement::~RecentsListElement() = default;

void RecentsListElement::bind(ListElement&, const ListBindInfo&) {
  // An index outside the groups returns before any node is loaded.
  if (index() < 0 || size_t(index()) >= m_source.groups().size()) return;
  if (!load_from_named_node(m_source.skin(), kRowNode)) throw NodeNotFoundInSkin(std::u16string(kRowNode));
  const RecentRowTexts texts = m_source.row_texts(index());
  // The entries point into texts, which must outlive the loop.
  const std::pair<const char16_t*, const std::u16string*> fields[] = {
      {u"firstlast", &texts.name}, {u"count", &texts.count},   {u"datetime", &texts.datetime},
      {u"duration", &texts.duration}, {u"phone", &texts.label},
  };
  for (const auto& [id, value] : fields) {
    auto* element = dynamic_cast<TextElement*>(find_descendant(id));
    if (!element) throw NodeNotFound(std::u16string(kRowNode), id);
    element->set_own_text(*value);
  }
  auto* direction = dynamic_cast<MultiNodeElement*>(find_descendant(u"direction"));
  if (!direction) throw NodeNotFound(std::u16string(kRowNode), u"direction");
  direction->select(texts.direction, false);
}

}  // namespace teldora
