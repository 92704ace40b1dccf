#pragma once
// FavoritesView: the favourites tab, the Document's favourites as the list
// "FavoritesList" inside "FavoritesContainer". Its rows are the contacts
// list's rows ("ContactsListElement", with the second name part and the
// filter's highlight in their looks), one per favourite. Rows are patched
// from the Document's hints: a favourite added, removed or re-read changes
// its one row; a new sort order or the end of the load rebuilds the list.
// Tapping a row hands its contact to the owner.

#include <cstdint>
#include <functional>
#include <memory>

#include "model/refresh_hint.h"
#include "screens/contacts_list_view_row.h"
#include "screens/text_style.h"
#include "ui/list_adapter.h"

namespace teldora {

class Document;
class Element;
class ListElement;
class LoadedSkin;
struct ContactEntry;

class FavoritesView : public DocumentListener, public ListAdapter, public ContactRowSource {
 public:
  using Chosen = std::function<void(const ContactEntry&)>;

  // Registers with the Document for its lifetime. chosen gets the entry of
  // a tapped row.
  FavoritesView(const LoadedSkin& skin, Document& document, Chosen chosen);
  ~FavoritesView() override;
  FavoritesView(const FavoritesView&) = delete;
  FavoritesView& operator=(const FavoritesView&) = delete;

  // Finds "FavoritesContainer" and, inside it, "FavoritesList" in the
  // screen's (new) tree (NodeNotFound when absent), reads the rows' looks
  // and fills the list.
  void bind(Element& screen);

  Element* container() const { return m_container; }
  ListElement* list() const { return m_list; }

  void on_document_refresh(const RefreshHint& hint) override;
  void on_item_click(ListElement& list, const ListItemClick& click) override;
  std::unique_ptr<ListItem> create_item(ListElement& list, int32_t index) override;

  // ContactRowSource: the rows show the favourites.
  const ContactEntry* row_entry(int32_t index) const override;
  Document& document() const override { return m_document; }
  const LoadedSkin& skin() const override { return m_skin; }
  const TextStyle& second_style() const override { return m_second; }
  const TextStyle& filtered_style() const override { return m_filtered; }

 private:
  const LoadedSkin& m_skin;
  Document& m_document;
  Chosen m_chosen;
  TextStyle m_second;
  TextStyle m_filtered;
  Element* m_container = nullptr;
  ListElement* m_list = nullptr;
};

}  // namespace teldora
