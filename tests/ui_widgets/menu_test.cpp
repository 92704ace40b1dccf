// Pop-up menus over a stand-in application.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/keys.h"
#include "gfx/render_surface.h"
#include "ui/text_element.h"
#include "skin/node_exceptions.h"
#include "ui/list_element.h"
#include "ui/menu.h"
#include "ui/menu_item.h"
#include "ui/menu_provider.h"
#include "ui/visibility_transition.h"
#include "widget_support.h"

namespace teldora {
namespace {

// Answers the menu from a map and logs what it was asked. A name missing from menus leaves entries
// as they came, which the menu takes as a command. Each call adds one element to contexts, asked
// and presets, so one index in all three means one request.
class FakeProvider : public MenuProvider {
 public:
  void get_menu(intptr_t context, const std::u16string& name, std::u16string& caption,
                std::vector<MenuEntry>& entries) override {
    contexts.push_back(context);
    asked.push_back(name);
    // Logged before the caption can change below, so presets holds what the menu proposed, not
    // what the provider answered.
    presets.push_back(caption);
    auto it = menus.find(name);
    if (it == menus.end()) return;  // a command: run, close
    entries = it->second;
    // Only this name gets a new caption, so a test can tell the two apart: the proposed "More…"
    // comes back as "Sub menu".
    if (name == u"Sub") caption = u"Sub menu";
  }
  std::map<std::u16string, std::vector<MenuEntry>> menus;
  std::vector<intptr_t> contexts;
  std::vector<std::u16string> asked;
  std::vector<std::u16string> presets;
};

MenuEntry entry(const char16_t* name) {
  MenuEntry e;
  e.name = name;
  return e;
}

// The tests address entries of "Main" by index: 0 Sub, 1 Run, 2 Check, 3 Off, 4 Magic4Buttons.
// Reordering them in SetUp breaks the taps and key counts below.
class MenuTest : public testing::Test {
 protected:
  void SetUp() override {
    test::register_test_types();
    MenuEntry checked = entry(u"Check");
    checked.checked = true;
    checked.separator = true;
    MenuEntry disabled = entry(u"Off");
    disabled.enabled = false;
    MenuEntry magic = entry(u"Magic4Buttons");
    magic.item_node = u"Magic";
    MenuEntry sub = entry(u"Sub");
    sub.caption = u"More…";
    provider.menus[u"Main"] = {sub, entry(u"Run"), checked, disabled, magic};
    provider.menus[u"Sub"] = {entry(u"A"), entry(u"B")};
  }

  // Runs frames until the panel's entrance has ended and the list is drawn.
  void settle() {
    // Three ticks of 0.1 advance the entrance by 0.3 in all. Drawing matters as much as ticking,
    // because the list builds its items when drawn and item() finds only built ones.
    for (int i = 0; i < 3; ++i) {
      menu.root().tick(0.1);
      menu.root().draw_element(surface, {0, 0});
    }
  }
  // A tap at the middle of list item index.
  void tap_item(int32_t index, int32_t x = 100) {
    auto place = menu.list().item_position(index);
    // A fatal assertion in a helper leaves only the helper; the calling test goes on.
    ASSERT_TRUE(place.has_value());
    const int32_t y = place->y + 10;
    menu.root().on_pen({x, y, 0, 0, true, false});
    menu.root().on_pen({x, y, 5, 0, false, false});
  }
  // Null for an index whose item is not built, so call settle() first. part_shown() follows both
  // pointers directly and needs a built item and an id that exists in it.
  MenuItem* item(int32_t index) { return static_cast<MenuItem*>(menu.list().loaded_item(index)); }
  bool part_shown(int32_t index, const char16_t* id) {
    return item(index)->find_descendant(id)->visible();
  }

  test::FakeServices services;
  FakeProvider provider;
  // The provider is declared above the menu that points to it, so it is built first and destroyed
  // last. The context 42 is what the provider should get back.
  Menu menu{test::widget_skin(), 42, &provider};
  RenderSurface surface{Point{240, 320}};
};

TEST_F(MenuTest, OpensAsOverlayWithItemsFromTheProvider) {
  EXPECT_FALSE(services.on_stack(&menu.root()));
  menu.open(u"Main", u"", MenuOpen::Push);
  ASSERT_EQ(services.pushes.size(), 1u);
  EXPECT_TRUE(services.pushes[0].overlay);
  EXPECT_TRUE(services.pushes[0].animate);
  EXPECT_EQ(provider.contexts, std::vector<intptr_t>{42});
  EXPECT_EQ(provider.presets, std::vector<std::u16string>{u"Main"});  // the name translated
  ASSERT_NE(menu.caption_text(), nullptr);
  // For "Main" the provider leaves the caption alone, so the proposed text stays.
  EXPECT_EQ(menu.caption_text()->text(), u"Main");
  ASSERT_NE(menu.panel().transition(), nullptr);
  EXPECT_TRUE(menu.panel().transition()->running());  // the panel zooms in
  settle();
  EXPECT_EQ(menu.list().item_count(), 5);
  // The checks below follow item pointers, so the test stops here if the last of the five was not
  // built.
  ASSERT_NE(item(4), nullptr);

  auto text_of = [&](int32_t i) {
    return static_cast<TextElement*>(item(i)->find_descendant(u"#text"))->text();
  };
  EXPECT_EQ(text_of(0), u"More…");
  EXPECT_EQ(text_of(1), u"Run");
  EXPECT_TRUE(part_shown(2, u"checked"));
  EXPECT_TRUE(part_shown(2, u"separator"));
  EXPECT_FALSE(part_shown(1, u"checked"));
  EXPECT_FALSE(part_shown(1, u"separator"));
  EXPECT_NE(item(3)->find_descendant(u"greyed"), nullptr);  // MenuElementDisabled
  EXPECT_EQ(text_of(4), u"");  // Magic4Buttons shows no caption
  // Its item_node is "Magic", a node with an exit part; "Run" uses the default node, which has
  // none.
  EXPECT_NE(item(4)->exit(), nullptr);
  EXPECT_EQ(item(1)->exit(), nullptr);
}

TEST_F(MenuTest, SubMenuRebuildsAndReentersThePanel) {
  menu.open(u"Main", u"", MenuOpen::Push);
  settle();
  // Opening has already laid the screen out, so only the difference counts: the sub-menu must add
  // exactly one.
  const int lay_outs = services.lay_outs;
  tap_item(0);
  EXPECT_EQ(provider.asked.back(), u"Sub");
  EXPECT_EQ(provider.presets.back(), u"More…");
  EXPECT_EQ(menu.caption_text()->text(), u"Sub menu");  // changed by the provider
  EXPECT_EQ(menu.list().item_count(), 2);
  // Still the first push: the sub-menu reuses the open panel instead of stacking another screen.
  EXPECT_EQ(services.pushes.size(), 1u);
  EXPECT_EQ(services.lay_outs, lay_outs + 1);
  EXPECT_TRUE(menu.panel().visible());
  EXPECT_TRUE(menu.panel().transition()->running());
  settle();
  ASSERT_NE(item(1), nullptr);
  EXPECT_EQ(item(2), nullptr);

  // A command closes the menu.
  tap_item(1);
  EXPECT_EQ(provider.asked.back(), u"B");
  EXPECT_FALSE(services.on_stack(&menu.root()));
  EXPECT_EQ(services.pops, 1);
  EXPECT_EQ(menu.list().item_count(), 0);
}

TEST_F(MenuTest, SameNamesOnlyRefresh) {
  menu.open(u"Main", u"", MenuOpen::Push);
  settle();
  // Comparing this pointer later tells a refresh, which keeps the item object, from a rebuild.
  MenuItem* run = item(1);
  provider.menus[u"Main"][1].checked = true;
  menu.open(u"Main", u"", MenuOpen::InPlace);
  EXPECT_EQ(item(1), run);  // not rebuilt
  EXPECT_FALSE(menu.panel().transition()->running());
  EXPECT_TRUE(part_shown(1, u"checked"));  // shown at once

  // Another name at one place: rebuilt.
  provider.menus[u"Main"][1].name = u"Walk";
  menu.open(u"Main", u"", MenuOpen::InPlace);
  EXPECT_TRUE(menu.panel().transition()->running());
}

TEST_F(MenuTest, DisabledEntryIgnoresTapsAndEnter) {
  menu.open(u"Main", u"", MenuOpen::Push);
  settle();
  const size_t asked = provider.asked.size();
  tap_item(3);
  EXPECT_EQ(provider.asked.size(), asked);
  // Four presses end on index 3, the disabled entry: it can take the highlight even though it
  // cannot run.
  for (int i = 0; i < 4; ++i) menu.root().on_key({KeyDown, true, true});
  EXPECT_EQ(menu.list().key_index(), 3);
  // The key counts as handled although the provider hears nothing of it.
  EXPECT_TRUE(menu.root().on_key({KeyEnter, true, true}));
  EXPECT_EQ(provider.asked.size(), asked);
  menu.root().on_key({KeyUp, true, true});
  EXPECT_TRUE(menu.root().on_key({KeyEnter, true, true}));  // "Check" is a command
  EXPECT_EQ(provider.asked.back(), u"Check");
}

TEST_F(MenuTest, BackspaceCloses) {
  menu.open(u"Main", u"", MenuOpen::Push);
  settle();
  EXPECT_FALSE(menu.root().on_key({KeyBackspace, false, true}));  // a release is not taken
  EXPECT_TRUE(services.on_stack(&menu.root()));
  EXPECT_TRUE(menu.root().on_key({KeyBackspace, true, true}));
  EXPECT_FALSE(services.on_stack(&menu.root()));
}

TEST_F(MenuTest, MagicButtonsReachTheProviderByName) {
  menu.open(u"Main", u"", MenuOpen::Push);
  settle();
  // The magic item holds several buttons side by side, so x decides which one is hit; the default
  // 100 would not do for this one.
  tap_item(4, 130);  // on "Exit"
  EXPECT_EQ(provider.asked.back(), u"Exit");
  EXPECT_EQ(provider.presets.back(), u"Quit");
  EXPECT_FALSE(services.on_stack(&menu.root()));
}

// "Nothing" is not in the map, so the first request brings no entries. The menu then never reaches
// the stack, and there is nothing to pop either.
TEST_F(MenuTest, NoEntriesAtFirstShowsNothing) {
  menu.open(u"Nothing", u"", MenuOpen::Push);
  EXPECT_TRUE(services.pushes.empty());
  EXPECT_EQ(services.pops, 0);
}

// Two missing nodes show in the constructor, the third only later. A menu without its own node or
// without the "vlist" child cannot be built, while a wrong item node passes unnoticed until an
// item is needed.
TEST(MenuBuildTest, MissingNodesRaise) {
  test::register_test_types();
  FakeProvider provider;
  try {
    Menu menu(test::widget_skin(), 0, &provider, u"NoSuchMenu");
    FAIL() << "no exception";
  } catch (const NodeNotFoundInSkin& e) {
    EXPECT_EQ(e.name(), u"NoSuchMenu");
  }
  try {
    Menu menu(test::widget_skin(), 0, &provider, u"NoListMenu");
    FAIL() << "no exception";
  } catch (const NodeNotFound& e) {
    EXPECT_EQ(e.searched_in(), u"NoListMenu");
    EXPECT_EQ(e.wanted(), u"vlist");
  }
  // The first two cases end in the constructor; this one opens a menu, which asks the application
  // to push it.
  test::FakeServices services;
  Menu menu(test::widget_skin(), 0, &provider, u"Menu", u"NoSuchItem");
  provider.menus[u"Main"] = {entry(u"A")};
  try {
    // The panel's entrance draws the list, which builds its first item.
    menu.open(u"Main", u"", MenuOpen::Push);
    FAIL() << "no exception";
  } catch (const NodeNotFoundInSkin& e) {
    EXPECT_EQ(e.name(), u"NoSuchItem");
  }
}

}  // namespace
}  // namespace teldora
