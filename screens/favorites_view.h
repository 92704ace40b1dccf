#pragma once
// FavoritesView: the favourites tab, the Document's favourites as the list
// "FavoritesList" inside "FavoritesContainer". Its rows are the contacts
// list's rows ("ContactsListElement", with the second name part and the
// filter's highlight in their looks), one per favourite. Rows are patched
// from the Document's hints: a favourite added, removed or re-read changes
// its one row; a new sort order or the end of the load rebuilds the list.
// Tapping a row opens the contact in the view's own card.

#include <cstdint>
#include <memory>

#include "model/refresh_hint.h"
#include "screens/contacts_list_view_row.h"
#include "screens/text_style.h"
#include "ui/list_adapter.h"

namespace teldora {

class ContactForm;
class Document;
class Element;
class ListElement;
class LoadedSkin;
struct ContactEntry;

class FavoritesView : public DocumentListener, public ListAdapter, public ContactRowSource {
 public:
  // Registers with the Document for its lifetime and makes the card.
  FavoritesView(LoadedSkin& skin, Document& document);
  ~FavoritesView() override;
  FavoritesView(const FavoritesView&) = delete;
  FavoritesView& operator=(const FavoritesView&) = delete;

  // Finds "FavoritesContainer" and, inside it, "FavoritesList" in the
  // screen's (new) tree (NodeNotFound when absent), reads the rows' looks
  // and fills the list.
  void bind(Element& screen);

  Element* container() const { return m_container; }
  ListElement* list() const { return m_list; }
  ContactForm& card() const { return *m_card; }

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
  LoadedSkin& m_skin;
  Document& m_document;
  std::unique_ptr<ContactForm> m_card;
  TextStyle m_second;
  TextStyle m_filtered;
  Element* m_container = nullptr;
  ListElement* m_list = nullptr;
};

}  // namespace teldora
