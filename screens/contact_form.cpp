/*
 * Shows one contact as a list and carries out what is tapped on it. open() sorts a copy of the
 * contact into m_entry and derives the row codes of m_rows, from which create_item makes each row.
 * The rows call back into the field methods, which hand over to actions, an editor or the store.
 * Changes return through on_document_refresh, where merge_entry patches m_rows and the list
 * together. m_rows, the list's count and m_edit have to stay in step, since the list and its rows
 * read the card while they work. open() comes first, as it builds the tree the other methods use.
 */
#include "screens/contact_form.h"

#include <cstring>
#include <utility>

#include "actions/actions.h"
#include "actions/photo_chooser.h"
#include "foundation/keys.h"
#include "foundation/log.h"
#include "gfx/bitmap16.h"
#include "gfx/loaded_skin.h"
#include "gfx/picture.h"
#include "model/contact_store.h"
#include "model/document.h"
#include "platform/clock.h"
#include "screens/contact_field_element.h"
#include "screens/contact_head.h"
#include "screens/contact_names.h"
#include "screens/edit_contact_header_form.h"
#include "screens/edit_field_form.h"
#include "screens/field_rows.h"
#include "screens/user_message.h"
#include "shell/application.h"
#include "skin/node_exceptions.h"
#include "ui/button_element.h"
#include "ui/list_element.h"
#include "ui/menu.h"

namespace teldora {

namespace {

constexpr std::u16string_view kNode = u"ContactForm";
constexpr char16_t kRed[] = u"MenuElementRed";

MenuEntry menu_entry(std::u16string name, std::u16string item_node = {}) {
  MenuEntry e;
  e.name = std::move(name);
  e.item_node = std::move(item_node);
  return e;
}

// A copy the card owns: the store's bitmap may be shared.
std::shared_ptr<Picture> photo_picture(const Bitmap16& bitmap) {
  // Without a bitmap or its pixels the result is null, and the card goes on as if there were no
  // photo.
  std::unique_ptr<Bitmap16> copy = create_bitmap(bitmap.width(), bitmap.height());
  if (!copy || !copy->pixels()) return nullptr;
  // Two bytes a pixel, so a row 82 wide copies 164 bytes; going row by row needs no equal spacing
  // of rows in the two bitmaps.
  for (int32_t y = 0; y < bitmap.height(); ++y)
    std::memcpy(copy->row(y), bitmap.row(y), size_t(bitmap.width()) * 2);
  return std::make_shared<Picture>(u"", std::move(copy));
}

}  // namespace

void ContactForm::FormRole::on_click(Element& button, const ButtonClick&) {
  if (button.id() == u"cancel") m_card.close();
  else if (button.id() == u"standart") m_card.command(u"standart");
}

// Only asks for the other mode: set_edit_mode selects the frame itself, so the node and m_edit
// change together.
void ContactForm::ModeRole::on_click(Element&, const ButtonClick&) { m_card.set_edit_mode(!m_card.edit_mode()); }

ContactForm::ContactForm(LoadedSkin& skin, Document& document) : m_skin(skin), m_document(document) {
  m_document.add_listener(this);
  m_skin.add_listener(this);
  m_chooser = std::make_unique<SelectFieldForm>(m_skin, m_document);
  m_field_editor = std::make_unique<EditFieldForm>(m_skin, m_document);
  m_header_editor = std::make_unique<EditContactHeaderForm>(m_skin, m_document);
}

// The editors and the menu are members, so they are still alive while this body detaches them from
// the card and the application.
ContactForm::~ContactForm() {
  m_chooser->forget_chooser(this);
  m_skin.remove_listener(this);
  m_document.remove_listener(this);
  // The tree belongs to the Form base, which is destroyed after this class's members, so the list
  // must lose its adapter now.
  if (m_list) m_list->set_adapter(nullptr);
  if (Application* app = Application::instance()) {
    if (m_menu) m_menu->close();
    app->pop(this, false);
  }
}

void ContactForm::build_tree() {
  // The old list lets go of the card before build() replaces it. m_list then stays null until
  // every part is found, so a throw on the way leaves the destructor no stale list.
  if (m_list) m_list->set_adapter(nullptr);
  m_list = nullptr;
  build(m_skin, kNode);
  // Made with the tree, so that a skin without the card is named as such.
  if (!m_menu) m_menu = std::make_unique<Menu>(m_skin, 0, this, u"Menu", u"MenuElement");
  // Looks the button up and ties it to m_form_role, which tells the buttons apart by id. An
  // element of another type fails the cast and is reported like a missing one.
  auto button = [this](std::u16string_view id) {
    auto* found = dynamic_cast<ButtonElement*>(bind_child(id, &m_form_role));
    if (!found) throw NodeNotFound(std::u16string(kNode), std::u16string(id));
    return found;
  };
  m_cancel = button(u"cancel");
  m_standart = button(u"standart");
  m_padding = bind_observed(u"padding", nullptr);
  m_mode = dynamic_cast<MultiNodeElement*>(bind_child(u"edit_mode", &m_mode_role));
  if (!m_mode) throw NodeNotFound(std::u16string(kNode), u"edit_mode");
  auto* list = dynamic_cast<ListElement*>(find(u"List"));
  if (!list) throw NodeNotFound(std::u16string(kNode), u"List");
  m_list = list;
  m_built = true;
  m_mode->select(m_edit ? 1 : 0, false);
  // Set at once, not through show(), as a new tree has no earlier state to move from.
  m_cancel->set_visible(!m_edit);
  m_padding->set_visible(m_edit);
  m_list->set_adapter(this);
  // Zero on the first build, before open() has made rows; after a skin reload, the rows the card
  // already had.
  m_list->set_count(int32_t(m_rows.size()));
}

std::vector<FieldKind> ContactForm::kinds_of(const std::vector<ContactField>& fields) const {
  std::vector<FieldKind> kinds;
  kinds.reserve(fields.size());
  for (const ContactField& f : fields) kinds.push_back(f.kind);
  return kinds;
}

// set_edit_mode adds and takes away this same trail by hand, so a change to its rows or their
// order must be made there too.
std::vector<int32_t> ContactForm::rows_for(const std::vector<ContactField>& fields) const {
  RowShape shape;
  shape.lead = {field_row::head};
  if (m_edit) shape.trail = {field_row::group_separator, field_row::buttons};
  return build_field_rows(kinds_of(fields), shape);
}

void ContactForm::load_photo() {
  // Both go first, so a contact without a photo does not keep the one shown before.
  m_photo.reset();
  m_entry.contact.photo.reset();
  // The box doubles with each step of the scale: 82 stays 82 at shift 0 and becomes 164 at shift
  // 1.
  const int32_t box = kPhotoSize << m_skin.scale_shift();
  std::shared_ptr<Bitmap16> bitmap = m_document.store().load_photo(m_entry.contact.id, box, box);
  if (!bitmap) return;
  if (std::shared_ptr<Picture> picture = photo_picture(*bitmap)) m_photo = PictureRef::whole(std::move(picture));
  m_entry.contact.photo = std::move(bitmap);
}

void ContactForm::open(const ContactEntry& entry, bool edit) {
  // Built before any state changes, so a skin that fails here leaves the card as it was.
  if (!m_built) build_tree();
  Stopwatch watch;
  m_entry = entry;
  // Row codes are positions in this sorted order, and merge_entry later compares it with an
  // equally sorted list.
  sort_by_kind(m_entry.contact.fields);
  m_edit = edit;
  m_pending.reset();
  m_mode->select(edit ? 1 : 0, false);
  m_cancel->set_visible(!edit);
  m_padding->set_visible(edit);
  load_photo();
  // Needs m_edit already set, as rows_for adds the closing rows by it.
  m_rows = rows_for(m_entry.contact.fields);
  m_list->set_count(int32_t(m_rows.size()));
  m_open = true;
  log() << u"ContactForm: open " << int64_t(m_entry.contact.id) << u" " << display_name(m_entry.contact)
        << (edit ? u" (edit)" : u"") << u" = " << watch.seconds() << u"\n";
  Application* app = Application::instance();
  if (app && !app->on_stack(this)) app->push(this, Push::animate);
}

void ContactForm::close() {
  if (!m_open) return;
  // Cleared first, so a call that comes back here while the editors close returns at the guard.
  m_open = false;
  m_pending.reset();
  m_chooser->close();
  m_field_editor->close();
  m_header_editor->close();
  if (m_menu) m_menu->close();
  log() << u"ContactForm: close " << int64_t(m_entry.contact.id) << u"\n";
  if (Application* app = Application::instance()) app->pop(this, true);
}

void ContactForm::close_saving() {
  if (!m_open) return;
  // Saved while the card still counts as open, so a change reported during the save is still
  // merged. close() would discard what the editors hold.
  m_field_editor->save_and_close();
  m_header_editor->save_and_close();
  close();
}

// Goes from row to code to field. With m_rows {head, 0, separator, 1}, row 3 holds 1 and gives
// fields[1], while row 2 holds a negative code and gives null.
const ContactField* ContactForm::field_of_row(int32_t row) const {
  if (row < 0 || size_t(row) >= m_rows.size()) return nullptr;
  const int32_t value = m_rows[size_t(row)];
  if (value < 0 || size_t(value) >= m_entry.contact.fields.size()) return nullptr;
  return &m_entry.contact.fields[size_t(value)];
}

int32_t ContactForm::row_of_kind(FieldKind kind) const {
  for (size_t r = 0; r < m_rows.size(); ++r)
    if (const ContactField* f = field_of_row(int32_t(r)); f && f->kind == kind) return int32_t(r);
  return -1;
}

void ContactForm::refresh_rows_of_mode() {
  // Rows bound while this is set may play their transitions; a row bound later finds it false.
  // Separators are passed over, as they look the same in both modes.
  m_mode_changing = true;
  for (size_t r = 0; r < m_rows.size(); ++r)
    if (m_rows[r] == field_row::head || m_rows[r] >= 0) m_list->refresh_item(int32_t(r));
  m_mode_changing = false;
}

void ContactForm::set_edit_mode(bool edit) {
  // Without the check for the same mode, a second call for edit mode would append the closing rows
  // twice.
  if (!m_open || edit == m_edit) return;
  m_pending.reset();  // a confirmation exists in edit mode only
  m_edit = edit;
  m_mode->select(edit ? 1 : 0, false);
  m_cancel->show(!edit);
  m_padding->show(edit);
  refresh_rows_of_mode();
  if (edit) {
    for (int32_t row : {field_row::group_separator, field_row::buttons}) {
      // m_rows grows before the list is told, because the list may ask create_item for the new
      // index at once. With 6 rows the separator lands at 6 and the buttons at 7.
      m_rows.push_back(row);
      m_list->item_inserted(int32_t(m_rows.size() - 1));
    }
  } else if (m_rows.size() >= 2 && m_rows.back() == field_row::buttons) {
    // Taken from the end, so no other row shifts: of 8 rows, 7 goes and then 6. After pop_back the
    // size is the index just removed.
    for (int i = 0; i < 2; ++i) {
      m_rows.pop_back();
      m_list->item_removed(int32_t(m_rows.size()));
    }
  }
  log() << u"ContactForm: " << (edit ? u"edit" : u"view") << u" mode\n";
}

void ContactForm::drop_pending_confirm() {
  if (!m_pending) return;
  const FieldKind kind = *m_pending;
  // Cleared before the refresh, so the row no longer finds itself waiting when it reads
  // pending_confirm().
  m_pending.reset();
  if (const int32_t row = row_of_kind(kind); row >= 0 && m_list) m_list->refresh_item(row);
}

// The code in m_rows alone picks the type of row. An index out of range, or a code that fits no
// field, gives null.
std::unique_ptr<ListItem> ContactForm::create_item(ListElement&, int32_t index) {
  if (index < 0 || size_t(index) >= m_rows.size()) return nullptr;
  switch (const int32_t value = m_rows[size_t(index)]) {
    case field_row::head: return std::make_unique<ContactHead>(*this);
    case field_row::buttons: return std::make_unique<ContactFieldButtons>(*this);
    case field_row::group_separator: return std::make_unique<SeparatorRow>(m_skin, u"GroupSeparatorElement");
    case field_row::separator: return std::make_unique<SeparatorRow>(m_skin, u"SeparatorElement");
    default:
      if (value >= 0 && size_t(value) < m_entry.contact.fields.size())
        return std::make_unique<ContactFieldElement>(*this);
      return nullptr;
  }
}

// A click on a field's row does what its action button does, and one on the buttons row starts a
// new field. The head and the separators ignore it.
void ContactForm::on_item_click(ListElement&, const ListItemClick& click) {
  if (const ContactField* field = field_of_row(click.index)) {
    field_action(field->kind);
  } else if (click.index >= 0 && size_t(click.index) < m_rows.size() &&
             m_rows[size_t(click.index)] == field_row::buttons) {
    new_field();
  }
}

bool ContactForm::on_pen(const PenEvent& event) {
  // Only a press counts; moves and releases go on to the tree.
  if (m_open && m_edit && m_pending && event.down && !event.cancelled && m_list) {
    const int32_t row = row_of_kind(*m_pending);
    auto* item = dynamic_cast<ContactFieldElement*>(m_list->loaded_item(row));
    const std::optional<Point> at = m_list->item_position(row);
    ButtonElement* confirm = item ? item->confirm_remove() : nullptr;
    // The row's position is taken off the press: y 250 on a row at y 200 is tested as 50. A row
    // that is not loaded has no button to hit, so the press drops the confirmation.
    const bool on_confirm = confirm && at && confirm->shown() &&
                            confirm->hit_test({event.x - at->x, event.y - at->y});
    if (!on_confirm) {
      drop_pending_confirm();
      return true;
    }
  }
  return Form::on_pen(event);
}

bool ContactForm::on_key(const KeyEvent& event) {
  // The tree has the key first, so an element that takes Backspace keeps it from leaving the card.
  if (Form::on_key(event)) return true;
  if (!m_open || event.code != KeyBackspace) return false;
  // Only the first press acts, so a key held down cannot leave edit mode and then close the card
  // too. Repeats and the release are still taken.
  if (event.down && event.first) {
    if (m_edit) set_edit_mode(false);
    else close();
  }
  return true;
}

Contact ContactForm::current_contact() const {
  const ContactEntry* current = m_document.find_entry(m_entry.contact.id);
  Contact contact = current ? current->contact : m_entry.contact;
  // write() gets both its sides from this copy, so they agree in having no photo and differ only
  // by the edit.
  contact.photo.reset();
  return contact;
}

// m_entry is left alone, so after a failed write the rows still show the old value.
void ContactForm::write(const Contact& base, const Contact& edited) {
  tell_if_failed(m_document.store().update_contact(base, edited));
}

// The value used is the one on the row, from the card's copy. In edit mode the editor instead
// starts from the Document's current contact.
void ContactForm::field_action(FieldKind kind) {
  const ContactField* field = m_entry.contact.field(kind);
  if (!m_open || !field) return;
  if (m_edit) {
    m_field_editor->open(current_contact(), kind);
    return;
  }
  bool handed = true;
  switch (field->group()) {
    case FieldGroup::Phone: handed = actions::make_call(field->value); break;
    case FieldGroup::Email: handed = actions::send_email(field->value); break;
    case FieldGroup::Web: handed = actions::open_link(field->value); break;
    case FieldGroup::Other: return;
  }
  log() << u"ContactForm: " << field_kind_name(kind) << u" " << field->value << (handed ? u"" : u" not taken")
        << u"\n";
  if (!handed) tell_user(u"NoProgram", field->value);
}

// Unlike field_action, checks neither the mode nor the field's group: the value goes out as it is.
void ContactForm::field_sms(FieldKind kind) {
  const ContactField* field = m_entry.contact.field(kind);
  if (!m_open || !field) return;
  const bool handed = actions::send_sms(field->value);
  log() << u"ContactForm: sms " << field->value << (handed ? u"" : u" not taken") << u"\n";
  if (!handed) tell_user(u"NoProgram", field->value);
}

void ContactForm::field_remove(FieldKind kind) {
  if (!m_open || !m_edit) return;
  // Any earlier confirmation goes first, so at most one field waits at a time.
  drop_pending_confirm();
  m_pending = kind;
  if (const int32_t row = row_of_kind(kind); row >= 0) m_list->refresh_item(row);
}

void ContactForm::field_confirm_remove(FieldKind kind) {
  // An empty m_pending equals no kind, so this also returns when nothing is waiting.
  if (!m_open || m_pending != kind) return;
  drop_pending_confirm();
  // Only this field goes, from the contact as it is now.
  const Contact base = current_contact();
  Contact edited = base;
  edited.set_value(kind, u"");
  log() << u"ContactForm: remove " << field_kind_name(kind) << u"\n";
  write(base, edited);
}

// Only asks the Document; m_entry.favorite and the star change when the matching hint arrives.
void ContactForm::toggle_favorite() {
  if (!m_open) return;
  const uint32_t id = m_entry.contact.id;
  if (m_entry.favorite) m_document.remove_favorite(id);
  else m_document.add_favorite(id);
}

// Goes by way of get_menu, which opens a menu only if there is a photo to replace or remove.
void ContactForm::choose_photo() { command(u"EditPhoto"); }

void ContactForm::edit_header() {
  if (m_open) m_header_editor->open(current_contact());
}

void ContactForm::new_field() {
  if (m_open) m_chooser->open(m_entry.contact.id, this, false);
}

// Only opens the question; the deletion itself runs under "ReallyDelete".
void ContactForm::delete_contact() { command(u"ConfirDeleteContact"); }

void ContactForm::kind_chosen(SelectFieldForm&, std::optional<uint32_t> contact_id, FieldKind kind) {
  // An answer for no contact, or for one the card has since left, is dropped.
  if (!m_open || contact_id != m_entry.contact.id) return;
  m_field_editor->open(current_contact(), kind);
}

void ContactForm::command(const std::u16string& name) {
  if (!m_open) return;
  if (name == u"standart") {
    // The desktop's program for the card's file; Teldora steps aside once
    // it has started.
    if (!m_document.store().show_in_system(m_entry.contact.id, m_edit)) {
      tell_user(u"NoProgram");
    } else if (Application* app = Application::instance()) {
      app->pause();
    }
    return;
  }
  std::u16string caption;
  std::vector<MenuEntry> entries;
  // Names that act, such as "ChoosePhoto", do their work inside this call and leave entries empty,
  // so no menu opens. A name that yields entries must have no other effect, as the menu has the
  // card as its provider and can ask again.
  get_menu(0, name, caption, entries);
  if (!entries.empty()) m_menu->open(name, u"", MenuOpen::Push);
}

// Success and a cancelled choice say nothing, and the picture is not redrawn here: load_photo
// fetches it when the contact's change is reported.
void ContactForm::store_photo() {
  switch (actions::set_photo(m_document, m_entry.contact.id)) {
    case actions::PhotoOutcome::too_large: tell_user(u"PhotoTooLarge"); break;
    case actions::PhotoOutcome::failed: tell_user(u"PhotoFailed"); break;
    case actions::PhotoOutcome::gone: tell_user(u"ContactGone"); break;
    case actions::PhotoOutcome::stored:
    case actions::PhotoOutcome::cancelled: break;
  }
}

void ContactForm::remove_photo() {
  switch (actions::remove_photo(m_document, m_entry.contact.id)) {
    case actions::PhotoOutcome::failed: tell_user(u"PhotoFailed"); break;
    case actions::PhotoOutcome::gone: tell_user(u"ContactGone"); break;
    default: break;
  }
}

// One set of names serves menus and commands: an entry such as "ReallyDelete" comes back here as
// the name to carry out. "Cancel" matches no branch and so does nothing.
void ContactForm::get_menu(intptr_t, const std::u16string& name, std::u16string&,
                           std::vector<MenuEntry>& entries) {
  if (!m_open) return;
  if (name == u"ConfirDeleteContact") {
    entries.push_back(menu_entry(u"ReallyDelete"));
    entries.push_back(menu_entry(u"Cancel", kRed));
  } else if (name == u"ReallyDelete") {
    log() << u"ContactForm: delete " << int64_t(m_entry.contact.id) << u"\n";
    // The card closes when the store reports the deletion.
    tell_if_failed(m_document.store().delete_contact(m_entry.contact.id));
  } else if (name == u"EditPhoto") {
    if (!m_photo) {
      store_photo();
      return;
    }
    entries.push_back(menu_entry(u"ChoosePhoto"));
    entries.push_back(menu_entry(u"RemovePhoto", kRed));
    entries.push_back(menu_entry(u"Cancel", kRed));
  } else if (name == u"ChoosePhoto") {
    store_photo();
  } else if (name == u"RemovePhoto") {
    remove_photo();
  }
}

void ContactForm::merge_entry(const ContactEntry& current) {
  std::vector<ContactField> target = current.contact.fields;
  sort_by_kind(target);
  std::vector<ContactField>& fields = m_entry.contact.fields;
  // Positions shift as fields go, so rows are matched by kind: when the first of two fields is
  // removed, the second's code falls from 1 to 0 but its kind still identifies its row.
  std::vector<FieldKind> old_kinds = kinds_of(fields);
  int removed = 0, inserted = 0, changed = 0;
  merge_by_kind<ContactField>(
      fields, target, [](const ContactField& f) { return f.kind; },
      [&](size_t, bool) {
        // The new rows are in place before the list hears of a removal or insertion, as it may
        // call create_item from there.
        std::vector<int32_t> old_rows = std::exchange(m_rows, rows_for(fields));
        const std::vector<FieldKind> new_kinds = kinds_of(fields);
        patch_rows(old_rows, old_kinds, m_rows, new_kinds,
                   {[&](int32_t row) {
                      m_list->item_removed(row);
                      ++removed;
                    },
                    [&](int32_t row) {
                      m_list->item_inserted(row);
                      ++inserted;
                    }});
        // The next change is compared with the fields as they are now, not as they were at the
        // start.
        old_kinds = new_kinds;
      },
      [](const ContactField& a, const ContactField& b) { return a.value != b.value; },
      [&](size_t i) {
        ++changed;
        if (const int32_t row = row_of_kind(fields[i].kind); row >= 0) m_list->refresh_item(row);
      });
  if (removed || inserted || changed)
    log() << u"ContactForm: rows patched: " << removed << u" removed, " << inserted << u" inserted, " << changed
          << u" changed\n";
  // The rows moved under a waiting confirmation: it could now name another
  // place, so it goes.
  if (removed || inserted) drop_pending_confirm();
  // The favourite flag is not taken over here; it follows its own hints.
  m_entry.contact.first_name = current.contact.first_name;
  m_entry.contact.last_name = current.contact.last_name;
  m_entry.contact.company = current.contact.company;
  m_entry.first_key = current.first_key;
  m_entry.last_key = current.last_key;
  m_entry.company_key = current.company_key;
  // Before the head's refresh, since the head reads photo() when it is bound. Row 0 is the head,
  // the first row in either mode.
  load_photo();
  m_list->refresh_item(0);
}

void ContactForm::on_document_refresh(const RefreshHint& hint) {
  log() << u"ContactForm::on_document_refresh()\n";
  // A closed card ignores reports, as open() takes a fresh copy anyway.
  if (!m_open || hint.contact_id != m_entry.contact.id) return;
  switch (hint.kind) {
    case RefreshKind::contact_change: {
      log() << u"ContactForm::on_document_refresh() - 1\n";
      Stopwatch watch;
      const ContactEntry* current = m_document.find_entry(hint.contact_id);
      if (!current || !m_list) return;
      merge_entry(*current);
      log() << u"ContactForm::on_document_refresh() - 2 = " << watch.seconds() << u"\n";
      break;
    }
    // The hint says which; the entry may already be on its way out.
    case RefreshKind::favorite_add:
    case RefreshKind::favorite_remove:
      m_entry.favorite = hint.kind == RefreshKind::favorite_add;
      if (m_list) m_list->refresh_item(0);
      break;
    case RefreshKind::contact_remove: close(); break;
    default: break;
  }
}

void ContactForm::reload_skin(LoadedSkin&) {
  if (!m_built) return;
  // Read before build_tree replaces the list, so the card can return to the same place.
  const double offset = m_list ? m_list->offset() : 0.0;
  build_tree();
  if (m_open) {
    m_pending.reset();
    // The photo's box depends on the skin's scale, so the old picture may have the wrong size.
    load_photo();
    m_list->set_offset(offset);
  }
}

}  // namespace teldora
