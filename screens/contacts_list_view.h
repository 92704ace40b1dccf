#pragma once
// ContactsListView: the alphabetical contacts list with its alphabet ruler,
// shared by the main form's contacts tab and the contact selector. It is a
// view only: its rows are always the Document's filtered contacts, patched
// one at a time from the Document's hints and rebuilt only when the filter
// or the sort order changes. The owning screen supplies the tree and hears
// which contact was chosen (a tap, or Enter on the key highlight).
//
// Skin: "ContactSelectorContainer" holding the list "ContactsList" and the
// ruler "ContactsListRuler" with its "hint" (a letter shown while the pen is
// on the ruler, in the hint's "#text"); rows are built from
// "ContactsListElement" (rich texts "big" and "small"), with the styles
// "ContactsListElementSecondText" (the second name part) and
// "ContactsListElementFilteredText" (what the filter matched).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/refresh_hint.h"
#include "screens/alphabet_ruler.h"
#include "screens/contacts_list_view_row.h"
#include "screens/text_style.h"
#include "ui/input_events.h"
#include "ui/list_adapter.h"

namespace teldora {

class Document;
class Element;
class ListElement;
class LoadedSkin;
struct ContactEntry;

// The screen that receives the chosen contact.
class ContactsListOwner {
 public:
  virtual ~ContactsListOwner() = default;
  // The entry stays valid until the Document removes it.
  virtual void contact_chosen(const ContactEntry& entry) = 0;
};

class ContactsListView : public DocumentListener,
                         public ListAdapter,
                         public AlphabetRulerListener,
                         public ContactRowSource {
 public:
  // Registers with the Document (the process's one, or the given one) for
  // the view's whole life. skin and owner outlive the view; the screen's
  // tree, whose list calls the view back, does not.
  ContactsListView(const LoadedSkin& skin, ContactsListOwner& owner);
  ContactsListView(const LoadedSkin& skin, ContactsListOwner& owner, Document& document);
  ~ContactsListView() override;
  ContactsListView(const ContactsListView&) = delete;
  ContactsListView& operator=(const ContactsListView&) = delete;

  // Finds "ContactSelectorContainer" in the screen's tree and inside it
  // "ContactsList" and "ContactsListRuler" with its "hint" (NodeNotFound
  // naming the container and the child when one is missing); binds the
  // ruler, hides the hint, builds the letters and shows the filtered
  // contacts. Called again after the screen rebuilds its tree.
  void bind(Element& root);

  // Offers a key to the list: Up and Down move its highlight, Enter
  // chooses the highlighted contact. True when taken.
  bool on_key(const KeyEvent& event);

  ListElement* list() const { return m_list; }
  Element* container() const { return m_container; }
  Element* hint() const { return m_hint; }
  AlphabetRuler& ruler() { return m_ruler; }
  const std::vector<std::u16string>& letters() const { return m_ruler.letters(); }

  // ContactRowSource: the rows show the filtered contacts.
  const ContactEntry* row_entry(int32_t index) const override;
  Document& document() const override { return m_document; }
  const LoadedSkin& skin() const override { return m_skin; }
  const TextStyle& second_style() const override { return m_second; }
  const TextStyle& filtered_style() const override { return m_filtered; }

  // DocumentListener
  void on_document_refresh(const RefreshHint& hint) override;
  // ListAdapter
  void on_item_click(ListElement& list, const ListItemClick& click) override;
  std::unique_ptr<ListItem> create_item(ListElement& list, int32_t index) override;
  // AlphabetRulerListener: shows the hint while pressed; lifting the pen
  // jumps to the first filtered contact of the letter.
  void ruler_touched(int32_t index, const std::u16string& letter, bool pressed,
                     bool cancelled) override;

 private:
  // One walk over sorted: each group letter once, in order.
  void build_letters();
  // The first filtered entry whose group letter is letter, or -1.
  int32_t first_of_letter(const std::u16string& letter) const;

  const LoadedSkin& m_skin;
  ContactsListOwner& m_owner;
  Document& m_document;
  AlphabetRuler m_ruler;
  TextStyle m_second;
  TextStyle m_filtered;
  Element* m_container = nullptr;
  ListElement* m_list = nullptr;
  Element* m_hint = nullptr;
};

}  // namespace teldora
