/*
 * Fills the card's head row with the names, photo and favourite star, and passes its taps back to
 * the card. The first bind loads the skin node, finds the parts and sets the handlers; later binds
 * reuse those pointers and only read the card again. The row keeps no contact data, so the card
 * must update its entry and photo before refreshing it.
 */
#include "screens/contact_head.h"

#include "gfx/loaded_skin.h"
#include "screens/contact_field_element.h"
#include "screens/contact_form.h"
#include "shell/language_text.h"
#include "skin/node_exceptions.h"
#include "ui/button_element.h"
#include "ui/image_element.h"
#include "ui/multi_node_element.h"
#include "ui/text_element.h"

namespace teldora {

namespace {
constexpr std::u16string_view kNode = u"ContactHead";

// Shows or hides at once for a row just built, through the part's
// transition for a mode change.
void show_part(Element& part, bool visible, bool animate) {
  if (animate) part.show(visible);
  else part.set_visible(visible);
}
}  // namespace

ContactHead::ContactHead(ContactForm& card) : m_card(card) { set_focusable(false); }

// The parts outlive this class's own members, so they must not keep it as their handler. The
// pointers are null if the row was never bound.
ContactHead::~ContactHead() {
  if (m_favorite) m_favorite->set_handler(nullptr);
  if (m_choose_photo) m_choose_photo->set_handler(nullptr);
  if (m_edit_header) m_edit_header->set_handler(nullptr);
}

void ContactHead::bind(ListElement&, const ListBindInfo& info) {
  if (info.created) {
    // Cleared before loading, so that if a part is missing and this throws, the destructor does
    // not reach into elements already replaced.
    m_favorite = nullptr;
    m_choose_photo = nullptr;
    m_edit_header = nullptr;
    if (!load_from_named_node(m_card.skin(), kNode)) throw NodeNotFoundInSkin(std::u16string(kNode));
    m_first = require_part<TextElement>(*this, kNode, u"firstname");
    m_last = require_part<TextElement>(*this, kNode, u"lastname");
    m_company = require_part<TextElement>(*this, kNode, u"company");
    m_favorite = require_part<MultiNodeElement>(*this, kNode, u"favorite");
    m_choose_photo = require_part<ButtonElement>(*this, kNode, u"button_choose_photo");
    m_edit_header = require_part<ButtonElement>(*this, kNode, u"edit_header");
    m_photo = require_part<ImageElement>(*this, kNode, u"photo");
    // The skin's own picture, kept before the first photo covers it, and shown again once the
    // contact has none.
    m_placeholder = m_photo->picture();
    m_favorite->set_handler(this);
    m_choose_photo->set_handler(this);
    m_edit_header->set_handler(this);
  }
  const Contact& contact = m_card.entry().contact;
  m_first->set_own_text(contact.first_name);
  m_last->set_own_text(contact.last_name);
  m_company->set_own_text(contact.company);
  m_favorite->select(m_card.entry().favorite ? 1 : 0, false);
  // A row just created has no earlier state, so it never animates, even during a mode change.
  const bool animate = !info.created && m_card.mode_changing();
  const bool edit = m_card.edit_mode();
  show_part(*m_favorite, !edit, animate);
  show_part(*m_choose_photo, edit, animate);
  show_part(*m_edit_header, edit, animate);
  const PictureRef* photo = m_card.photo();
  m_photo->set_picture(photo ? *photo : m_placeholder);
  m_choose_photo->set_caption(text(photo ? u"EditPhoto" : u"AddPhoto"));
}

void ContactHead::on_click(Element& button, const ButtonClick&) {
  if (&button == m_favorite) m_card.toggle_favorite();
  else if (&button == m_choose_photo) m_card.choose_photo();
  else if (&button == m_edit_header) m_card.edit_header();
}

}  // namespace teldora
