/*
 * Shows the Document's filtered contacts as list rows and lets a letter ruler jump among them.
 * Rows hold no copy of the data: an index is looked up in filtered() whenever it is needed, so the
 * list's count has to follow every refresh hint. The ruler's letters come from sorted() instead,
 * and so do not shrink while a filter is typed. Until bind has succeeded m_list is null, and
 * refreshes and keys are ignored.
 */
#include "screens/contacts_list_view.h"

#include <unordered_map>
#include <utility>

#include "gfx/loaded_skin.h"
#include "model/contact_entry.h"
#include "model/document.h"
#include "model/sorting.h"
#include "screens/contacts_list_view_row.h"
#include "skin/node_exceptions.h"
#include "skin/vocabulary.h"
#include "ui/list_element.h"

namespace teldora {

namespace {

// Gives callers a pointer that is never null; the exception names both the parent and the missing
// child.
Element* require(Element& parent, std::u16string_view id) {
  Element* found = parent.find_descendant(id);
  if (!found) throw NodeNotFound(parent.id(), std::u16string(id));
  return found;
}

}  // namespace

ContactsListView::ContactsListView(const LoadedSkin& skin, ContactsListOwner& owner)
    : ContactsListView(skin, owner, Document::get_instance()) {}

ContactsListView::ContactsListView(const LoadedSkin& skin, ContactsListOwner& owner, Document& document)
    : m_skin(skin), m_owner(owner), m_document(document), m_ruler(skin, u"AlphabetRulerText") {
  m_ruler.set_listener(this);
  m_document.add_listener(this);
}

ContactsListView::~ContactsListView() {
  // The screen's tree outlives the view; its list must not call back.
  if (m_list) m_list->set_adapter(nullptr);
  m_document.remove_listener(this);
}

// The pointers are cleared first and set again only after every lookup has succeeded. If a node is
// missing, the view is left unbound and does not keep pointers into the earlier tree.
void ContactsListView::bind(Element& root) {
  m_container = nullptr;
  m_list = nullptr;
  m_hint = nullptr;
  // The root may itself be the container, a case tested separately from the search among its
  // descendants.
  Element* container =
      root.id() == u"ContactSelectorContainer" ? &root : root.find_descendant(u"ContactSelectorContainer");
  if (!container) throw NodeNotFound(root.id(), u"ContactSelectorContainer");
  auto* list = dynamic_cast<ListElement*>(container->find_descendant(u"ContactsList"));
  if (!list) throw NodeNotFound(container->id(), u"ContactsList");
  Element* ruler = require(*container, u"ContactsListRuler");
  Element* hint = require(*ruler, u"hint");
  m_ruler.bind(*ruler);

  // The styles follow the skin, which may have changed since the last bind.
  m_second = read_text_style(m_skin, u"ContactsListElementSecondText");
  m_filtered = read_text_style(m_skin, u"ContactsListElementFilteredText");
  m_container = container;
  m_list = list;
  m_hint = hint;
  m_hint->set_visible(false);
  build_letters();
  m_list->set_adapter(this);
  m_list->set_count(int32_t(m_document.filtered().size()));
}

bool ContactsListView::on_key(const KeyEvent& event) {
  // A hidden list takes no keys, so the caller can offer them elsewhere.
  if (!m_list || !m_list->shown()) return false;
  return m_list->on_key(event);
}

// Hints about filtered entries patch single rows, since those indexes are row numbers. Hints about
// sorted entries touch only the ruler, because no row is read from that list. A filter change
// needs a new count but no new letters, while a load or a new sort order needs both.
void ContactsListView::on_document_refresh(const RefreshHint& hint) {
  if (!m_list) return;
  const int32_t count = int32_t(m_document.filtered().size());
  switch (hint.kind) {
    case RefreshKind::filtered_add:
      m_list->item_inserted(hint.index);
      m_list->scroll_to(hint.index);
      break;
    case RefreshKind::filtered_remove:
      m_list->item_removed(hint.index);
      break;
    case RefreshKind::filtered_change:
      m_list->refresh_item(hint.index);
      break;
    case RefreshKind::filter_change:
      m_list->set_count(count);
      break;
    case RefreshKind::sorted_add:
    case RefreshKind::sorted_remove:
    case RefreshKind::sorted_change:
      build_letters();
      break;
    case RefreshKind::load_done:
    case RefreshKind::sort_change:
      build_letters();
      m_list->set_count(count);
      break;
    default:
      break;
  }
}

void ContactsListView::on_item_click(ListElement&, const ListItemClick& click) {
  const std::vector<ContactEntry*>& filtered = m_document.filtered();
  // The negative test has to come before the cast, which would turn -1 into a huge index.
  if (click.index < 0 || size_t(click.index) >= filtered.size()) return;
  m_owner.contact_chosen(*filtered[size_t(click.index)]);
}

// The index is only checked here; the row asks row_entry for its contact later, when it is bound.
std::unique_ptr<ListItem> ContactsListView::create_item(ListElement&, int32_t index) {
  if (index < 0 || size_t(index) >= m_document.filtered().size()) return nullptr;
  return std::make_unique<ContactsListElement>(*this);
}

const ContactEntry* ContactsListView::row_entry(int32_t index) const {
  const std::vector<ContactEntry*>& filtered = m_document.filtered();
  if (index < 0 || size_t(index) >= filtered.size()) return nullptr;
  return filtered[size_t(index)];
}

// A press shows the letter in the hint, and a release hides it and jumps. A cancelled touch hides
// the hint without moving the list.
void ContactsListView::ruler_touched(int32_t, const std::u16string& letter, bool pressed, bool cancelled) {
  if (!m_hint) return;
  if (pressed) m_hint->set_text(template_id::text, letter);
  m_hint->set_visible(pressed);
  if (pressed || cancelled || !m_list) return;
  const int32_t target = first_of_letter(letter);
  // The target is -1 when the filter hides every contact of that letter; the list then stays where
  // it is.
  if (target >= 0) m_list->scroll_to(target);
}

void ContactsListView::build_letters() {
  std::vector<std::u16string> letters;
  const int order = m_document.sorting();
  // The letter follows from the key's first unit alone: a run of entries
  // with the same first unit is passed over, and each unit is upper-cased
  // once (the list before the first sort is in no order).
  char32_t last_unit = 0x110000;  // no unit
  std::unordered_map<char32_t, std::u16string> letter_of;
  for (const ContactEntry* entry : m_document.sorted()) {
    const std::u16string& key = order_key(order, *entry);
    // Keys are made of 16-bit units, so 0x110001 for an empty key can match neither a real unit
    // nor the starting value 0x110000.
    const char32_t unit = key.empty() ? 0x110001 : key[0];
    if (unit == last_unit) continue;
    last_unit = unit;
    auto known = letter_of.find(unit);
    if (known == letter_of.end()) known = letter_of.emplace(unit, m_document.group_letter(*entry)).first;
    const std::u16string& letter = known->second;
    // Contacts without any name sort first and have no letter: they get no
    // label of their own (an empty label would only waste a place).
    if (letter.empty()) continue;
    // Only neighbours are compared. Keys starting with "A" then "a" share one label if both map to
    // the letter "A", but in an unsorted list the groups A, B, A give three labels.
    if (letters.empty() || letters.back() != letter) letters.push_back(letter);
  }
  m_ruler.set_letters(std::move(letters));
}

// Compares with group_letter, which also made the ruler's labels, so both sides agree on the form
// of a letter. The scan is linear and runs once per release.
int32_t ContactsListView::first_of_letter(const std::u16string& letter) const {
  const std::vector<ContactEntry*>& filtered = m_document.filtered();
  for (size_t i = 0; i < filtered.size(); ++i) {
    if (m_document.group_letter(*filtered[i]) == letter) return int32_t(i);
  }
  return -1;
}

}  // namespace teldora
