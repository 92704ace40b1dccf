#pragma once
// ContactForm, the contact card: one contact as the list "List" of the
// skin's "ContactForm", with the head (photo, names, favourite star), the
// fields grouped by kind, each with its action (call, text message, mail,
// web page), and in edit mode the editors: the names, the photo, a field,
// a new field, removing a field (after its confirmation) and deleting the
// contact. The form's own buttons: "cancel" (back, view mode), "padding"
// (its place in edit mode), "standart" (the card in the desktop's own
// program) and the multi-node "edit_mode" (frame 0 view, 1 edit).
//
// The card shows a copy of the Document's entry and never writes it: every
// change goes to the store, and the card follows when the Document reports
// it back, patching its rows in place (a field another program added,
// changed or removed moves only its own rows). A failed write is said in a
// message box.
//
// Rows are ints (screens/field_rows.h): the head, separators, field
// positions into the sorted copy, and in edit mode a closing separator and
// the buttons row. The field whose removal waits for confirmation is kept
// by its kind, never by its row: rows come and go as they scroll, and a
// merge shifts the positions, so the confirmation is dropped whenever the
// rows change.
//
// The card owns its editors (the field chooser, the field editor and the
// name editor) and its menu. Its tree is built when it first opens, so a
// skin without the card fails there with NodeNotFoundInSkin.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gfx/picture_ref.h"
#include "gfx/skin_listener.h"
#include "model/contact_entry.h"
#include "model/refresh_hint.h"
#include "screens/select_field_form.h"
#include "ui/binding_role.h"
#include "ui/form.h"
#include "ui/list_adapter.h"
#include "ui/menu_provider.h"
#include "ui/multi_node_element.h"

namespace teldora {

class ButtonElement;
class Document;
class EditContactHeaderForm;
class EditFieldForm;
class ListElement;
class LoadedSkin;
class Menu;

class ContactForm : public Form,
                    public DocumentListener,
                    public ListAdapter,
                    public MenuProvider,
                    public FieldKindChooser,
                    public SkinListener {
 public:
  // The photo's box: 82 design pixels square.
  static constexpr int32_t kPhotoSize = 82;

  ContactForm(LoadedSkin& skin, Document& document);
  ~ContactForm() override;
  ContactForm(const ContactForm&) = delete;
  ContactForm& operator=(const ContactForm&) = delete;

  // Shows a copy of entry (view mode, or edit mode for a contact just
  // made) and pushes the card; a card already showing takes the new
  // contact in place.
  void open(const ContactEntry& entry, bool edit);
  // Pops the card and the editors and menu it opened, without saving.
  void close();
  // The same, but an open editor saves first (the card is left for
  // another screen, not because its contact went).
  void close_saving();
  // What "edit_mode" does when tapped: the head and the fields redrawn for
  // the mode, the closing rows of edit mode added or taken away.
  void set_edit_mode(bool edit);
  // The card's commands and menus ("ConfirDeleteContact", "ReallyDelete",
  // "EditPhoto", "ChoosePhoto", "RemovePhoto").
  void command(const std::u16string& name);

  bool is_open() const { return m_open; }
  bool edit_mode() const { return m_edit; }
  const ContactEntry& entry() const { return m_entry; }
  const std::vector<ContactField>& fields() const { return m_entry.contact.fields; }
  const std::vector<int32_t>& rows() const { return m_rows; }
  std::optional<FieldKind> pending_confirm() const { return m_pending; }
  // The contact's photo fitted to the box, or null without one.
  const PictureRef* photo() const { return m_photo ? &*m_photo : nullptr; }
  ListElement* list() const { return m_list; }
  const LoadedSkin& skin() const { return m_skin; }
  SelectFieldForm& field_chooser() const { return *m_chooser; }
  EditFieldForm& field_editor() const { return *m_field_editor; }
  EditContactHeaderForm& header_editor() const { return *m_header_editor; }
  Menu& menu() const { return *m_menu; }
  // The field a row shows, or null for the other rows.
  const ContactField* field_of_row(int32_t row) const;
  // Whether the loaded rows show their parts for this mode change (their
  // transitions play) rather than being built.
  bool mode_changing() const { return m_mode_changing; }

  // What the rows' buttons do.
  void field_action(FieldKind kind);
  void field_sms(FieldKind kind);
  void field_remove(FieldKind kind);
  void field_confirm_remove(FieldKind kind);
  void toggle_favorite();
  void choose_photo();
  void edit_header();
  void new_field();
  void delete_contact();

  // A press outside the waiting "confirm_remove" hides it and goes no
  // further.
  bool on_pen(const PenEvent& event) override;
  // Back (Backspace, which Escape arrives as) leaves edit mode, then the
  // card; the rest goes through the tree.
  bool on_key(const KeyEvent& event) override;

  void on_document_refresh(const RefreshHint& hint) override;
  void on_item_click(ListElement& list, const ListItemClick& click) override;
  std::unique_ptr<ListItem> create_item(ListElement& list, int32_t index) override;
  void get_menu(intptr_t context, const std::u16string& name, std::u16string& caption,
                std::vector<MenuEntry>& entries) override;
  // The card's kind chosen: an empty field of that kind, opened in the
  // field editor.
  void kind_chosen(SelectFieldForm& form, std::optional<uint32_t> contact_id, FieldKind kind) override;
  void reload_skin(LoadedSkin& skin) override;

 private:
  class FormRole : public ButtonRole {
   public:
    explicit FormRole(ContactForm& card) : m_card(card) {}
    void on_click(Element& button, const ButtonClick& click) override;

   private:
    ContactForm& m_card;
  };
  class ModeRole : public MultiNodeRole {
   public:
    explicit ModeRole(ContactForm& card) : m_card(card) {}
    void on_click(Element& element, const ButtonClick& click) override;
    void on_frame_changed(MultiNodeElement&, bool) override {}

   private:
    ContactForm& m_card;
  };

  void build_tree();
  void show_mode_parts();
  std::vector<int32_t> rows_for(const std::vector<ContactField>& fields) const;
  std::vector<FieldKind> kinds_of(const std::vector<ContactField>& fields) const;
  void load_photo();
  // Brings the copy in line with the Document's entry, row by row.
  void merge_entry(const ContactEntry& current);
  void drop_pending_confirm();
  // The row showing the field of that kind, or -1.
  int32_t row_of_kind(FieldKind kind) const;
  void refresh_rows_of_mode();
  // The Document's copy of the contact as it is now (the card's own copy
  // when the Document has not heard of it yet), without its photo.
  Contact current_contact() const;
  // Writes edited over the Document's current copy of the contact.
  void write(const Contact& base, const Contact& edited);
  void store_photo();
  void remove_photo();

  LoadedSkin& m_skin;
  Document& m_document;
  FormRole m_form_role{*this};
  ModeRole m_mode_role{*this};
  std::unique_ptr<SelectFieldForm> m_chooser;
  std::unique_ptr<EditFieldForm> m_field_editor;
  std::unique_ptr<EditContactHeaderForm> m_header_editor;
  std::unique_ptr<Menu> m_menu;

  bool m_built = false;
  bool m_open = false;
  bool m_edit = false;
  bool m_mode_changing = false;
  ContactEntry m_entry;
  std::vector<int32_t> m_rows;
  std::optional<FieldKind> m_pending;
  std::optional<PictureRef> m_photo;

  ButtonElement* m_cancel = nullptr;
  ButtonElement* m_standart = nullptr;
  Element* m_padding = nullptr;
  MultiNodeElement* m_mode = nullptr;
  ListElement* m_list = nullptr;
};

}  // namespace teldora
