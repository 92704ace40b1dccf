/*
 * Feeds the favourites list from the Document and follows its refresh hints. The view keeps no
 * copy of the favourites: a row's index is its position in favorites(), looked up through
 * row_entry() for each tap and each new row. Listening starts in the constructor, but hints are
 * ignored until bind() has found a list.
 */
#include "screens/favorites_view.h"

#include <utility>

#include "model/document.h"
#include "screens/contact_form.h"
#include "skin/node_exceptions.h"
#include "ui/list_element.h"

namespace teldora {

FavoritesView::FavoritesView(LoadedSkin& skin, Document& document)
    : m_skin(skin), m_document(document), m_card(std::make_unique<ContactForm>(skin, document)) {
  m_document.add_listener(this);
}

FavoritesView::~FavoritesView() {
  // The list belongs to the screen's tree; it must not keep a pointer to a destroyed adapter.
  if (m_list) m_list->set_adapter(nullptr);
  m_document.remove_listener(this);
}

void FavoritesView::bind(Element& screen) {
  // Nulled before the lookups: if one throws, later hints find no list instead of reaching into
  // the old tree.
  m_list = nullptr;
  m_container = screen.find_descendant(u"FavoritesContainer");
  if (!m_container) throw NodeNotFound(screen.id(), u"FavoritesContainer");
  auto* list = dynamic_cast<ListElement*>(m_container->find_descendant(u"FavoritesList"));
  if (!list) throw NodeNotFound(u"FavoritesContainer", u"FavoritesList");
  // The looks follow the skin, which may have changed since the last bind.
  m_second = read_text_style(m_skin, u"ContactsListElementSecondText");
  m_filtered = read_text_style(m_skin, u"ContactsListElementFilteredText");
  m_list = list;
  m_list->set_adapter(this);
  m_list->set_count(int32_t(m_document.favorites().size()));
}

void FavoritesView::on_document_refresh(const RefreshHint& hint) {
  if (!m_list) return;
  switch (hint.kind) {
    case RefreshKind::favorite_add: m_list->item_inserted(hint.index); break;
    case RefreshKind::favorite_remove: m_list->item_removed(hint.index); break;
    case RefreshKind::favorite_change: m_list->refresh_item(hint.index); break;
    // Any row may have moved, so the count is set anew even when the number is the same.
    case RefreshKind::sort_change:
    case RefreshKind::load_done: m_list->set_count(int32_t(m_document.favorites().size())); break;
    default: break;
  }
}

void FavoritesView::on_item_click(ListElement&, const ListItemClick& click) {
  if (const ContactEntry* entry = row_entry(click.index)) m_card->open(*entry, false);
}

std::unique_ptr<ListItem> FavoritesView::create_item(ListElement&, int32_t index) {
  if (!row_entry(index)) return nullptr;
  return std::make_unique<ContactsListElement>(*this);
}

const ContactEntry* FavoritesView::row_entry(int32_t index) const {
  const std::vector<ContactEntry*>& favorites = m_document.favorites();
  // The sign is tested before the cast, which would turn -1 into a huge position. With 3
  // favourites, index 3 gives null: a tap does nothing and no row is made.
  if (index < 0 || size_t(index) >= favorites.size()) return nullptr;
  return favorites[size_t(index)];
}

}  // namespace teldora
