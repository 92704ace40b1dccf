#pragma once
// ContactEditorForm, what the card's editors (the name editor and the field
// editor) share: a form of its own skin node with the back button "cancel",
// which saves and closes; the contact as it was opened; pushing and
// closing; the contact as the Document holds it now, which a save writes
// onto; and following the contact while the form shows (its deletion
// closes the form, a change goes to follow_change). The tree is built when
// the form first opens.

#include <cstdint>
#include <string>
#include <string_view>

#include "gfx/skin_listener.h"
#include "model/contact.h"
#include "model/refresh_hint.h"
#include "ui/binding_role.h"
#include "ui/form.h"

namespace teldora {

class Document;
class LoadedSkin;

class ContactEditorForm : public Form, public DocumentListener, public SkinListener {
 public:
  ~ContactEditorForm() override;
  ContactEditorForm(const ContactEditorForm&) = delete;
  ContactEditorForm& operator=(const ContactEditorForm&) = delete;

  // What "cancel" does.
  virtual void save_and_close() = 0;
  // Closes without writing.
  void close();

  bool is_shown() const { return m_shown; }
  uint32_t contact_id() const { return m_opened.id; }

  void on_document_refresh(const RefreshHint& hint) override;

 protected:
  // node: the skin node, which also names the form in the log.
  ContactEditorForm(LoadedSkin& skin, Document& document, std::u16string_view node);

  // Builds the node's tree and binds "cancel"; the editor then finds its
  // boxes.
  void build_form();
  // Takes the contact (without its photo) as the one being edited.
  void set_opened(const Contact& contact);
  // Marks the form shown and pushes it unless it is on the stack already.
  void present();
  // The contact as the Document holds it now, else as it was opened.
  const Contact& current_contact() const;
  // The contact changed elsewhere while the form shows.
  virtual void follow_change(const Contact& now) = 0;

  LoadedSkin& m_skin;
  Document& m_document;
  const std::u16string_view m_node;
  bool m_built = false;
  bool m_shown = false;
  Contact m_opened;

 private:
  class Role : public ButtonRole {
   public:
    explicit Role(ContactEditorForm& form) : m_form(form) {}
    void on_click(Element& button, const ButtonClick& click) override;

   private:
    ContactEditorForm& m_form;
  };

  Role m_role{*this};
};

}  // namespace teldora
