// The contacts rows as the script driver's texts command lists them: the
// matched prefix and the secondary name part marked by their looks' names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/utf.h"
#include "screens/contacts_list_view.h"
#include "screens_fixture.h"
#include "shell/script_driver_texts.h"

namespace teldora {
namespace {

class NoOwner : public ContactsListOwner {
 public:
  void contact_chosen(const ContactEntry&) override {}
};

class ContactsRowsTextsTest : public test::ScreensTest {
 protected:
  void TearDown() override {
    view.reset();
    ScreensTest::TearDown();
  }
  NoOwner owner;
  std::unique_ptr<ContactsListView> view;
};

TEST_F(ContactsRowsTextsTest, MarkTheHighlightAndTheSecondaryPart) {
  struct Case {
    int sorting;
    const char* filter;
    const char* first;
    const char* last;
    const char* big;
    const char* small;
  } cases[] = {
      {0, "5", "John", "Smith", "[h:J]ohn[s: Smith]", "[h:J]am Inc"},
      {1, "7", "John", "Smith", "[h:S]mith[s: John]", "Jam Inc"},
      // On the second line the highlight keeps the line's font: the mark
      // still names it.
      {2, "5", "John", "Smith", "[h:J]am Inc", "[h:J]ohn Smith"},
      // A company without a person names the row once.
      {0, "5", "", "", "[h:J]am Inc", ""},
      {1, "", "", "", "Jam Inc", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sorting);
    start({{c.first, c.last, "Jam Inc"}}, kLatinKeys, c.sorting);
    build_host();
    view = std::make_unique<ContactsListView>(test::screens_skin(), owner, *document);
    view->bind(*host);
    document->set_filter_string(from_utf8(c.filter));
    frame();
    const Element* screens[] = {host.get()};
    const std::string texts = to_utf8(list_texts(screens, Point{kWidth, kHeight}));
    // An empty line shows nothing, so it is not listed.
    const std::string small = *c.small ? std::string("small\t0 20 220 20\t") + c.small + "\n" : "";
    EXPECT_NE(texts.find(std::string("big\t0 0 220 20\t") + c.big + "\n" + small), std::string::npos) << texts;
    if (!*c.small) {
      EXPECT_EQ(texts.find("small\t"), std::string::npos) << texts;
    }
    TearDown();
  }
}

}  // namespace
}  // namespace teldora
