// Every shipped skin against what the screens bind (docs/skin-contract.md):
// the nodes and ids exist with the element types the screens cast them to,
// and at each supported screen the layout keeps everything on the screen,
// keeps touch areas apart and every button at least 7 mm on its shorter
// side. The frames are also written as PNGs into the test's folder, and
// teldora-skin render must draw the same nodes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gfx/bitmap16.h"
#include "gfx/fill_op.h"
#include "gfx/loaded_skin.h"
#include "gfx/picture.h"
#include "gfx/rect_ops.h"
#include "gfx/render_surface.h"
#include "platform/utf.h"
#include "platform/window.h"
#include "tools/skin-render/skin_render.h"
#include "ui/button_element.h"
#include "ui/element.h"
#include "ui/edit_element.h"
#include "ui/element_types.h"
#include "ui/image_element.h"
#include "ui/label_edit_element.h"
#include "ui/list_element.h"
#include "ui/multi_node_element.h"
#include "ui/rich_text_element.h"
#include "ui/table_element.h"
#include "ui/text_element.h"

namespace teldora {
namespace {

// Each name is both the file name for skin_path and a label in traces and PNG names. The tests
// loop over this list, so a skin added here goes through all of them.
const char* const kSkins[] = {"default", "night"};

// The name is more than a label: it becomes part of the PNG names and is handed to the skin tool
// as its screen argument. It therefore has to be written as width x height @ dpi and agree with
// size.
struct Screen {
  const char* name;
  ScreenSize size;
};
// Tests that look only at the structure of a tree use the first entry; the layout tests go through
// them all, portrait and landscape.
const Screen kScreens[] = {
    {"240x320@96", {240, 320, 96}},
    {"320x240@96", {320, 240, 96}},
    {"480x800@192", {480, 800, 192}},
    {"720x1440@288", {720, 1440, 288}},
};

// The item nodes: built by lists and menus at the list's width and their
// own height.
const char* const kItemNodes[] = {
    "ContactsListElement", "MenuElement",         "MenuElementDisabled",
    "MenuElementRed",      "MenuElementRedDisabled", "MenuElement4Buttons",
    "MenuElement4ButtonsDisabled", "RecentsListElement",
    "ContactHead",         "ContactFieldElement", "ContactFieldButtons",
    "GroupSeparatorElement", "SeparatorElement",  "SelectFieldFormElement",
};
// The screens besides the main form and the menu, laid out at the whole
// screen.
const char* const kScreenNodes[] = {"ContactForm", "EditContactHeaderForm", "EditFieldForm",
                                    "SelectFieldForm"};
// Looked for by name only: the disabled variant of the four buttons offers
// no buttons, and the styles are read for their font and colour.

std::string skin_path(const char* skin) {
  return std::string(TELDORA_BIN_DIR) + "/skins/bin/" + skin + ".skin";
}

// Registers the element types once before the first test and removes them after the last, so that
// build() can make the skin's elements in any test, also when one is run alone.
class ElementTypes : public testing::Environment {
 public:
  void SetUp() override { register_element_types(); }
  void TearDown() override { unregister_element_types(); }
};
// Environments have to be added before the tests start, which the initialiser of a namespace
// constant ensures. GoogleTest takes ownership and deletes the object, so nothing here may delete
// it.
const auto* const kTypes = testing::AddGlobalTestEnvironment(new ElementTypes);

// A new kind needs a case in both kind_name and is_kind. Neither switch has a default, so
// compilers that warn about unhandled enum values point out a forgotten one.
enum class Kind { node, button, multinode, list, vtable, text, richtext, image, label_edit };

const char* kind_name(Kind kind) {
  switch (kind) {
    case Kind::node: return "node";
    case Kind::button: return "button";
    case Kind::multinode: return "multinode";
    case Kind::list: return "vlist";
    case Kind::vtable: return "vtable";
    case Kind::text: return "text";
    case Kind::richtext: return "richtext";
    case Kind::image: return "image";
    case Kind::label_edit: return "label_edit";
  }
  return "?";
}

// The casts test for the class or anything derived from it, the same condition under which a
// screen's own cast succeeds. Kind::node asks only that the element exists.
bool is_kind(const Element* e, Kind kind) {
  switch (kind) {
    case Kind::node: return true;
    case Kind::button: return dynamic_cast<const ButtonElement*>(e);
    case Kind::multinode: return dynamic_cast<const MultiNodeElement*>(e);
    case Kind::list: return dynamic_cast<const ListElement*>(e);
    // A TableElement can run along either axis, so the class alone does not prove a vertical
    // table; the axis has to match too.
    case Kind::vtable: {
      auto* table = dynamic_cast<const TableElement*>(e);
      return table && table->axis() == Axis::Y;
    }
    case Kind::text: return dynamic_cast<const TextElement*>(e);
    case Kind::richtext: return dynamic_cast<const RichTextElement*>(e);
    case Kind::image: return dynamic_cast<const ImageElement*>(e);
    case Kind::label_edit: return dynamic_cast<const LabelEditElement*>(e);
  }
  return false;
}

// One bound element: looked for inside `within` (an id of the same tree, or
// the root when empty), with its type and, for multi-nodes, the least
// number of frames.
struct Bound {
  const char* node;
  // Needed because ids repeat within a tree: in Main, "#text" is found under both recent_count and
  // hint, and each row has to name the one it means.
  const char* within;
  const char* id;
  Kind kind;
  // 0 leaves the number of frames unchecked.
  size_t frames = 0;
};

// A row reaches one level of nesting, so a deeper path is spread over several: recent_count inside
// button_recents, then "#text" inside recent_count. When a screen binds another id or casts one to
// another type, its row belongs here.
const Bound kContract[] = {
    {"Main", "", "button_contacts", Kind::multinode, 2},
    {"Main", "", "button_favorits", Kind::multinode, 2},
    {"Main", "", "button_recents", Kind::multinode, 3},
    {"Main", "button_recents", "recent_count", Kind::node},
    {"Main", "recent_count", "#text", Kind::text},
    {"Main", "", "button_menu", Kind::multinode, 2},
    {"Main", "", "open_keyboard", Kind::button},
    {"Main", "", "ContactSelectorContainer", Kind::node},
    {"Main", "ContactSelectorContainer", "ContactsList", Kind::list},
    {"Main", "ContactSelectorContainer", "ContactsListRuler", Kind::node},
    {"Main", "ContactsListRuler", "ruler_button", Kind::button},
    {"Main", "ContactsListRuler", "ruler_table", Kind::vtable},
    {"Main", "ContactsListRuler", "hint", Kind::node},
    {"Main", "hint", "#text", Kind::text},
    {"Main", "", "FavoritesContainer", Kind::node},
    {"Main", "FavoritesContainer", "FavoritesList", Kind::list},
    {"Main", "", "RecentsContainer", Kind::node},
    {"Main", "RecentsContainer", "RecentsList", Kind::list},
    {"Main", "", "KeyboardContainer", Kind::node},
    {"Main", "KeyboardContainer", "button0", Kind::button},
    {"Main", "KeyboardContainer", "button1", Kind::button},
    {"Main", "KeyboardContainer", "button2", Kind::button},
    {"Main", "KeyboardContainer", "button3", Kind::button},
    {"Main", "KeyboardContainer", "button4", Kind::button},
    {"Main", "KeyboardContainer", "button5", Kind::button},
    {"Main", "KeyboardContainer", "button6", Kind::button},
    {"Main", "KeyboardContainer", "button7", Kind::button},
    {"Main", "KeyboardContainer", "button8", Kind::button},
    {"Main", "KeyboardContainer", "button9", Kind::button},
    {"Main", "KeyboardContainer", "button_backspace", Kind::button},
    {"Main", "KeyboardContainer", "button_hash", Kind::button},
    {"Main", "KeyboardContainer", "button_call", Kind::button},
    {"Main", "KeyboardContainer", "text_button_call", Kind::text},
    {"Main", "KeyboardContainer", "button_close", Kind::button},
    {"ContactSelectorForm", "", "cancel", Kind::button},
    {"ContactSelectorForm", "", "open_keyboard", Kind::button},
    {"ContactSelectorForm", "", "ContactSelectorContainer", Kind::node},
    {"ContactSelectorForm", "ContactSelectorContainer", "ContactsList", Kind::list},
    {"ContactSelectorForm", "ContactSelectorContainer", "ContactsListRuler", Kind::node},
    {"ContactSelectorForm", "ContactsListRuler", "ruler_button", Kind::button},
    {"ContactSelectorForm", "ContactsListRuler", "ruler_table", Kind::vtable},
    {"ContactSelectorForm", "ContactsListRuler", "hint", Kind::node},
    {"ContactSelectorForm", "hint", "#text", Kind::text},
    {"ContactSelectorForm", "", "KeyboardContainer", Kind::node},
    {"ContactSelectorForm", "KeyboardContainer", "button0", Kind::button},
    {"ContactSelectorForm", "KeyboardContainer", "button5", Kind::button},
    {"ContactSelectorForm", "KeyboardContainer", "button9", Kind::button},
    {"ContactSelectorForm", "KeyboardContainer", "button_backspace", Kind::button},
    {"ContactSelectorForm", "KeyboardContainer", "button_hash", Kind::button},
    {"ContactSelectorForm", "KeyboardContainer", "button_call", Kind::button},
    {"ContactSelectorForm", "KeyboardContainer", "text_button_call", Kind::text},
    {"ContactSelectorForm", "KeyboardContainer", "button_close", Kind::button},
    {"RecentsListElement", "", "firstlast", Kind::text},
    {"RecentsListElement", "", "count", Kind::text},
    {"RecentsListElement", "", "datetime", Kind::text},
    {"RecentsListElement", "", "duration", Kind::text},
    {"RecentsListElement", "", "phone", Kind::text},
    {"RecentsListElement", "", "direction", Kind::multinode, 3},
    {"ContactsListElement", "", "big", Kind::richtext},
    {"ContactsListElement", "", "small", Kind::richtext},
    {"Menu", "", "panel", Kind::node},
    {"Menu", "panel", "vlist", Kind::list},
    {"MenuElement", "", "#text", Kind::text},
    {"MenuElementDisabled", "", "#text", Kind::text},
    {"MenuElementRed", "", "#text", Kind::text},
    {"MenuElementRedDisabled", "", "#text", Kind::text},
    {"MenuElement4Buttons", "", "About", Kind::button},
    {"MenuElement4Buttons", "", "Help", Kind::button},
    {"MenuElement4Buttons", "", "Minimize", Kind::button},
    {"MenuElement4Buttons", "", "Exit", Kind::button},
    {"ContactForm", "", "cancel", Kind::button},
    {"ContactForm", "", "standart", Kind::button},
    {"ContactForm", "", "padding", Kind::node},
    {"ContactForm", "", "edit_mode", Kind::multinode, 2},
    {"ContactForm", "", "List", Kind::list},
    {"ContactHead", "", "firstname", Kind::text},
    {"ContactHead", "", "lastname", Kind::text},
    {"ContactHead", "", "company", Kind::text},
    {"ContactHead", "", "favorite", Kind::multinode, 2},
    {"ContactHead", "", "button_choose_photo", Kind::button},
    {"ContactHead", "", "edit_header", Kind::button},
    {"ContactHead", "", "photo", Kind::image},
    {"ContactFieldElement", "", "big", Kind::text},
    {"ContactFieldElement", "", "small", Kind::text},
    {"ContactFieldElement", "", "icons", Kind::multinode, 8},
    {"ContactFieldElement", "", "sms", Kind::button},
    {"ContactFieldElement", "", "remove", Kind::button},
    {"ContactFieldElement", "", "action", Kind::button},
    {"ContactFieldElement", "", "confirm_remove", Kind::button},
    {"ContactFieldButtons", "", "new_field", Kind::button},
    {"ContactFieldButtons", "", "delete_contact", Kind::button},
    {"EditContactHeaderForm", "", "cancel", Kind::button},
    {"EditContactHeaderForm", "", "label_edit_firstname", Kind::label_edit},
    {"EditContactHeaderForm", "", "label_edit_lastname", Kind::label_edit},
    {"EditContactHeaderForm", "", "label_edit_company", Kind::label_edit},
    {"EditContactHeaderForm", "label_edit_firstname", "#edit", Kind::text},
    {"EditContactHeaderForm", "label_edit_firstname", "#text", Kind::text},
    {"EditContactHeaderForm", "label_edit_firstname", "clear", Kind::button},
    {"EditFieldForm", "", "cancel", Kind::button},
    {"EditFieldForm", "", "label_edit", Kind::label_edit},
    {"EditFieldForm", "label_edit", "#edit", Kind::text},
    {"EditFieldForm", "label_edit", "#text", Kind::text},
    {"EditFieldForm", "label_edit", "clear", Kind::button},
    {"SelectFieldForm", "", "cancel", Kind::button},
    {"SelectFieldForm", "", "List", Kind::list},
    {"SelectFieldFormElement", "", "big", Kind::text},
    {"SelectFieldFormElement", "", "icons", Kind::multinode, 8},
    {"SelectFieldFormElement", "", "action", Kind::button},
};

// Builds a node of a skin as its screen or list would: the root laid out at
// the screen's width and either the screen's height or, for an item, its
// own natural height.
struct Built {
  // The skin stands before root so that it is destroyed after it: members go in reverse order, and
  // the elements were loaded from this skin.
  LoadedSkin skin;
  std::unique_ptr<Element> root;
  // Tells the two failures of build() apart: false means the skin file did not load, true with an
  // empty root means the node could not be loaded from it.
  bool loaded = false;
};

// The result lives on the heap, so the skin keeps its address after the elements have been loaded
// from it. Callers must check root before use, since it is empty after either failure.
std::unique_ptr<Built> build(const char* skin, const char* node, const ScreenSize& screen,
                             bool item) {
  auto out = std::make_unique<Built>();
  // The dpi goes into loading the skin, not just into the layout, so every screen needs a skin
  // loaded afresh.
  out->loaded = out->skin.load_skin(from_utf8(skin_path(skin)), screen.dpi);
  if (!out->loaded) return out;
  auto root = std::make_unique<Element>();
  if (!root->load_from_named_node(out->skin, from_utf8(node))) return out;
  // The width is set before the natural height is asked for, because an item's height may depend
  // on the room its texts have across. In the other order the item would be measured at a width it
  // does not get.
  root->set_horizontal(0, screen.width);
  root->set_vertical(0, item ? root->natural_y().natural : screen.height);
  // Handed over only after the layout, so a root that is present is also laid out.
  out->root = std::move(root);
  return out;
}

void write_frame(const Built& built, const std::string& path, const char* node) {
  RenderSurface frame;
  // An element of no width or height still gets a surface of at least 1 x 1, so the frame can be
  // made and written.
  frame.recreate({std::max(built.root->w(), 1), std::max(built.root->h(), 1)});
  // Falls back to magenta when the node has no outside_color, so parts the node leaves unpainted
  // stand out in the PNG. The fill comes before the drawing, or it would cover the node.
  const Rgba outside = built.skin.get_color(built.skin.find_node(from_utf8(node)),
                                            u"outside_color", Rgba{255, 0, 255, 255});
  apply_rect(frame, {0, 0}, frame.size(), FillOp(outside));
  built.root->draw_element(frame, {0, 0});
  const Bitmap16* b = frame.target();
  // In a helper a failed ASSERT returns from the helper only: the test is marked as failed, but
  // the caller goes on with its next node.
  ASSERT_TRUE(b && write_png_565(path, b->pixels(), b->pitch(), b->width(), b->height()));
}

// Proves that what the screens look up exists and has the right class. A missing node or id ends
// the whole test, so rows after it go unreported until it is mended; a wrong type or too few
// frames is noted and the loop goes on.
TEST(SkinContract, EveryBoundNodeAndIdHasItsType) {
  for (const char* skin : kSkins) {
    for (const Bound& bound : kContract) {
      SCOPED_TRACE(std::string(skin) + " " + bound.node + " " + bound.within + "/" + bound.id);
      // Item nodes are built at full screen height here as well, since only the tree and the types
      // matter and not the sizes.
      auto built = build(skin, bound.node, kScreens[0].size, false);
      ASSERT_TRUE(built->loaded);
      ASSERT_TRUE(built->root) << "no top-level node";
      // The outer id is resolved first and the bound id only inside it, so an element of the same
      // id elsewhere in the tree cannot satisfy the row.
      Element* within = *bound.within ? built->root->find_descendant(from_utf8(bound.within))
                                      : built->root.get();
      ASSERT_TRUE(within);
      Element* e = within->find_descendant(from_utf8(bound.id));
      ASSERT_TRUE(e) << "missing";
      EXPECT_TRUE(is_kind(e, bound.kind)) << "not a " << kind_name(bound.kind);
      if (bound.frames) {
        // Frames are the direct children of a multi-node. More than the contract asks for is
        // accepted, because the screens need only the frames they select.
        EXPECT_GE(e->child_count(), bound.frames);
      }
    }
  }
}

TEST(SkinContract, StyleAndTemplateNodesCarryWhatTheListReads) {
  for (const char* skin : kSkins) {
    SCOPED_TRACE(skin);
    LoadedSkin loaded;
    ASSERT_TRUE(loaded.load_skin(from_utf8(skin_path(skin)), 96));
    ASSERT_TRUE(loaded.find_node(u"MenuElement4ButtonsDisabled"));
    for (const char16_t* name :
         {u"ContactsListElementSecondText", u"ContactsListElementFilteredText",
          u"AlphabetRulerText"}) {
      SCOPED_TRACE(to_utf8(name));
      const SkinNode node = loaded.find_node(name);
      ASSERT_TRUE(node);
      // A fully transparent default serves as the mark for a missing property: if alpha is still 0
      // after the call, the style gave no visible colour.
      const Rgba none{0, 0, 0, 0};
      const Rgba color = loaded.get_color(node, u"color", none);
      EXPECT_NE(color.a, 0) << "no color";
      // get_font hands back the fallback itself when the node has no font, so comparing addresses
      // tells a real font from a missing one without looking at its contents.
      FontRef empty;
      EXPECT_NE(&loaded.get_font(node, u"font", empty), &empty) << "no font";
    }
    EXPECT_EQ(loaded.get_string(loaded.find_node(u"AlphabetRulerText"), u"type", u""), u"text");
    // A misspelt picture path loads as the 1 x 1 placeholder.
    for (const PictureRef& picture : loaded.pictures())
      EXPECT_NE(picture.picture, placeholder_picture());
  }
}

// The right and bottom edges are exclusive, so neighbours that only touch do not overlap: spans 0
// to 10 and 10 to 20 fail the test 10 < 10. Without this, every pair of adjoining buttons would be
// reported.
struct Box {
  int32_t x0, y0, x1, y1;
  bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};
// Boxes from different parents are compared with each other and with the screen, so this relies on
// x() and y() counting from one common origin.
Box box_of(const Element& e) { return {e.x(), e.y(), e.x() + e.w(), e.y() + e.h()}; }

bool takes_pen(const Element& e) {
  return dynamic_cast<const ButtonElement*>(&e) || dynamic_cast<const MultiNodeElement*>(&e) ||
         dynamic_cast<const ListElement*>(&e);
}

// The rectangles of a subtree that take the pen (a button's or a
// multi-node's own parts do not count separately).
void pen_boxes(const Element& e, std::vector<Box>& out) {
  // An element without area is left out together with everything below it, so a collapsed
  // container adds no touch areas.
  if (e.w() <= 0 || e.h() <= 0) return;
  if (takes_pen(e)) {
    out.push_back(box_of(e));
    // The search stops at the first element that takes the pen; otherwise a multi-node's frames,
    // which share one rectangle, would be reported as overlapping.
    return;
  }
  for (const auto& child : e.children()) pen_boxes(*child, out);
}

// Siblings that lie over each other on purpose: the pages are shown one at
// a time; the ruler, the keypad button and the keypad panel lie over the
// list, and the open panel hides the ruler and the button.
bool designed_overlay(const std::u16string& a, const std::u16string& b) {
  // The ids are those of the two siblings being compared, not of the buttons inside them. A listed
  // pair is therefore exempt with its whole contents, so add one only where every overlap between
  // the two is wanted.
  static const std::set<std::pair<std::u16string, std::u16string>> pairs = {
      {u"ContactSelectorContainer", u"FavoritesContainer"},
      {u"ContactSelectorContainer", u"RecentsContainer"},
      {u"FavoritesContainer", u"RecentsContainer"},
      {u"ContactsList", u"ContactsListRuler"},
      {u"ContactsList", u"open_keyboard"},
      {u"ContactsList", u"KeyboardContainer"},
      {u"ContactsListRuler", u"KeyboardContainer"},
      {u"open_keyboard", u"KeyboardContainer"},
      // The card: one of each pair shows in view mode, the other in edit
      // mode; the confirmation takes the remove button's place.
      {u"favorite", u"edit_header"},
      {u"sms", u"remove"},
      {u"sms", u"confirm_remove"},
      {u"remove", u"confirm_remove"},
  };
  // Both orders are looked up, so each pair is written once and does not depend on the order of
  // the children in the skin.
  return pairs.count({a, b}) || pairs.count({b, a});
}

std::string name_of(const Element& e) {
  return e.id().empty() ? std::string("(no id)") : to_utf8(e.id());
}

// Walks the tree from the root, checking each element's place, each button's size and the touch
// areas of its children against each other. The traces nest with the recursion, so a failure
// prints the path of ids down to the element.
void check_layout(const Element& e, const Box& screen, int32_t dpi) {
  SCOPED_TRACE(name_of(e));
  // Elements without area count as hidden and may lie anywhere. The size check for buttons below
  // has no such exception, so a button squeezed to nothing still fails.
  if (e.w() > 0 && e.h() > 0) {
    const Box b = box_of(e);
    EXPECT_TRUE(b.x0 >= screen.x0 && b.y0 >= screen.y0 && b.x1 <= screen.x1 && b.y1 <= screen.y1)
        << "outside the screen: " << b.x0 << "," << b.y0 << " - " << b.x1 << "," << b.y1;
  }
  if (dynamic_cast<const ButtonElement*>(&e)) {
    // There are 25.4 mm to the inch. At 96 dpi a side of 26 pixels is 6.88 mm and fails, while 27
    // pixels is 7.14 mm and passes; at 192 dpi the least is 53 pixels and at 288 dpi it is 80.
    const double mm = std::min(e.w(), e.h()) * 25.4 / dpi;
    EXPECT_GE(mm, 7.0) << "button of " << e.w() << " x " << e.h();
  }
  // A multi-node's frames share its rectangle, one shown at a time, and a
  // button's parts lie under its caption.
  const bool layered = dynamic_cast<const MultiNodeElement*>(&e) ||
                       dynamic_cast<const ButtonElement*>(&e);
  // Only the comparison of siblings is skipped for layered elements. The recursion at the end
  // still enters them, so the buttons of every frame are checked for place and size.
  if (!layered) {
    const auto& kids = e.children();
    for (size_t i = 0; i < kids.size(); ++i) {
      std::vector<Box> a;
      pen_boxes(*kids[i], a);
      // Starting after i takes each pair once. Two touch areas in different branches meet at their
      // nearest common parent, so comparing siblings at every level also finds overlaps between
      // distant parts. A child without touch areas has nothing to compare and skips the loop.
      for (size_t j = i + 1; j < kids.size() && !a.empty(); ++j) {
        if (designed_overlay(kids[i]->id(), kids[j]->id())) continue;
        std::vector<Box> b;
        pen_boxes(*kids[j], b);
        for (const Box& p : a)
          for (const Box& q : b)
            EXPECT_FALSE(p.overlaps(q))
                << name_of(*kids[i]) << " overlaps " << name_of(*kids[j]);
      }
    }
  }
  for (const auto& child : e.children()) check_layout(*child, screen, dpi);
}

TEST(SkinContract, LayoutFitsEveryScreen) {
  const std::filesystem::path out = std::filesystem::current_path() / "renders";
  std::filesystem::create_directories(out);
  for (const char* skin : kSkins) {
    for (const Screen& screen : kScreens) {
      // The flag says whether the node is an item, which build() then gives its natural height
      // instead of the screen's.
      std::vector<std::pair<const char*, bool>> nodes = {
          {"Main", false}, {"Menu", false}, {"ContactSelectorForm", false}};
      for (const char* screen_node : kScreenNodes) nodes.push_back({screen_node, false});
      for (const char* item : kItemNodes) nodes.push_back({item, true});
      for (const auto& [node, item] : nodes) {
        SCOPED_TRACE(std::string(skin) + " " + node + " " + screen.name);
        auto built = build(skin, node, screen.size, item);
        ASSERT_TRUE(built->root);
        // An item is held to its own height instead of the screen's: it lies in a list, and its
        // parts must not reach into the next row.
        const Box whole{0, 0, screen.size.width, item ? built->root->h() : screen.size.height};
        if (item) {
          // Asked separately because check_layout passes over elements without area, so a flat row
          // would otherwise slip through.
          EXPECT_GT(whole.y1, 0) << "an item of no height";
        }
        check_layout(*built->root, whole, screen.size.dpi);
        write_frame(*built, (out / (std::string(skin) + "-" + node + "-" + screen.name + ".png")),
                    node);
      }
    }
  }
}

// The tab bar and the keypad keep their rows at every size: nothing is
// squeezed to nothing in landscape.
TEST(SkinContract, KeypadKeysAndTabsKeepTheirRoomInLandscape) {
  for (const char* skin : kSkins) {
    for (const Screen& screen : kScreens) {
      SCOPED_TRACE(std::string(skin) + " " + screen.name);
      auto built = build(skin, "Main", screen.size, false);
      ASSERT_TRUE(built->root);
      const Element* pad = built->root->find_descendant(u"KeyboardContainer");
      // Any key of the middle size would do: tripled, its width must come within 3 pixels of the
      // panel's, which leaves room for rounding. A panel of 320 pixels has keys of 106 or 107,
      // giving 318 or 321.
      const Element* digit = built->root->find_descendant(u"button5");
      const Element* list = built->root->find_descendant(u"ContactsList");
      ASSERT_TRUE(pad && digit && list);
      // Three keys side by side fill the panel's width.
      EXPECT_NEAR(digit->w() * 3, pad->w(), 3);
      // The panel lies at the bottom of the list's page.
      EXPECT_EQ(pad->y() + pad->h(), list->y() + list->h());
      for (const char16_t* tab : {u"button_contacts", u"button_favorits", u"button_recents"}) {
        const Element* e = built->root->find_descendant(tab);
        ASSERT_TRUE(e);
        // A tab squeezed in width would end up taller than it is wide, so the comparison needs no
        // fixed pixel size and holds at every dpi.
        EXPECT_GE(e->w(), e->h()) << to_utf8(tab);
      }
    }
  }
}

// The texts that label the main form (the tab captions, the badge's count)
// are shown whole in every shipped language at every screen: a caption
// shortened to "Favour..." tells nothing. The longest count the badge
// shows in two digits.
TEST(SkinContract, TabCaptionsFitInEveryLanguage) {
  for (const char* language : {"english", "german", "russian"}) {
    for (const char* skin : kSkins) {
      for (const Screen& screen : kScreens) {
        SCOPED_TRACE(std::string(language) + " " + skin + " " + screen.name);
        // build() is not used here because a language has to be loaded between the skin and the
        // tree. The root is a local declared after built, so it goes before the skin it was loaded
        // from.
        auto built = std::make_unique<Built>();
        ASSERT_TRUE(built->skin.load_skin(from_utf8(skin_path(skin)), screen.size.dpi));
        // The language comes before the tree, so the elements are loaded with the texts of this
        // language in place.
        ASSERT_TRUE(built->skin.language().load(
            from_utf8(std::string(TELDORA_BIN_DIR) + "/" + language + ".lng")));
        Element root;
        ASSERT_TRUE(root.load_from_named_node(built->skin, u"Main"));
        // The count is set before the layout, so the badge is measured with two digits. A missing
        // badge is passed over here, as the contract table already demands it.
        if (Element* badge = root.find_descendant(u"recent_count")) badge->set_text(u"#text", u"28");
        for (const char16_t* tab : {u"button_contacts", u"button_favorits", u"button_recents"}) {
          auto* multinode = dynamic_cast<MultiNodeElement*>(root.find_descendant(tab));
          ASSERT_TRUE(multinode);
          // Every frame in turn, as the tab shows it.
          for (size_t frame = 0; frame < multinode->frame_count(); ++frame) {
            // Selecting comes first and the layout is repeated for each frame, so the widths read
            // below belong to the frame being shown and not to the one before.
            multinode->select(int32_t(frame), false);
            root.set_horizontal(0, screen.size.width);
            root.set_vertical(0, screen.size.height);
            std::vector<TextElement*> texts;
            ButtonElement* shown = multinode->frame_button(frame);
            ASSERT_TRUE(shown);
            // Collects the texts at any depth below the frame's button, the badge's count among
            // them, with a list of elements still to visit. The order of the visit does not
            // matter.
            std::vector<Element*> todo{shown};
            while (!todo.empty()) {
              Element* e = todo.back();
              todo.pop_back();
              if (auto* text = dynamic_cast<TextElement*>(e)) texts.push_back(text);
              for (const auto& child : e->children()) todo.push_back(child.get());
            }
            for (TextElement* text : texts) {
              // Texts left empty in the skin have nothing to cut off. For the others the full
              // width of the text may equal the width the layout gave it, but not exceed it.
              if (text->text().empty()) continue;
              EXPECT_LE(text->measured().x, text->w())
                  << to_utf8(tab) << " frame " << frame << ": " << to_utf8(text->text());
            }
          }
        }
      }
    }
  }
}

// A button inside a row would take the tap that calls the number back.
TEST(SkinContract, RecentsRowsLeaveTheTapToTheList) {
  for (const char* skin : kSkins) {
    SCOPED_TRACE(skin);
    // Built as an item, the way the list makes its rows; one screen is enough, because the test
    // asks what the tree contains and not where it lies.
    auto built = build(skin, "RecentsListElement", kScreens[0].size, true);
    ASSERT_TRUE(built->root);
    // The walk begins with the root itself, so a row that is a button as a whole fails too, as
    // does a button anywhere below it. Each one found is reported by name.
    std::vector<const Element*> todo{built->root.get()};
    while (!todo.empty()) {
      const Element* e = todo.back();
      todo.pop_back();
      EXPECT_FALSE(dynamic_cast<const ButtonElement*>(e)) << name_of(*e);
      for (const auto& child : e->children()) todo.push_back(child.get());
    }
  }
}

// Runs the real program in a process of its own, so it also covers the command line and the
// program's own setup, which the tests above do not touch.
TEST(SkinContract, TheSkinToolRendersEveryNode) {
  const std::string out = (std::filesystem::current_path() / "tool.png").string();
  for (const char* skin : kSkins) {
    for (const Screen& screen : kScreens) {
      for (const char* node : {"Main", "Menu", "ContactsListElement", "MenuElement4Buttons", "RecentsListElement",
                               "ContactSelectorForm"}) {
        SCOPED_TRACE(std::string(skin) + " " + node + " " + screen.name);
        const std::string command = std::string(TELDORA_SKIN_TOOL) + " render " + skin_path(skin) +
                                    " " + node + " " + screen.name + " " + out;
        // Exit status 0 is what the tool's success is judged by; the size check then makes sure
        // that a picture was really written.
        EXPECT_EQ(std::system(command.c_str()), 0);
        EXPECT_GT(std::filesystem::file_size(out), 0u);
        // All runs write to the same path, so the file is removed each time. A picture left from
        // the run before would otherwise pass for the output of a run that wrote none.
        std::filesystem::remove(out);
      }
    }
  }
}

}  // namespace
}  // namespace teldora
