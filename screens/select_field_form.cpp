/*
 * Offers the field kinds that can still be added to a contact and hands the chosen one to the
 * caller. open works out m_kinds, lays them out with separators as m_rows and pushes the form; the
 * list then makes its items from m_rows through create_item. A tap on a row or on its button ends
 * in choose, which tells the chooser and closes. While the form is shown, a change to its contact
 * is merged into both vectors and passed to the list row by row, so m_kinds, m_rows and the list's
 * count must stay in step.
 */
#include "screens/select_field_form.h"

#include <utility>

#include "foundation/keys.h"
#include "foundation/log.h"
#include "gfx/loaded_skin.h"
#include "model/contact_entry.h"
#include "model/document.h"
#include "platform/clock.h"
#include "screens/contact_field_element.h"
#include "screens/field_rows.h"
#include "shell/application.h"
#include "shell/language_text.h"
#include "skin/node_exceptions.h"
#include "ui/button_element.h"
#include "ui/list_element.h"
#include "ui/multi_node_element.h"
#include "ui/text_element.h"

namespace teldora {

namespace {

constexpr std::u16string_view kNode = u"SelectFieldForm";
constexpr std::u16string_view kRowNode = u"SelectFieldFormElement";

// One offered kind: its caption, its picture and the button that chooses it.
class KindRow : public ListItem, public ButtonHandler {
 public:
  explicit KindRow(SelectFieldForm& form, FieldKind kind) : m_form(form), m_kind(kind) {}
  // The button holds a pointer to this row as its handler, so it is released before the row goes.
  // m_action is null when no tree was fully built.
  ~KindRow() override {
    if (m_action) m_action->set_handler(nullptr);
  }

  void bind(ListElement&, const ListBindInfo& info) override {
    // The tree and the three pointers are made only when info.created is set; a later bind reuses
    // them and just writes the caption and picture again.
    if (info.created) {
      // If the load or a lookup below throws, the destructor finds null here rather than a button
      // of the earlier tree.
      m_action = nullptr;
      if (!load_from_named_node(m_form.skin(), kRowNode)) throw NodeNotFoundInSkin(std::u16string(kRowNode));
      m_big = require_part<TextElement>(*this, kRowNode, u"big");
      m_icons = require_part<MultiNodeElement>(*this, kRowNode, u"icons");
      m_action = require_part<ButtonElement>(*this, kRowNode, u"action");
      m_action->set_handler(this);
    }
    m_big->set_own_text(text(field_kind_name(m_kind)));
    m_icons->select(field_icon_frame(m_kind), false);
  }
  void on_click(Element&, const ButtonClick&) override { m_form.choose(m_kind); }

 private:
  SelectFieldForm& m_form;
  FieldKind m_kind;
  TextElement* m_big = nullptr;
  MultiNodeElement* m_icons = nullptr;
  ButtonElement* m_action = nullptr;
};

}  // namespace

void SelectFieldForm::Role::on_click(Element& button, const ButtonClick&) {
  if (button.id() == u"cancel") m_form.close();
}

SelectFieldForm::SelectFieldForm(LoadedSkin& skin, Document& document) : m_skin(skin), m_document(document) {
  m_skin.add_listener(this);
  m_document.add_listener(this);
}

SelectFieldForm::~SelectFieldForm() {
  m_document.remove_listener(this);
  m_skin.remove_listener(this);
  // The list sits in the form's tree, which outlasts this destructor's body, so it must let go of
  // the adapter here.
  if (m_list) m_list->set_adapter(nullptr);
  if (Application* app = Application::instance()) app->pop(this, false);
}

namespace {

// A card tells its second work number, home number or e-mail address from
// the first only by their order: alone, each reads back as the first.
std::optional<FieldKind> first_of_pair(FieldKind kind) {
  // The third e-mail address waits for the second, not the first: with only Email1 present, Email2
  // is offered and Email3 is not.
  switch (kind) {
    case FieldKind::Business2Tel: return FieldKind::BusinessTel;
    case FieldKind::Home2Tel: return FieldKind::HomeTel;
    case FieldKind::Email2: return FieldKind::Email1;
    case FieldKind::Email3: return FieldKind::Email2;
    default: return std::nullopt;
  }
}

}  // namespace

std::vector<FieldKind> SelectFieldForm::offered_kinds(const Contact* contact, bool number_mode) {
  std::vector<FieldKind> kinds;
  // Walking the enum's numbers gives the ascending order. A contact with BusinessTel but no
  // HomeTel is offered Business2Tel, while Home2Tel is held back. Without a contact no first kind
  // can be present, so the second kinds are left out too.
  for (int k = to_int(FieldKind::Mobile); k <= to_int(kLastOffered); ++k) {
    const FieldKind kind = field_kind_from_int(k);
    if (number_mode && field_group(kind) != FieldGroup::Phone) continue;
    if (contact && contact->field(kind)) continue;
    // Offered only once the first is there, so that it reads back as itself.
    if (std::optional<FieldKind> first = first_of_pair(kind); first && !(contact && contact->field(*first)))
      continue;
    kinds.push_back(kind);
  }
  return kinds;
}

std::vector<int32_t> SelectFieldForm::rows_for(const std::vector<FieldKind>& kinds) const {
  // A row value is either an index into kinds or one of the field_row separator marks, so rows are
  // only meaningful together with the kinds they were built from.
  RowShape shape;
  shape.close_with_separator = true;
  std::vector<int32_t> rows = build_field_rows(kinds, shape);
  // With nothing to offer, one separator stands for the empty list.
  if (rows.empty()) rows.push_back(field_row::group_separator);
  return rows;
}

void SelectFieldForm::build_tree() {
  // The old list is detached and its pointer dropped before build replaces the tree it belongs to.
  if (m_list) m_list->set_adapter(nullptr);
  m_list = nullptr;
  build(m_skin, kNode);
  bind_child(u"cancel", &m_role)->set_visible(true);
  auto* list = dynamic_cast<ListElement*>(find(u"List"));
  if (!list) throw NodeNotFound(std::u16string(kNode), u"List");
  m_list = list;
  // Set only after "cancel" and "List" were found, so a first open that threw builds the tree
  // again next time.
  m_built = true;
  m_list->set_adapter(this);
  // On the first open m_rows is still empty and open sets the real count; after a skin reload this
  // restores the rows already worked out.
  m_list->set_count(int32_t(m_rows.size()));
}

void SelectFieldForm::open(std::optional<uint32_t> contact_id, FieldKindChooser* chooser, bool number_mode) {
  // Built before any member changes, so a skin error leaves the contact and the chooser as they
  // were.
  if (!m_built) build_tree();
  m_contact_id = contact_id;
  m_chooser = chooser;
  m_number_mode = number_mode;
  // An identifier the Document no longer finds is treated like no contact at all.
  const ContactEntry* entry = contact_id ? m_document.find_entry(*contact_id) : nullptr;
  m_kinds = offered_kinds(entry ? &entry->contact : nullptr, number_mode);
  m_rows = rows_for(m_kinds);
  m_list->set_count(int32_t(m_rows.size()));
  m_shown = true;
  log() << u"SelectFieldForm: open " << int64_t(contact_id.value_or(0)) << (number_mode ? u" numbers" : u"")
        << u", " << int64_t(m_kinds.size()) << u" kinds\n";
  if (Application* app = Application::instance(); app && !app->on_stack(this)) app->push(this, Push::animate);
}

void SelectFieldForm::close() {
  // Forgotten even when the form is not shown. Clearing m_shown before the pop makes a second
  // close harmless, such as the one in choose after the chooser has closed the form itself.
  m_contact_id.reset();
  m_chooser = nullptr;
  if (!m_shown) return;
  m_shown = false;
  if (Application* app = Application::instance()) app->pop(this, true);
}

void SelectFieldForm::forget_chooser(const FieldKindChooser* chooser) {
  // A chooser that goes away after another has taken its place must not clear the newer one.
  if (m_chooser == chooser) m_chooser = nullptr;
}

void SelectFieldForm::choose(FieldKind kind) {
  if (!m_shown) return;
  log() << u"SelectFieldForm: chose " << field_kind_name(kind) << u"\n";
  // Copied first, because kind_chosen may call close, which resets both members.
  FieldKindChooser* chooser = m_chooser;
  const std::optional<uint32_t> contact_id = m_contact_id;
  // The caller may open the next form at once; this one goes after it.
  if (chooser) chooser->kind_chosen(*this, contact_id, kind);
  close();
}

bool SelectFieldForm::on_key(const KeyEvent& event) {
  if (Form::on_key(event)) return true;
  // While the form is shown Backspace is taken in each of its events, but only the first press
  // closes: a repeat from a key already held down has no effect.
  if (!m_shown || event.code != KeyBackspace) return false;
  if (event.down && event.first) close();
  return true;
}

// For rows holding 0, a separator and 1, row 2 gives m_kinds[1] and row 1 gives none, as its value
// is no index of m_kinds.
std::optional<FieldKind> SelectFieldForm::kind_of_row(int32_t row) const {
  if (row < 0 || size_t(row) >= m_rows.size()) return std::nullopt;
  const int32_t value = m_rows[size_t(row)];
  if (value < 0 || size_t(value) >= m_kinds.size()) return std::nullopt;
  return m_kinds[size_t(value)];
}

void SelectFieldForm::on_item_click(ListElement&, const ListItemClick& click) {
  if (std::optional<FieldKind> kind = kind_of_row(click.index)) choose(*kind);
}

std::unique_ptr<ListItem> SelectFieldForm::create_item(ListElement&, int32_t index) {
  if (index < 0 || size_t(index) >= m_rows.size()) return nullptr;
  const int32_t value = m_rows[size_t(index)];
  // Separator marks are tested before the value is tried as an index of m_kinds.
  if (value == field_row::group_separator) return std::make_unique<SeparatorRow>(m_skin, u"GroupSeparatorElement");
  if (value == field_row::separator) return std::make_unique<SeparatorRow>(m_skin, u"SeparatorElement");
  if (std::optional<FieldKind> kind = kind_of_row(index)) return std::make_unique<KindRow>(*this, *kind);
  return nullptr;
}

// Needs m_contact_id to be set and m_list to exist; on_document_refresh checks both.
void SelectFieldForm::merge_kinds() {
  const ContactEntry* entry = m_document.find_entry(*m_contact_id);
  if (!entry) return;
  // One change can both remove and add a kind: once the contact gains BusinessTel, that kind
  // leaves the target and Business2Tel joins it.
  const std::vector<FieldKind> target = offered_kinds(&entry->contact, m_number_mode);
  std::vector<FieldKind> old_kinds = m_kinds;
  // The callback compares the rows before and after a step instead of moving a single row, since a
  // kind can bring or take a separator with it. m_rows is exchanged before the list is told, so
  // that create_item already sees the new rows. old_kinds is renewed last, so the next step starts
  // from what the list knows.
  merge_by_kind<FieldKind>(m_kinds, target, [](FieldKind k) { return k; }, [&](size_t, bool) {
    const std::vector<int32_t> rows = rows_for(m_kinds);
    const std::vector<int32_t> old_rows = std::exchange(m_rows, rows);
    patch_rows(old_rows, old_kinds, m_rows, m_kinds,
               {[this](int32_t row) { m_list->item_removed(row); },
                [this](int32_t row) { m_list->item_inserted(row); }});
    old_kinds = m_kinds;
  });
}

void SelectFieldForm::on_document_refresh(const RefreshHint& hint) {
  log() << u"SelectFieldForm::on_document_refresh()\n";
  // A form opened without a contact ignores the hints, as do hints about other contacts.
  if (!m_shown || !m_contact_id || hint.contact_id != *m_contact_id) return;
  if (hint.kind == RefreshKind::contact_change) {
    log() << u"SelectFieldForm::on_document_refresh() - 1\n";
    Stopwatch watch;
    if (m_list) {
      merge_kinds();
      // Row 0 exists even with no kind left, because rows_for never returns an empty vector.
      m_list->refresh_item(0);
    }
    log() << u"SelectFieldForm::on_document_refresh() - 2 = " << watch.seconds() << u"\n";
  } else if (hint.kind == RefreshKind::contact_remove) {
    // The contact is gone, so the form closes without calling the chooser.
    close();
  }
}

void SelectFieldForm::reload_skin(LoadedSkin&) {
  // Before the first open there is no tree to renew; open will build it from the skin then in use.
  if (m_built) build_tree();
}

}  // namespace teldora
