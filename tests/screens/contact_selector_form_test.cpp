// The contact selector over the "ContactSelectorForm" of data/lists.tskin:
// it opens on the whole list whatever the main form's list was filtered
// by, its keypad (keys bound to the phone's digits) finds contacts as the
// main form's does, and a chosen contact goes to its owner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/active_scheduler.h"
#include "foundation/keys.h"
#include "platform/utf.h"
#include "platform/window.h"
#include "screens/contact_selector_form.h"
#include "screens/contacts_list_view.h"
#include "screens_fixture.h"
#include "ui/list_element.h"

namespace teldora {
namespace {

struct Owner : ContactsListOwner {
  void contact_chosen(const ContactEntry& entry) override { chosen.push_back(to_utf8(entry.contact.first_name)); }
  std::vector<std::string> chosen;
};

class ContactSelectorFormTest : public test::ScreensTest {
 protected:
  void SetUp() override {
    // The keypad times its long presses on the UI thread's scheduler.
    window = make_headless_window(ScreenMetrics{});
    scheduler = std::make_unique<ActiveScheduler>(*window);
    start({{"Anna", "Adams", ""}, {"John", "Kohl", ""}, {"Ben", "Lohmann", ""}, {"Carla", "Moore", ""},
           {"Johanna", "Reed", ""}});
    // The main form's contacts list, filtered as a search there left it.
    build_host(u"Host");
    main_list = std::make_unique<ContactsListView>(test::screens_skin(), main_owner, *document);
    main_list->bind(*host);
    selector = std::make_unique<ContactSelectorForm>(test::screens_skin(), *document, owner);
    selector->set_horizontal(0, kWidth);
    selector->set_vertical(0, kHeight);
  }
  void TearDown() override {
    selector.reset();
    main_list.reset();
    test::ScreensTest::TearDown();
    scheduler.reset();
    window.reset();
  }
  void press(int32_t code) {
    selector->on_key({code, true, true});
    selector->on_key({code, false, true});
    selector->tick(0.02);
  }

  std::unique_ptr<Window> window;
  std::unique_ptr<ActiveScheduler> scheduler;
  Owner owner, main_owner;
  std::unique_ptr<ContactsListView> main_list;
  std::unique_ptr<ContactSelectorForm> selector;
};

TEST_F(ContactSelectorFormTest, OpensOnTheWholeListAfterASearchElsewhere) {
  document->set_filter_string(u"564");
  ASSERT_EQ(main_list->list()->item_count(), 3);  // Kohl, Lohmann, Reed
  ASSERT_EQ(selector->contacts().list()->item_count(), 3) << "one filter for both lists";
  selector->open(false);
  EXPECT_TRUE(document->filter_words().empty());
  EXPECT_EQ(selector->contacts().list()->item_count(), 5);
  EXPECT_EQ(main_list->list()->item_count(), 5);
  EXPECT_FALSE(selector->keypad_open());
}

TEST_F(ContactSelectorFormTest, ItsKeypadFindsAsTheMainFormsDoes) {
  selector->open(false);
  // A digit opens the panel (without its call button) and types.
  for (int32_t code : {Key0 + 5, Key0 + 6, Key0 + 4}) press(code);
  ASSERT_TRUE(selector->keypad_open());
  EXPECT_EQ(to_utf8(selector->keypad().number()), "564");
  EXPECT_EQ(selector->find_descendant(u"button_call")->visible(), false);
  EXPECT_EQ(selector->find_descendant(u"ContactsListRuler")->visible(), false);
  EXPECT_EQ(selector->contacts().list()->item_count(), 3);
  EXPECT_EQ(main_list->list()->item_count(), 3) << "the main form's list shows the same filter";
  press(KeyBackspace);
  EXPECT_EQ(to_utf8(selector->keypad().number()), "56");
  EXPECT_EQ(selector->contacts().list()->item_count(), 3);

  // Enter on the highlighted row chooses it; the owner gets it.
  press(KeyDown);
  press(KeyEnter);
  EXPECT_EQ(owner.chosen, std::vector<std::string>{"John"});
  EXPECT_TRUE(main_owner.chosen.empty());

  // The soft key closes the panel first, and with it the filter.
  press(KeySoftRight);
  EXPECT_FALSE(selector->keypad_open());
  EXPECT_TRUE(document->filter_words().empty());
  EXPECT_EQ(selector->find_descendant(u"ContactsListRuler")->visible(), true);
}

}  // namespace
}  // namespace teldora
