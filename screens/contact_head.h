#pragma once
// ContactHead ("ContactHead"), the first row of the contact card: the
// texts "firstname", "lastname" and "company", the image "photo" (the
// contact's photo, or the skin's own picture as the placeholder), the
// multi-node "favorite" (frame 1 for a favourite; view mode only), and in
// edit mode the buttons "button_choose_photo" (captioned "AddPhoto" or
// "EditPhoto") and "edit_header".

#include "gfx/picture_ref.h"
#include "ui/button_handler.h"
#include "ui/list_item.h"

namespace teldora {

class ButtonElement;
class ContactForm;
class ImageElement;
class MultiNodeElement;
class TextElement;

class ContactHead : public ListItem, public ButtonHandler {
 public:
  explicit ContactHead(ContactForm& card);
  ~ContactHead() override;

  void bind(ListElement& list, const ListBindInfo& info) override;
  void on_click(Element& button, const ButtonClick& click) override;

 private:
  ContactForm& m_card;
  TextElement* m_first = nullptr;
  TextElement* m_last = nullptr;
  TextElement* m_company = nullptr;
  MultiNodeElement* m_favorite = nullptr;
  ButtonElement* m_choose_photo = nullptr;
  ButtonElement* m_edit_header = nullptr;
  ImageElement* m_photo = nullptr;
  PictureRef m_placeholder;
};

}  // namespace teldora
