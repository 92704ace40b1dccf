// The edit box and the label edit, over a stand-in application that
// records where it would lay the text field.
#include <gtest/gtest.h>

#include <vector>

#include "gfx/pixel.h"
#include "ui/text_element.h"
#include "skin/node_exceptions.h"
#include "ui/button_element.h"
#include "ui/edit_element.h"
#include "ui/label_edit_element.h"
#include "ui/text_listener.h"
#include "widget_support.h"

namespace teldora {
namespace {

// Keeps the text of each notification instead of a bare count, so a test can check both how often
// the listener was told and what the box held at that moment.
class CountingListener : public TextListener {
 public:
  void text_changed(EditElement& edit) override { texts.push_back(edit.text()); }
  std::vector<std::u16string> texts;
};

class EditTest : public testing::Test {
 protected:
  // The types are registered before the skin node is loaded, because the casts below need real
  // EditElement objects. A missing node or one of another type gives null and stops the test here.
  // Layout comes last: the taps work by coordinates and need the boxes in place.
  void SetUp() override {
    test::register_test_types();
    ASSERT_TRUE(root.load_from_named_node(test::widget_skin(), u"Edits"));
    one = dynamic_cast<EditElement*>(root.find_descendant(u"one"));
    two = dynamic_cast<EditElement*>(root.find_descendant(u"two"));
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    services.lay_out(root);
  }
  // A full stroke, press then release on the same spot, sent to the root so that the tree itself
  // finds the box under the pen.
  void tap(int32_t x, int32_t y) {
    root.on_pen({x, y, 0, 0, true, false});
    root.on_pen({x, y, 0, 0, false, false});
  }

  // Declared before root so that it is destroyed after it: elements going away at teardown can
  // still reach the services.
  test::FakeServices services;
  Element root;
  // Borrowed from the tree under root, and valid only as long as the elements they point to.
  EditElement* one = nullptr;
  EditElement* two = nullptr;
};

TEST_F(EditTest, TapGivesTheFieldAndASecondTapMovesIt) {
  EXPECT_EQ(services.native_edit(), nullptr);
  tap(10, 10);
  ASSERT_EQ(services.native_edit(), one);
  ASSERT_EQ(services.edit_calls.size(), 1u);
  // Place is x, y, width, height. The extra parentheses keep the commas in the braces from
  // splitting the macro's arguments.
  EXPECT_EQ(services.edit_calls[0].place, (EditPlace{0, 0, 240, 20}));
  EXPECT_FALSE(services.edit_calls[0].multiline);
  EXPECT_EQ(one->edit_text(), u"first");
  EXPECT_EQ(rgb565(one->edit_text_color()), 0xFFFF);
  // Both sides are reduced to 16 bits, so the colour bits lost in that format cannot fail the
  // comparison.
  EXPECT_EQ(rgb565(one->edit_background()), rgb565(0, 0, 255));
  const FontRef font = one->edit_font();
  ASSERT_TRUE(font);
  EXPECT_EQ(font->font_description().face, u"DejaVu Sans");
  // Only the product counts, so the font may split 10 between size and scale in any way.
  EXPECT_EQ(font->font_description().size * font->font_description().scale, 10);
  EXPECT_TRUE(font->font_description().bold);
  tap(10, 10);  // already focused: nothing new
  EXPECT_EQ(services.edit_calls.size(), 1u);

  tap(10, 50);
  ASSERT_EQ(services.native_edit(), two);
  // Looks at the last call only, so the test does not fix how many calls a change of focus takes.
  EXPECT_EQ(services.edit_calls.back().place, (EditPlace{0, 40, 240, 40}));
  EXPECT_TRUE(services.edit_calls.back().multiline);  // a wrapping box
  EXPECT_EQ(one->text(), u"first");
}

TEST_F(EditTest, HidingThePartRemovesTheField) {
  tap(10, 50);
  ASSERT_EQ(services.native_edit(), two);
  one->set_visible(false);  // not the focused box: nothing
  EXPECT_EQ(services.native_edit(), two);
  // The box itself stays untouched here; hiding an element above it is enough to lose the field.
  root.find_descendant(u"part")->set_visible(false);
  EXPECT_EQ(services.native_edit(), nullptr);
  // Removing the field is recorded as one more call, with a null box.
  EXPECT_EQ(services.edit_calls.back().edit, nullptr);
}

TEST_F(EditTest, FieldFollowsTheLayoutAndDiesWithTheBox) {
  tap(10, 50);
  services.width = 320;
  services.height = 240;
  // No new tap: laying out again is what sends the new place. Only the width follows the window,
  // from 240 to 320.
  services.lay_out(root);
  EXPECT_EQ(services.edit_calls.back().edit, two);
  EXPECT_EQ(services.edit_calls.back().place, (EditPlace{0, 40, 320, 40}));
  // The focused box goes with the part, so two dangles from here on and only the services are
  // asked.
  delete root.find_descendant(u"part");
  EXPECT_EQ(services.native_edit(), nullptr);
}

TEST_F(EditTest, TextChangesNotifyOnce) {
  CountingListener listener;
  one->set_listener(&listener);
  one->set_own_text(u"first");  // the current text: nobody is told
  EXPECT_TRUE(listener.texts.empty());
  EXPECT_TRUE(one->on_char(u"x"));  // not focused: taken, nothing told
  EXPECT_TRUE(listener.texts.empty());

  tap(10, 10);
  // Taken after the tap, so that the call that opened the field is not counted below.
  const size_t calls = services.edit_calls.size();
  one->set_own_text(u"firsts");  // as the field reports a typed character
  EXPECT_EQ(listener.texts, std::vector<std::u16string>{u"firsts"});
  EXPECT_EQ(services.edit_calls.size(), calls + 1);  // the field is brought up to date
  EXPECT_TRUE(one->on_char(u"y"));
  EXPECT_EQ(listener.texts.size(), 2u);
  // An empty string is accepted like a character but leaves the text as it is, so the count stays
  // at 2.
  EXPECT_TRUE(one->on_char(u""));
  EXPECT_EQ(listener.texts.size(), 2u);
}

TEST(LabelEditTest, PlaceholderAndClearSwap) {
  test::register_test_types();
  test::FakeServices services;
  LabelEditElement search;
  ASSERT_TRUE(search.load_from_named_node(test::widget_skin(), u"Search"));
  services.lay_out(search);
  ASSERT_NE(search.clear(), nullptr);
  CountingListener listener;
  search.set_listener(&listener);
  // With no text in the box the label stands in for it, and there is nothing to clear.
  EXPECT_EQ(search.label()->text(), u"Search");
  EXPECT_TRUE(search.label()->visible());
  EXPECT_FALSE(search.clear()->visible());

  search.on_pen({5, 5, 0, 0, true, false});
  search.on_pen({5, 5, 0, 0, false, false});
  ASSERT_EQ(services.native_edit(), search.edit());
  // The listener was set on the outer element, yet it hears of changes made directly to the inner
  // box.
  search.edit()->set_own_text(u"a");  // the first character
  EXPECT_FALSE(search.label()->visible());
  EXPECT_TRUE(search.clear()->visible());
  EXPECT_EQ(listener.texts, std::vector<std::u16string>{u"a"});

  search.on_pen({230, 5, 0, 0, true, false});  // on the clear button
  search.on_pen({230, 5, 0, 0, false, false});
  EXPECT_EQ(search.edit()->text(), u"");
  EXPECT_TRUE(search.label()->visible());
  EXPECT_FALSE(search.clear()->visible());
  // Clearing counts as a change of its own, reported once with the empty text.
  EXPECT_EQ(listener.texts, (std::vector<std::u16string>{u"a", u""}));

  // Caught by hand instead of with EXPECT_THROW because the contents of the exception are checked
  // too.
  try {
    LabelEditElement bare;
    bare.load_from_named_node(test::widget_skin(), u"SearchWithoutEdit");
    FAIL() << "no exception";
  } catch (const NodeNotFound& e) {
    EXPECT_EQ(e.searched_in(), u"bare");
    EXPECT_EQ(e.wanted(), u"#edit");
  }
}

}  // namespace
}  // namespace teldora
