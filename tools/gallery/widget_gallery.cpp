/*
 * Feeds a list, a progress bar and a menu on a screen whose parts are looked up by id. The list
 * asks for rows by index and each row makes its own text, so no row data is stored. The menu asks
 * for entries by name, and the answer decides whether it shows another level, refreshes or closes.
 * Row clicks and menu commands both report to the same "chosen" text.
 */
#include "tools/gallery/widget_gallery.h"

#include "foundation/text.h"
#include "gfx/loaded_skin.h"
#include "ui/text_element.h"
#include "skin/node_exceptions.h"
#include "skin/vocabulary.h"
#include "ui/button_element.h"
#include "ui/list_element.h"
#include "ui/list_item.h"
#include "ui/menu.h"
#include "ui/progress_element.h"

namespace teldora {

namespace {

bool is_separator(int32_t index) { return index % 10 == 9; }

// Index 0 gives "Row 1", index 9 the separator "Rows 1 to 20", and index 10 "Row 11".
std::u16string row_name(int32_t index) {
  if (is_separator(index)) return u"Rows " + format_int(index - 8) + u" to " + format_int(index + 11);
  return u"Row " + format_int(index + 1);
}

// One generated row, built from "GalleryRow" or "GallerySeparator".
class GalleryRow : public ListItem {
 public:
  explicit GalleryRow(const LoadedSkin& skin) : m_skin(skin) {}

  void bind(ListElement&, const ListBindInfo& info) override {
    // The content depends only on the index, so a later bind of the same item has nothing to load
    // again.
    if (!info.created) return;
    const bool separator = is_separator(index());
    const char16_t* node = separator ? u"GallerySeparator" : u"GalleryRow";
    if (!load_from_named_node(m_skin, node)) throw NodeNotFoundInSkin(node);
    set_focusable(!separator);
    set_text(template_id::text, row_name(index()));
  }

 private:
  const LoadedSkin& m_skin;
};

MenuEntry entry(const char16_t* name, const char16_t* caption = u"") {
  MenuEntry e;
  e.name = name;
  e.caption = caption;
  return e;
}

}  // namespace

WidgetGallery::WidgetGallery(LoadedSkin& skin, Element& screen) : m_skin(skin) {
  // A missing id and an element of another type both end as null here, and the part is skipped.
  m_rows = dynamic_cast<ListElement*>(screen.find_descendant(u"rows"));
  if (m_rows) {
    m_rows->set_adapter(this);
    m_rows->set_count(kRows);
  }
  if (auto* bar = dynamic_cast<ProgressElement*>(screen.find_descendant(u"progress")))
    bar->set_fraction(0.4);
  m_chosen = dynamic_cast<TextElement*>(screen.find_descendant(u"chosen"));
  m_menu_button = dynamic_cast<ButtonElement*>(screen.find_descendant(u"menu_button"));
  // Building a Menu without its node raises an exception, so the node is looked up first; without
  // it the button gets no handler.
  if (m_menu_button && skin.find_node(u"Menu")) {
    m_menu = std::make_unique<Menu>(skin, 0, this);
    m_menu_button->set_handler(this);
  }
}

// Both elements are used here, so this object must go before the screen's tree does.
WidgetGallery::~WidgetGallery() {
  if (m_rows) m_rows->set_adapter(nullptr);
  if (m_menu_button) m_menu_button->set_handler(nullptr);
}

void WidgetGallery::on_item_click(ListElement& list, const ListItemClick& click) {
  list.set_selected(click.index);
  list.refresh_all();
  if (m_chosen) m_chosen->set_own_text(row_name(click.index));
}

std::unique_ptr<ListItem> WidgetGallery::create_item(ListElement&, int32_t index) {
  // Valid indices run from 0 to 9999; others get no item.
  if (index < 0 || index >= kRows) return nullptr;
  return std::make_unique<GalleryRow>(m_skin);
}

void WidgetGallery::on_click(Element& button, const ButtonClick&) {
  if (&button == m_menu_button && m_menu) m_menu->open(u"Main", u"Menu", MenuOpen::Push);
}

// Made anew on each call, so the mark follows m_checked. The names and their order stay the same,
// which lets the menu refresh instead of rebuild.
std::vector<MenuEntry> WidgetGallery::main_menu() const {
  MenuEntry check = entry(u"Check", u"Check mark");
  check.checked = m_checked;
  MenuEntry off = entry(u"Off", u"Disabled entry");
  off.enabled = false;
  MenuEntry close = entry(u"Close", u"Close");
  close.separator = true;
  return {entry(u"Sub", u"Sub-menu…"), check, off, close};
}

void WidgetGallery::get_menu(intptr_t, const std::u16string& name, std::u16string& caption,
                             std::vector<MenuEntry>& entries) {
  // "Back" is answered like "Main", so going back is simply opening another level.
  if (name == u"Main" || name == u"Back") {
    caption = u"Menu";
    entries = main_menu();
    return;
  }
  if (name == u"Sub") {
    caption = u"Sub-menu";
    entries = {entry(u"Back", u"Back"), entry(u"Close", u"Close")};
    return;
  }
  // Only commands get this far. "Close" leaves entries untouched, and with none to show the menu
  // closes.
  m_commands.push_back(name);
  if (name == u"Check") {
    // A toggle keeps the menu open; the same names only refresh the items.
    m_checked = !m_checked;
    caption = u"Menu";
    entries = main_menu();
  }
  if (m_chosen) m_chosen->set_own_text(u"Menu: " + name);
}

}  // namespace teldora
