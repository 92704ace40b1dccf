#pragma once
// EditContactHeaderForm, the name editor: the first name, last name and
// company of a contact in the label edits "label_edit_firstname",
// "label_edit_lastname" and "label_edit_company", with the back button
// "cancel", which saves and closes.
//
// Saving writes only the names the user changed onto the Document's
// current copy of the contact, so a name or a field that another program
// changed meanwhile is kept; a failed write is said in a message box. While
// the form shows, a change of the contact elsewhere reloads the names the
// user has not touched, and the contact's deletion closes the form. The
// tree is built when the form first opens.

#include <array>
#include <cstdint>
#include <string>

#include "gfx/skin_listener.h"
#include "model/contact.h"
#include "model/refresh_hint.h"
#include "ui/binding_role.h"
#include "ui/form.h"

namespace teldora {

class Document;
class LabelEditElement;
class LoadedSkin;

class EditContactHeaderForm : public Form, public DocumentListener, public SkinListener {
 public:
  EditContactHeaderForm(LoadedSkin& skin, Document& document);
  ~EditContactHeaderForm() override;
  EditContactHeaderForm(const EditContactHeaderForm&) = delete;
  EditContactHeaderForm& operator=(const EditContactHeaderForm&) = delete;

  // Puts the contact's names into the boxes, pushes the form and gives the
  // first name the focus.
  void open(const Contact& contact);
  void save_and_close();
  void close();

  bool is_shown() const { return m_shown; }
  uint32_t contact_id() const { return m_opened.id; }
  // 0 first name, 1 last name, 2 company.
  LabelEditElement* label_edit(size_t part) const { return m_edits[part]; }
  std::u16string value(size_t part) const;

  void on_document_refresh(const RefreshHint& hint) override;
  void reload_skin(LoadedSkin& skin) override;

 private:
  class Role : public ButtonRole {
   public:
    explicit Role(EditContactHeaderForm& form) : m_form(form) {}
    void on_click(Element& button, const ButtonClick& click) override;

   private:
    EditContactHeaderForm& m_form;
  };

  void build_tree();
  void show_names(const Contact& contact, bool untouched_only);

  LoadedSkin& m_skin;
  Document& m_document;
  Role m_role{*this};
  bool m_built = false;
  bool m_shown = false;
  Contact m_opened;
  std::array<std::u16string, 3> m_shown_values;
  std::array<LabelEditElement*, 3> m_edits{};
};

}  // namespace teldora
