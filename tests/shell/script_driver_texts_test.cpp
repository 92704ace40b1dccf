// The script driver's text listing: what a screen shows, where, in drawing
// order, with the looks of rich-text runs marked and the screen below a
// pop-up first.

#include "shell/script_driver_texts.h"

#include <gtest/gtest.h>

#include "gfx/font_description.h"
#include "gfx/loaded_skin.h"
#include "platform/settings_store.h"
#include "platform/utf.h"
#include "shell/application.h"
#include "skin/node_exceptions.h"
#include "tests/support/temp_env.h"
#include "ui/list_adapter.h"
#include "ui/list_element.h"
#include "ui/list_item.h"
#include "ui/multi_node_element.h"
#include "ui/rich_text_element.h"
#include "ui/text_element.h"

namespace teldora {
namespace {

// Pushes a screen and a pop-up onto an Application with a headless window and compares
// app->texts() with the expected lines: id, position and size, and text, separated by tabs. The
// adapter builds up to five numbered rows from a skin node for the screen's list, and the fixture
// loads the skin and connects the two. Tests change the elements, then read through
// texts_of_top(), which has to lay out and tick before it lists. What a test pushes it also pops,
// since the fixture owns those elements.
class Rows : public ListAdapter {
 public:
  explicit Rows(const LoadedSkin& skin) : m_skin(skin) {}
  void on_item_click(ListElement&, const ListItemClick&) override {}
  std::unique_ptr<ListItem> create_item(ListElement&, int32_t index) override {
    // The bound matches set_count(5) in SetUp; change the two together.
    if (index < 0 || index >= 5) return nullptr;
    auto item = std::make_unique<ListItem>();
    if (!item->load_from_named_node(m_skin, u"TextsRow")) throw NodeNotFoundInSkin(u"TextsRow");
    // Adds the index to the character 0, so index 3 gives "Row 3"; this works for one digit only.
    item->set_text(u"row", u"Row " + std::u16string(1, char16_t(u'0' + index)));
    return item;
  }

 private:
  const LoadedSkin& m_skin;
};

class ScriptTextsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_settings_store(make_memory_settings_store());
    app = std::make_unique<Application>(u"Teldora",
                                        make_headless_window(ScreenMetrics{240, 320, 96}));
    std::string dir = TELDORA_SHELL_TEST_SKINS;
    // The path is widened byte by byte, which is right only for an ASCII directory name.
    ASSERT_TRUE(skin.load_skin(std::u16string(dir.begin(), dir.end()) + u"/texts.skin", 96));
    ASSERT_TRUE(screen.load_from_named_node(skin, u"Texts"));
    ASSERT_TRUE(popup.load_from_named_node(skin, u"TextsPopup"));
    // The expected listing has no line for this element, which shows that invisible ones are left
    // out.
    screen.find_descendant(u"hidden")->set_visible(false);
    list = dynamic_cast<ListElement*>(screen.find_descendant(u"list"));
    ASSERT_NE(list, nullptr);
    list->set_adapter(&rows);
    list->set_count(5);
  }
  // rows is destroyed before screen, which holds the list, so the list must let go of the adapter
  // first.
  void TearDown() override { list->set_adapter(nullptr); }

  // Lays the screen out and lets the list fill its window.
  std::u16string texts_of_top() {
    app->tick(0.01);
    app->lay_out(screen);
    // Comes after the layout, so that the list fills the size it was just given; no time passes in
    // this tick.
    list->tick(0.0);
    return app->texts();
  }

  testing::TempEnv env;
  std::unique_ptr<Application> app;
  LoadedSkin skin;
  // Declared after app and so destroyed before it, which is why each test pops its elements before
  // it ends.
  Element screen;
  Element popup;
  Rows rows{skin};
  ListElement* list = nullptr;
};

TEST_F(ScriptTextsTest, ListsWhatIsShownWhereItIsInDrawingOrder) {
  auto* rich = dynamic_cast<RichTextElement*>(screen.find_descendant(u"name"));
  ASSERT_NE(rich, nullptr);
  FontDescription bold_description = rich->font()->font_description();
  bold_description.bold = true;
  const FontRef bold = make_font(bold_description);
  rich->add_text(u" ");
  // The look's name decides the mark: this one is listed as h, ContactsListElementSecondText as s,
  // CompanyText under its own name, and a differing look without a name as *. Runs in the
  // element's own look, such as "ohn", get no brackets.
  rich->add_text(u"J", rich->font(), Rgba{8, 124, 136, 255}, u"ContactsListElementFilteredText");
  rich->add_text(u"ohn");
  rich->add_text(u" Smith", rich->font(), rich->color(), u"ContactsListElementSecondText");
  rich->add_text(u" Co", rich->font(), rich->color(), u"CompanyText");
  // Another font and colour without a name, and one equal to the own look.
  rich->add_text(u" [x]", bold, Rgba{200, 0, 0, 255});
  rich->add_text(u"!", make_font(rich->font()->font_description()), rich->color());
  app->push(&screen, Push::plain);

  // Rows are 30 high from y = 100. Row 2 would start at 160 and is not listed, although the list
  // counts five rows.
  EXPECT_EQ(texts_of_top(),
            u"title\t10 5 100 20\tTitle\n"
            u"\t120 5 60 20\tNo id\n"
            u"label\t10 200 60 20\tLabel\n"
            u"inside\t10 40 40 20\tInside\n"
            u"half\t-10 40 40 20\tHalf\n"
            u"tab_0\t120 40 60 20\tFirst frame\n"
            u"name\t10 70 200 20\t[flowing:Dr] [h:J]ohn[s: Smith][CompanyText: Co][*: \\[x\\]]!\n"
            u"row\t10 100 100 30\tRow 0\n"
            u"row\t10 130 100 30\tRow 1\n");

  // Another frame of the multi-node, and the list scrolled by 35 pixels:
  // row 0 has left the list's window, row 2 has come in below row 1.
  dynamic_cast<MultiNodeElement*>(screen.find_descendant(u"tabs"))->select(1, false);
  // Row 1 moves from 130 to 95 and row 2 from 160 to 125, while row 0 now ends at 95.
  list->set_offset(-35);
  const std::u16string moved = texts_of_top();
  EXPECT_NE(moved.find(u"tab_1\t120 40 60 20\tSecond frame\n"), std::u16string::npos) << to_utf8(moved);
  EXPECT_EQ(moved.find(u"First frame"), std::u16string::npos);
  EXPECT_EQ(moved.find(u"Row 0"), std::u16string::npos);
  EXPECT_NE(moved.find(u"row\t10 95 100 30\tRow 1\nrow\t10 125 100 30\tRow 2\n"),
            std::u16string::npos)
      << to_utf8(moved);
  app->pop(&screen, false);
}

TEST_F(ScriptTextsTest, APopupFollowsTheScreenItDimsAndTextsAreEscaped) {
  app->push(&screen, Push::plain);
  dynamic_cast<TextElement*>(screen.find_descendant(u"title"))
      ->set_own_text(u"a\tb\nc\\d\r[e]");
  app->push(&popup, Push::overlay);
  const std::u16string texts = texts_of_top();
  // Searching backwards from position 0 can match only there, so this tests a prefix. Tabs and
  // newlines in the text are escaped, so they cannot be taken for the separators of the listing.
  EXPECT_EQ(texts.rfind(u"title\t10 5 100 20\ta\\tb\\nc\\\\d\\r\\[e\\]\n", 0), 0u) << to_utf8(texts);
  // The rows of the list below too, though the list hid them with its
  // screen.
  EXPECT_NE(texts.find(u"row\t10 100 100 30\tRow 0\nrow\t10 130 100 30\tRow 1\nquestion"),
            std::u16string::npos)
      << to_utf8(texts);
  const std::u16string last = u"question\t20 150 200 20\tSure?\n";
  // Without this check a shorter listing would make the unsigned subtraction below wrap around.
  ASSERT_GE(texts.size(), last.size());
  EXPECT_EQ(texts.substr(texts.size() - last.size()), last);
  app->pop(&popup, false);
  app->pop(&screen, false);
  EXPECT_EQ(app->texts(), u"");
}

}  // namespace
}  // namespace teldora
