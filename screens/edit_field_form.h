#pragma once
// EditFieldForm, the field editor: one field of a contact in the label edit
// "label_edit" (its label the kind's caption, its box the value), with the
// back button "cancel", which saves and closes. An optional text "caption"
// shows the kind's caption as the form's title.
//
// Saving writes only this field, and only when the user changed it, onto
// the Document's current copy of the contact (the store's read-modify-write
// keeps whatever else changed meanwhile, in the file or by another
// program). An emptied value removes the field; a value typed for a field
// that vanished meanwhile is written again. A failed write is said in a
// message box.
//
// While it shows, a change of the contact elsewhere reloads the box unless
// the user has typed in it, and the contact's deletion closes the form.
// The tree is built when the form first opens.

#include <cstdint>
#include <string>

#include "model/contact.h"
#include "screens/contact_editor_form.h"

namespace teldora {

class Document;
class LabelEditElement;
class LoadedSkin;

class EditFieldForm : public ContactEditorForm {
 public:
  EditFieldForm(LoadedSkin& skin, Document& document);

  // Edits the contact's field of that kind (empty when it has none: a new
  // field), pushes the form and gives the box the focus.
  void open(const Contact& contact, FieldKind kind);
  // What "cancel" does: the form closes, then the field is written when
  // the user changed it.
  void save_and_close() override;

  FieldKind kind() const { return m_kind; }
  LabelEditElement* label_edit() const { return m_edit; }
  // The text in the box.
  std::u16string value() const;

  void reload_skin(LoadedSkin& skin) override;

 private:
  void build_tree();
  void follow_change(const Contact& now) override;
  void show_value(const std::u16string& value);

  FieldKind m_kind = FieldKind::Unknown;
  std::u16string m_shown_value;  // the value as last put into the box
  LabelEditElement* m_edit = nullptr;
};

}  // namespace teldora
