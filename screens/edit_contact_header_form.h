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

#include "model/contact.h"
#include "screens/contact_editor_form.h"

namespace teldora {

class Document;
class LabelEditElement;
class LoadedSkin;

class EditContactHeaderForm : public ContactEditorForm {
 public:
  EditContactHeaderForm(LoadedSkin& skin, Document& document);

  // Puts the contact's names into the boxes, pushes the form and gives the
  // first name the focus.
  void open(const Contact& contact);
  void save_and_close() override;

  // 0 first name, 1 last name, 2 company.
  LabelEditElement* label_edit(size_t part) const { return m_edits[part]; }
  std::u16string value(size_t part) const;

  void reload_skin(LoadedSkin& skin) override;

 private:
  void build_tree();
  void follow_change(const Contact& now) override;
  void show_names(const Contact& contact, bool untouched_only);

  std::array<std::u16string, 3> m_shown_values;
  std::array<LabelEditElement*, 3> m_edits{};
};

}  // namespace teldora
