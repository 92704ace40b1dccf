#pragma once
// The rows of the contact card's list, and the separators the field
// chooser shares with it. Each row is built from its own top-level node
// when the list creates it and reads the card again when it is refreshed:
//
// - ContactFieldElement ("ContactFieldElement"): one field, its value in
//   "big", its kind's caption in "small", its kind's picture in the
//   multi-node "icons", and the buttons "action" (the whole row: call,
//   write, open, or edit in edit mode), "sms", "remove" and
//   "confirm_remove";
// - ContactFieldButtons ("ContactFieldButtons"): the buttons "new_field"
//   and "delete_contact" at the end of the card in edit mode;
// - SeparatorRow ("GroupSeparatorElement" or "SeparatorElement"): the
//   space between groups and the line between the fields of a group; the
//   key highlight passes over it.
//
// A row refreshed after the card changed mode shows and hides its parts
// through their transitions; a row just built takes its state at once.
// Raise NodeNotFoundInSkin for a missing node, NodeNotFound for a missing
// part.

#include <cstdint>
#include <string_view>

#include "model/contact.h"
#include "skin/node_exceptions.h"
#include "ui/button_handler.h"
#include "ui/list_item.h"

namespace teldora {

class ButtonElement;
class ContactForm;
class LoadedSkin;
class MultiNodeElement;
class TextElement;

class SeparatorRow : public ListItem {
 public:
  SeparatorRow(const LoadedSkin& skin, std::u16string_view node);
  void bind(ListElement& list, const ListBindInfo& info) override;

 private:
  const LoadedSkin& m_skin;
  std::u16string_view m_node;
};

class ContactFieldElement : public ListItem, public ButtonHandler {
 public:
  explicit ContactFieldElement(ContactForm& card);
  ~ContactFieldElement() override;

  void bind(ListElement& list, const ListBindInfo& info) override;
  void on_click(Element& button, const ButtonClick& click) override;

  // The kind of the field the row shows (Unknown before its first bind).
  FieldKind kind() const { return m_kind; }
  ButtonElement* confirm_remove() const { return m_confirm; }

 private:
  ContactForm& m_card;
  FieldKind m_kind = FieldKind::Unknown;
  TextElement* m_big = nullptr;
  TextElement* m_small = nullptr;
  MultiNodeElement* m_icons = nullptr;
  ButtonElement* m_sms = nullptr;
  ButtonElement* m_remove = nullptr;
  ButtonElement* m_action = nullptr;
  ButtonElement* m_confirm = nullptr;
};

class ContactFieldButtons : public ListItem, public ButtonHandler {
 public:
  explicit ContactFieldButtons(ContactForm& card);
  ~ContactFieldButtons() override;

  void bind(ListElement& list, const ListBindInfo& info) override;
  void on_click(Element& button, const ButtonClick& click) override;

 private:
  ContactForm& m_card;
  ButtonElement* m_new_field = nullptr;
  ButtonElement* m_delete = nullptr;
};

// The descendant of row with the id, of type T; NodeNotFound naming the
// node and the id otherwise.
template <typename T>
T* require_part(Element& row, std::u16string_view node, std::u16string_view id) {
  auto* found = dynamic_cast<T*>(row.find_descendant(id));
  if (!found) throw NodeNotFound(std::u16string(node), std::u16string(id));
  return found;
}

}  // namespace teldora
