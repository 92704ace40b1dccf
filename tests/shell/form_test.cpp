// Screens built from their skin node: binding by id, the errors for a
// missing node or child, and keys reaching a bound button through the
// Application.

#include "ui/form.h"

#include <gtest/gtest.h>

#include "gfx/loaded_skin.h"
#include "platform/settings_store.h"
#include "shell/application.h"
#include "skin/node_exceptions.h"
#include "tests/support/temp_env.h"
#include "ui/binding_role.h"
#include "ui/button_element.h"

namespace teldora {
namespace {

// Builds a form from a skin fixture and checks both the bindings it ends up with and the failures
// its constructor lets through. One Clicks object serves every bind call, so handler and observer
// pointers can be compared with its address, and it logs each click for the key test. The fixture
// loads the skin before a test body creates a screen, because the constructor looks nodes up at
// once. The screen is then pushed by address onto the application, which outlives it.
class Clicks : public ButtonRole {
 public:
  void on_click(Element& button, const ButtonClick&) override { clicked.push_back(&button); }
  std::vector<Element*> clicked;
};

class TestScreen : public Form {
 public:
  TestScreen(const LoadedSkin& skin, std::u16string_view node, std::u16string_view button) {
    build(skin, node);
    ok = bind_child(button, &role);
    title = bind_observed(u"title", &role);
    // The optional form of the lookup gives null for a missing child. If it raised as bind_child
    // does, this constructor would throw and no test could build the screen.
    optional = bind_child_optional(u"not-there", &role);
  }
  Clicks role;
  Element* ok = nullptr;
  Element* title = nullptr;
  Element* optional = nullptr;
};

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_settings_store(make_memory_settings_store());
    app = std::make_unique<Application>(u"Teldora",
                                        make_headless_window(ScreenMetrics{240, 320, 96}));
    ASSERT_TRUE(skin.load_skin(from(u"/forms.skin"), 96));
  }
  static std::u16string from(const std::u16string& name) {
    std::string dir = TELDORA_SHELL_TEST_SKINS;
    // Each byte becomes one char16_t with no UTF-8 decoding, so the directory has to be plain
    // ASCII.
    return std::u16string(dir.begin(), dir.end()) + name;
  }
  testing::TempEnv env;
  std::unique_ptr<Application> app;
  LoadedSkin skin;
};

TEST_F(FormTest, BindsByIdAsHandlerAndObserver) {
  TestScreen screen(skin, u"Screen", u"ok");
  ASSERT_NE(screen.ok, nullptr);
  EXPECT_EQ(screen.ok->id(), u"ok");
  EXPECT_EQ(dynamic_cast<ButtonElement*>(screen.ok)->handler(), &screen.role);
  EXPECT_EQ(screen.ok->observer(), &screen.role);
  EXPECT_EQ(screen.title->observer(), &screen.role);
  EXPECT_EQ(screen.optional, nullptr);
  // Enter, bound to the button, reaches it through the stack.
  app->push(&screen, Push::plain);
  app->tick(0.01);
  // Code 9 is Enter, going down and then up. The pair has to produce one click, not one for each
  // half.
  app->on_key(KeyInput{9, true, true});
  app->on_key(KeyInput{9, false, true});
  ASSERT_EQ(screen.role.clicked.size(), 1u);
  EXPECT_EQ(screen.role.clicked[0], screen.ok);
  // The screen is a local and the application is a fixture member, so it leaves the stack before
  // it is destroyed.
  app->pop(&screen, false);
}

TEST_F(FormTest, AMissingNodeOrChildIsRaisedBeforeAnythingIsPushed) {
  try {
    TestScreen screen(skin, u"NoSuchScreen", u"ok");
    FAIL() << "built a screen from a node the skin lacks";
  } catch (const NodeNotFoundInSkin& e) {
    EXPECT_EQ(e.name(), u"NoSuchScreen");
  }
  try {
    TestScreen screen(skin, u"Screen", u"cancel");
    FAIL() << "bound a child the skin lacks";
  } catch (const NodeNotFound& e) {
    // The screen was asked for as "Screen", but the error carries the node's name in lower case.
    EXPECT_EQ(e.searched_in(), u"screen");
    EXPECT_EQ(e.wanted(), u"cancel");
  }
  EXPECT_EQ(app->depth(), 0u);
}

}  // namespace
}  // namespace teldora
