#pragma once
// SelectFieldForm, the field chooser: the field kinds a contact does not
// have yet (Mobile … HomeFax), grouped like the card's fields, as the list
// "List" of "SelectFieldFormElement" rows (text "big", multi-node "icons",
// button "action"), with the back button "cancel". The chosen kind goes to
// the caller, a FieldKindChooser; the form then closes.
//
// It keeps the contact's identifier, never a reference to its entry: a
// contact deleted while the chooser shows closes it, and one changed there
// (a kind added or removed by another program) patches its rows. In number
// mode it offers the phone kinds only; without a contact (one still to be
// made) every kind.
//
// Every kind offered reads back from the card as itself: the second work
// and home numbers and the second and third e-mail addresses are told
// apart from the first only by their order in the card, so each is offered
// once the one before it is there.
//
// The tree is built when the form first opens, so a skin that lacks
// "SelectFieldForm" fails there (NodeNotFoundInSkin), as does one whose
// form lacks "cancel" or "List" (NodeNotFound).

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "gfx/skin_listener.h"
#include "model/contact.h"
#include "model/refresh_hint.h"
#include "ui/binding_role.h"
#include "ui/form.h"
#include "ui/list_adapter.h"

namespace teldora {

class Document;
class ListElement;
class LoadedSkin;
class SelectFieldForm;

class FieldKindChooser {
 public:
  virtual ~FieldKindChooser() = default;
  // The user chose kind for the contact (none: a contact still to be made).
  // The form closes right after.
  virtual void kind_chosen(SelectFieldForm& form, std::optional<uint32_t> contact_id, FieldKind kind) = 0;
};

class SelectFieldForm : public Form, public DocumentListener, public ListAdapter, public SkinListener {
 public:
  // The last kind offered: the fields after it are never written by the
  // store's mapping as their own kind.
  static constexpr FieldKind kLastOffered = FieldKind::HomeFax;

  SelectFieldForm(LoadedSkin& skin, Document& document);
  ~SelectFieldForm() override;
  SelectFieldForm(const SelectFieldForm&) = delete;
  SelectFieldForm& operator=(const SelectFieldForm&) = delete;

  // Mobile … HomeFax in ascending order without the kinds contact already
  // has (every one without a contact), and without a second kind whose
  // first it lacks; the phone kinds only in number mode.
  static std::vector<FieldKind> offered_kinds(const Contact* contact, bool number_mode);

  // Offers the kinds for the contact with that identifier (none: every
  // kind) and pushes the form. chooser is not owned and must outlive the
  // form's showing (a chooser going away calls forget_chooser).
  void open(std::optional<uint32_t> contact_id, FieldKindChooser* chooser, bool number_mode);
  // Pops the form and forgets the contact and the chooser.
  void close();
  void forget_chooser(const FieldKindChooser* chooser);
  // Hands kind to the chooser and closes, as a tap on its row does.
  void choose(FieldKind kind);

  bool is_shown() const { return m_shown; }
  bool number_mode() const { return m_number_mode; }
  std::optional<uint32_t> contact_id() const { return m_contact_id; }
  const std::vector<FieldKind>& kinds() const { return m_kinds; }
  const std::vector<int32_t>& rows() const { return m_rows; }
  ListElement* list() const { return m_list; }
  const LoadedSkin& skin() const { return m_skin; }

  // Back (Backspace, which Escape arrives as) closes the chooser.
  bool on_key(const KeyEvent& event) override;

  void on_document_refresh(const RefreshHint& hint) override;
  void on_item_click(ListElement& list, const ListItemClick& click) override;
  std::unique_ptr<ListItem> create_item(ListElement& list, int32_t index) override;
  void reload_skin(LoadedSkin& skin) override;

 private:
  class Role : public ButtonRole {
   public:
    explicit Role(SelectFieldForm& form) : m_form(form) {}
    void on_click(Element& button, const ButtonClick& click) override;

   private:
    SelectFieldForm& m_form;
  };

  void build_tree();
  std::vector<int32_t> rows_for(const std::vector<FieldKind>& kinds) const;
  void merge_kinds();
  // The kind a row shows, or none for a separator.
  std::optional<FieldKind> kind_of_row(int32_t row) const;

  LoadedSkin& m_skin;
  Document& m_document;
  Role m_role{*this};
  bool m_built = false;
  bool m_shown = false;
  bool m_number_mode = false;
  std::optional<uint32_t> m_contact_id;
  FieldKindChooser* m_chooser = nullptr;
  std::vector<FieldKind> m_kinds;
  std::vector<int32_t> m_rows;
  ListElement* m_list = nullptr;
};

}  // namespace teldora
