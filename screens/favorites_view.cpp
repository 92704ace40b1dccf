#include "screens/favorites_view.h"

#include "gfx/loaded_skin.h"
#include "model/document.h"
#include "skin/node_exceptions.h"
#include "ui/list_element.h"
#include "ui/list_item.h"

namespace teldora {

namespace {

// One favourite: the name on the first line in the current order, the
// company (or the other name part) on the second.
class FavoriteRow : public ListItem {
 public:
  FavoriteRow(const LoadedSkin& skin, Document& document) : m_skin(skin), m_document(document) {}

  void bind(ListElement&, const ListBindInfo& info) override {
    if (info.created && !load_from_named_node(m_skin, u"ContactsListElement"))
      throw NodeNotFoundInSkin(u"ContactsListElement");
    const auto& favorites = m_document.favorites();
    if (index() < 0 || size_t(index()) >= favorites.size()) return;
    const Contact& c = favorites[size_t(index())]->contact;
    const bool last_first = m_document.sorting() == 1;
    const std::u16string& first = last_first ? c.last_name : c.first_name;
    const std::u16string& second = last_first ? c.first_name : c.last_name;
    std::u16string big = first;
    if (!second.empty()) big += (big.empty() ? u"" : u" ") + second;
    if (m_document.sorting() == 2 && !c.company.empty()) big = c.company;
    if (big.empty()) big = c.company;
    const std::u16string& small = big == c.company ? (c.first_name.empty() ? c.last_name : c.first_name)
                                                   : c.company;
    set_text(u"big", big);
    set_text(u"small", small);
  }

 private:
  const LoadedSkin& m_skin;
  Document& m_document;
};

}  // namespace

FavoritesView::FavoritesView(const LoadedSkin& skin, Document& document, Chosen chosen)
    : m_skin(skin), m_document(document), m_chosen(std::move(chosen)) {
  m_document.add_listener(this);
}

FavoritesView::~FavoritesView() {
  if (m_list) m_list->set_adapter(nullptr);
  m_document.remove_listener(this);
}

void FavoritesView::bind(Element& screen) {
  m_list = nullptr;
  m_container = screen.find_descendant(u"FavoritesContainer");
  if (!m_container) throw NodeNotFound(screen.id(), u"FavoritesContainer");
  m_list = dynamic_cast<ListElement*>(m_container->find_descendant(u"FavoritesList"));
  if (!m_list) throw NodeNotFound(u"FavoritesContainer", u"FavoritesList");
  m_list->set_adapter(this);
  m_list->set_count(int32_t(m_document.favorites().size()));
}

void FavoritesView::on_document_refresh(const RefreshHint& hint) {
  if (!m_list) return;
  switch (hint.kind) {
    case RefreshKind::favorite_add: m_list->item_inserted(hint.index); break;
    case RefreshKind::favorite_remove: m_list->item_removed(hint.index); break;
    case RefreshKind::favorite_change: m_list->refresh_item(hint.index); break;
    case RefreshKind::sort_change:
    case RefreshKind::load_done: m_list->set_count(int32_t(m_document.favorites().size())); break;
    default: break;
  }
}

void FavoritesView::on_item_click(ListElement&, const ListItemClick& click) {
  const auto& favorites = m_document.favorites();
  if (click.index < 0 || size_t(click.index) >= favorites.size()) return;
  if (m_chosen) m_chosen(*favorites[size_t(click.index)]);
}

std::unique_ptr<ListItem> FavoritesView::create_item(ListElement&, int32_t index) {
  if (index < 0 || size_t(index) >= m_document.favorites().size()) return nullptr;
  return std::make_unique<FavoriteRow>(m_skin, m_document);
}

}  // namespace teldora
