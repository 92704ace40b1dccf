/*
 * Builds the rows of a contact card's list: separators, one row for each field, and a row with the
 * buttons for the whole card. A row loads its skin tree when bind says it was just created; a
 * field row's later binds only refresh its content and the visibility of its parts. Clicks are
 * told apart by button pointer and passed to the card, which holds the edit mode and the pending
 * confirmation that the next bind reads.
 */
#include "screens/contact_field_element.h"

#include "gfx/loaded_skin.h"
#include "screens/contact_form.h"
#include "screens/field_rows.h"
#include "shell/language_text.h"
#include "ui/button_element.h"
#include "ui/multi_node_element.h"
#include "ui/text_element.h"

namespace teldora {

namespace {

constexpr std::u16string_view kFieldNode = u"ContactFieldElement";
constexpr std::u16string_view kButtonsNode = u"ContactFieldButtons";

// show is the path with a transition, set_visible switches at once.
void show_part(Element& part, bool visible, bool animate) {
  if (animate) part.show(visible);
  else part.set_visible(visible);
}

}  // namespace

SeparatorRow::SeparatorRow(const LoadedSkin& skin, std::u16string_view node) : m_skin(skin), m_node(node) {
  set_focusable(false);
}

void SeparatorRow::bind(ListElement&, const ListBindInfo& info) {
  if (info.created && !load_from_named_node(m_skin, m_node)) throw NodeNotFoundInSkin(std::u16string(m_node));
}

ContactFieldElement::ContactFieldElement(ContactForm& card) : m_card(card) {}

ContactFieldElement::~ContactFieldElement() {
  // The buttons point back at this row as their handler, so they are released before it goes. They
  // are null if no tree was loaded.
  for (ButtonElement* button : {m_sms, m_remove, m_action, m_confirm})
    if (button) button->set_handler(nullptr);
}

void ContactFieldElement::bind(ListElement&, const ListBindInfo& info) {
  const ContactField* field = m_card.field_of_row(index());
  if (!field) return;
  if (info.created) {
    // Loading replaces the tree the old pointers led into. Clearing them first keeps the
    // destructor off dead buttons if a load or a missing part throws midway.
    m_sms = m_remove = m_action = m_confirm = nullptr;
    if (!load_from_named_node(m_card.skin(), kFieldNode)) throw NodeNotFoundInSkin(std::u16string(kFieldNode));
    m_big = require_part<TextElement>(*this, kFieldNode, u"big");
    m_small = require_part<TextElement>(*this, kFieldNode, u"small");
    m_icons = require_part<MultiNodeElement>(*this, kFieldNode, u"icons");
    m_sms = require_part<ButtonElement>(*this, kFieldNode, u"sms");
    m_remove = require_part<ButtonElement>(*this, kFieldNode, u"remove");
    m_action = require_part<ButtonElement>(*this, kFieldNode, u"action");
    m_confirm = require_part<ButtonElement>(*this, kFieldNode, u"confirm_remove");
    for (ButtonElement* button : {m_sms, m_remove, m_action, m_confirm}) button->set_handler(this);
  }
  // Kept for on_click, which gets only the button and has to tell the card which field is meant.
  m_kind = field->kind;
  m_big->set_own_text(field->value);
  m_small->set_own_text(text(field_kind_name(field->kind)));
  m_icons->select(field_icon_frame(field->kind), false);
  // A new row takes its state at once. A row already shown animates its icon, sms and remove
  // button only while the card is changing mode, so an ordinary refresh does not set them moving.
  const bool animate = !info.created;
  const bool edit = m_card.edit_mode();
  const bool mode_change = animate && m_card.mode_changing();
  show_part(*m_icons, !edit, mode_change);
  show_part(*m_sms, !edit && field->group() == FieldGroup::Phone, mode_change);
  show_part(*m_remove, edit, mode_change);
  // The confirmation follows the card's pending one, through its
  // transition when it comes or goes on a shown row.
  show_part(*m_confirm, edit && m_card.pending_confirm() == m_kind, animate);
}

void ContactFieldElement::on_click(Element& button, const ButtonClick&) {
  if (m_kind == FieldKind::Unknown) return;
  // A click is only passed on; the row changes its own look when it is bound again.
  if (&button == m_action) m_card.field_action(m_kind);
  else if (&button == m_sms) m_card.field_sms(m_kind);
  else if (&button == m_remove) m_card.field_remove(m_kind);
  else if (&button == m_confirm) m_card.field_confirm_remove(m_kind);
}

ContactFieldButtons::ContactFieldButtons(ContactForm& card) : m_card(card) {}

ContactFieldButtons::~ContactFieldButtons() {
  for (ButtonElement* button : {m_new_field, m_delete})
    if (button) button->set_handler(nullptr);
}

void ContactFieldButtons::bind(ListElement&, const ListBindInfo& info) {
  // Nothing in this row depends on the contact, so a later bind has nothing to refresh.
  if (!info.created) return;
  m_new_field = m_delete = nullptr;
  if (!load_from_named_node(m_card.skin(), kButtonsNode)) throw NodeNotFoundInSkin(std::u16string(kButtonsNode));
  m_new_field = require_part<ButtonElement>(*this, kButtonsNode, u"new_field");
  m_delete = require_part<ButtonElement>(*this, kButtonsNode, u"delete_contact");
  m_new_field->set_handler(this);
  m_delete->set_handler(this);
}

void ContactFieldButtons::on_click(Element& button, const ButtonClick&) {
  if (&button == m_new_field) m_card.new_field();
  else if (&button == m_delete) m_card.delete_contact();
}

}  // namespace teldora
