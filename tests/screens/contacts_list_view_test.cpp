// The contacts list over a Document of made-up cards: rows and their
// highlighted prefixes, single-row patches from the hints, the alphabet
// ruler's labels and pen mapping, keys and taps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/keys.h"
#include "model/contact_entry.h"
#include "platform/utf.h"
#include "screens/contacts_list_view.h"
#include "screens/contacts_list_view_row.h"
#include "screens_fixture.h"
#include "skin/node_exceptions.h"
#include "ui/button_element.h"
#include "ui/list_element.h"
#include "ui/rich_text_element.h"
#include "ui/text_element.h"

namespace teldora {
namespace {

using test::Card;

class Owner : public ContactsListOwner {
 public:
  void contact_chosen(const ContactEntry& entry) override {
    chosen.push_back(to_utf8(entry.contact.first_name + u" " + entry.contact.last_name));
  }
  std::vector<std::string> chosen;
};

class ContactsListViewTest : public test::ScreensTest {
 protected:
  void open(const std::vector<Card>& cards, const std::string& keyboard = kLatinKeys, int sorting = 1) {
    start(cards, keyboard, sorting);
    build_host();
    view = std::make_unique<ContactsListView>(test::screens_skin(), owner, *document);
    view->bind(*host);
    host->find_descendant(u"KeyboardContainer")->set_visible(false);
    frame();
  }
  void TearDown() override {
    view.reset();
    ScreensTest::TearDown();
  }

  ContactsListElement* row(int32_t index) const {
    return dynamic_cast<ContactsListElement*>(view->list()->loaded_item(index));
  }

  // The runs of a line: own style plain, the highlight in <>, the secondary
  // style in (). A highlight on the second line must keep the line's font.
  std::string describe(const RichTextElement& line) const {
    const TextStyle& hl = view->filtered_style();
    const TextStyle& second = view->second_style();
    const bool is_big = &line == row_big;
    std::string out;
    for (const RichTextElement::TextRun& run : line.runs()) {
      if (run.kind != RichTextElement::TextRun::Kind::Text) continue;
      const std::string text = to_utf8(run.text);
      if (run.font == line.font() && run.color == line.color()) {
        out += text;
      } else if (run.color == hl.color && run.font == (is_big ? hl.font : line.font())) {
        out += "<" + text + ">";
      } else if (run.font == second.font && run.color == second.color) {
        out += "(" + text + ")";
      } else {
        out += "?" + text + "?";
      }
    }
    return out;
  }
  std::pair<std::string, std::string> lines_of(int32_t index) {
    ContactsListElement* item = row(index);
    if (!item) return {"no row", ""};
    row_big = item->big();
    return {describe(*item->big()), describe(*item->small())};
  }

  // Where the pen must be to point at letter index i of n on the ruler.
  static int32_t ruler_y(int32_t i, int32_t n) { return 20 + (i * 260 + 259) / n - 5; }
  void pen(int32_t x, int32_t y, bool down) { host->on_pen(PenEvent{x, y, 0, 0, down, false}); }
  void move(int32_t x, int32_t y) { host->on_pen_move(PenMoveEvent{x, y, 0}); }
  std::u16string hint_text() const {
    return static_cast<TextElement*>(view->hint()->find_descendant(u"#text"))->text();
  }

  Owner owner;
  std::unique_ptr<ContactsListView> view;
  const RichTextElement* row_big = nullptr;
};

// Last names A… to Z…, one each.
std::vector<Card> alphabet() {
  static const char* names[26] = {"Adams", "Baker", "Clark", "Dunn",  "Evans", "Ford",  "Green",
                                  "Hill",  "Irwin", "Jones", "King",  "Lewis", "Moore", "Nash",
                                  "Olsen", "Price", "Quinn", "Reed",  "Shaw",  "Todd",  "Usher",
                                  "Vance", "Wood",  "Xu",    "Young", "Zane"};
  std::vector<Card> cards;
  for (const char* name : names) cards.push_back({"", name, ""});
  return cards;
}

TEST_F(ContactsListViewTest, RowsShowTheNamesWithTheMatchedPrefixesHighlighted) {
  struct Case {
    const char* what;
    Card card;
    int sorting;
    const char* filter;
    const char* big;
    const char* small;
  };
  const Case cases[] = {
      {"first name only, first-name order", {"Ann", "", "Acme"}, 0, "", "Ann( )", "Acme"},
      {"last-name order, both parts typed", {"Kim", "Lee", ""}, 1, "5", "<L>ee <K>im", ""},
      {"first-name order, second part plain", {"Kim", "Lee", ""}, 0, "", "Kim( Lee)", ""},
      {"company only, first-name order", {"", "", "Acme"}, 0, "", "Acme", ""},
      {"company only, last-name order, highlighted once", {"", "", "Acme"}, 1, "2", "<A>cme", ""},
      {"company order with a person", {"Ann", "Lee", "Acme"}, 2, "", "Acme", "Ann Lee"},
      {"company order, highlight on the second line", {"Ann", "Lee", "Acme"}, 2, "2", "<A>cme", "<A>nn Lee"},
      {"company order without a company", {"Ann", "Lee", ""}, 2, "", "Ann( Lee)", "template"},
      {"company order, last name only", {"", "Lee", "Acme"}, 2, "", "Acme", "Lee"},
      {"no names at all", {"", "", ""}, 1, "", "", "template"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open({c.card}, kLatinKeys, c.sorting);
    document->set_filter_string(from_utf8(c.filter));
    frame();
    EXPECT_EQ(lines_of(0), std::make_pair(std::string(c.big), std::string(c.small)));
    TearDown();
  }
}

TEST_F(ContactsListViewTest, TypedDigitsLeaveTheMatchingRowsHighlighted) {
  struct Case {
    const char* what;
    const char* keyboard;  // empty: the program's own data/keyboard.txt
    const char* filter;
    std::vector<std::string> rows;  // each row's first line
  };
  const Case cases[] = {
      // 55 takes Klein (not Anna), then 2 takes Anna; Kim Ash fails on 55.
      {"two words", "latin", "2155", {"<Kl>ein <A>nna"}},
      {"one word highlights every part it starts", "latin", "5", {"Ash <K>im", "<K>lein( Anna)"}},
      {"Cyrillic through keyboard.txt", "", "52", {"Иванова <Ма>рия"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open({{"Anna", "Klein", ""}, {"Kim", "Ash", ""}, {"Мария", "Иванова", ""}},
         std::string(c.keyboard) == "latin" ? kLatinKeys : std::string());
    document->set_filter_string(from_utf8(c.filter));
    frame();
    ASSERT_EQ(view->list()->item_count(), int32_t(c.rows.size()));
    for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(lines_of(int32_t(i)).first, c.rows[i]) << i;
    TearDown();
  }
}

TEST_F(ContactsListViewTest, ContactChangesPatchOnlyTheirOwnRow) {
  open({{"Ann", "Adams", ""}, {"Bob", "Baker", ""}, {"Cid", "Clark", ""}});
  ContactsListElement* first = row(0);
  ContactsListElement* second = row(1);
  ContactsListElement* third = row(2);
  ASSERT_TRUE(first && second && third);

  // Same place in the order: only that row is bound again, in place.
  put_card(1, {"Bert", "Baker", ""});
  frame();
  EXPECT_EQ(row(0), first);
  EXPECT_EQ(row(1), second);
  EXPECT_EQ(row(2), third);
  EXPECT_EQ(lines_of(1).first, "Baker( Bert)");
  EXPECT_EQ(lines_of(0).first, "Adams( Ann)");

  // A removal takes out one row; the others stay the same objects.
  folder->erase(u"c0.vcf");
  pump();
  EXPECT_EQ(view->list()->item_count(), 2);
  EXPECT_EQ(second->index(), 0);
  EXPECT_EQ(third->index(), 1);
  EXPECT_EQ(first->index(), -1);  // shrinking away
}

// A refreshed row starts again from its template, so a line the new content
// does not write cannot keep the earlier contact's text.
TEST_F(ContactsListViewTest, ARefreshedRowKeepsNothingOfItsEarlierContent) {
  open({{"Ann", "Lee", "Acme"}}, kLatinKeys, 2);
  ASSERT_EQ(lines_of(0).second, "Ann Lee");
  put_card(0, {"Ann", "Lee", ""});
  frame();
  EXPECT_EQ(lines_of(0), std::make_pair(std::string("Ann( Lee)"), std::string("template")));
}

TEST_F(ContactsListViewTest, TwentySixLettersShareThirteenLabels) {
  open(alphabet());
  AlphabetRuler& ruler = view->ruler();
  ASSERT_EQ(ruler.letters().size(), 26u);
  ASSERT_EQ(ruler.label_count(), 13u);
  for (size_t i = 0; i < 13; ++i) {
    EXPECT_EQ(ruler.label_text(i), std::u16string(1, char16_t(u'A' + 2 * i))) << i;
  }
  // The table spans rows 20 to 279: its first row and anything above is the
  // first letter, its last row and anything below the last.
  struct Probe {
    int32_t y;
    int32_t letter;
  };
  for (const Probe& p : {Probe{0, 0}, Probe{19, 0}, Probe{20, 0}, Probe{29, 0}, Probe{30, 1},
                         Probe{149, 12}, Probe{279, 25}, Probe{299, 25}}) {
    EXPECT_EQ(ruler.letter_at(p.y), p.letter) << p.y;
  }

  // A shorter ruler (120 high) has room for six labels, sampled evenly.
  host->set_vertical(0, 160);
  EXPECT_EQ(ruler.label_count(), 6u);
  EXPECT_EQ(ruler.label_text(1), u"E");  // letter 1 × 26 / 6 = 4
}

TEST_F(ContactsListViewTest, ALetterPerLabelWhenTheyFitAndNoneForNamelessContacts) {
  open({{"", "", ""}, {"", "Baker", ""}, {"", "Brown", ""}, {"", "Clark", ""}});
  EXPECT_EQ(view->letters(), (std::vector<std::u16string>{u"B", u"C"}));
  EXPECT_EQ(view->ruler().label_count(), 2u);

  // The letters follow the contacts as they come and go.
  put_card(4, {"", "Young", ""});
  EXPECT_EQ(view->letters(), (std::vector<std::u16string>{u"B", u"C", u"Y"}));
  EXPECT_EQ(view->ruler().label_text(2), u"Y");
}

TEST_F(ContactsListViewTest, DraggingShowsTheHintLetterAndReleasingJumpsToIt) {
  open(alphabet());
  EXPECT_FALSE(view->hint()->visible());
  pen(230, ruler_y(0, 26), true);
  EXPECT_TRUE(view->hint()->visible());
  EXPECT_EQ(hint_text(), u"A");
  move(230, ruler_y(5, 26));
  EXPECT_EQ(hint_text(), u"F");
  move(230, ruler_y(12, 26));
  EXPECT_EQ(hint_text(), u"M");
  EXPECT_EQ(view->list()->visible_range().first, 0);  // nothing moves before the release

  pen(230, ruler_y(12, 26), false);
  EXPECT_FALSE(view->hint()->visible());
  frame();
  EXPECT_EQ(view->list()->visible_range().first, 12);
  EXPECT_EQ(lines_of(12).first, "Moore( )");

  // A press the tree cancels (its part hidden, say) chooses nothing.
  pen(230, ruler_y(25, 26), true);
  EXPECT_EQ(hint_text(), u"Z");
  view->ruler().button()->cancel_press();
  EXPECT_FALSE(view->hint()->visible());
  frame();
  EXPECT_EQ(view->list()->visible_range().first, 12);
}

TEST_F(ContactsListViewTest, ReleasingOverALetterTheFilterHidesLeavesTheListAlone) {
  // Everyone but Al Adams is called Jo, so the filter 5 hides only A.
  std::vector<Card> cards = alphabet();
  for (Card& card : cards) card.first = "Jo";
  cards[0].first = "Al";
  open(cards);
  document->set_filter_string(u"5");
  frame();
  ASSERT_EQ(view->list()->item_count(), 25);
  view->list()->scroll_to(10);
  frame();
  pen(230, ruler_y(0, 26), true);  // A
  pen(230, ruler_y(0, 26), false);
  frame();
  EXPECT_EQ(view->list()->visible_range().first, 10);
  EXPECT_FALSE(view->hint()->visible());
}

TEST_F(ContactsListViewTest, TapsAndEnterChooseTheContactOfTheRow) {
  open({{"Ann", "Adams", ""}, {"Bob", "Baker", ""}, {"Cid", "Clark", ""}});
  pen(100, 60, true);  // the second row: 40 to 79
  pen(100, 60, false);
  EXPECT_EQ(owner.chosen, (std::vector<std::string>{"Bob Baker"}));

  EXPECT_TRUE(view->on_key(KeyEvent{KeyDown, true}));
  EXPECT_TRUE(view->on_key(KeyEvent{KeyDown, true}));
  EXPECT_TRUE(view->on_key(KeyEvent{KeyEnter, true}));
  EXPECT_EQ(owner.chosen, (std::vector<std::string>{"Bob Baker", "Bob Baker"}));
}

TEST_F(ContactsListViewTest, TheFirstContentComesWithTheLoad) {
  start({}, kLatinKeys);
  build_host();
  view = std::make_unique<ContactsListView>(test::screens_skin(), owner, *document);
  view->bind(*host);
  EXPECT_EQ(view->list()->item_count(), 0);
  put_card(0, {"Ann", "Adams", ""});  // filtered_add: in and shown
  EXPECT_EQ(view->list()->item_count(), 1);
  EXPECT_EQ(view->letters(), (std::vector<std::u16string>{u"A"}));
}

TEST_F(ContactsListViewTest, AMissingPartNamesItsContainerAndItself) {
  start({});
  build_host(u"HostWithoutHint");
  ContactsListView bare(test::screens_skin(), owner, *document);
  try {
    bare.bind(*host);
    ADD_FAILURE() << "no exception";
  } catch (const NodeNotFound& e) {
    EXPECT_EQ(e.searched_in(), u"ContactsListRuler");
    EXPECT_EQ(e.wanted(), u"hint");
  }
}

}  // namespace
}  // namespace teldora
