// The text field over an edit box: editing, selection, clipboard, wrapping,
// drawing, and how the window hands it its input.

#include "platform/text_field.h"

#include <gtest/gtest.h>

#include "platform/window.h"

namespace teldora {
namespace {

// Box glyphs 5 pixels wide (em 10), lines 10 tall: positions are exact.
class TextFieldTest : public ::testing::Test {
 protected:
  std::unique_ptr<TextField> make(bool multiline, int width = 200, int height = 24) {
    auto f = std::make_unique<TextField>(multiline, [this] { ++changes; });
    f->set_rasterizer(rasterizer.get());
    f->set_font(FaceRequest{u"Box", 10, false, false});
    f->set_rect(FieldRect{10, 20, width, height});
    return f;
  }
  std::unique_ptr<FontRasterizer> rasterizer = make_headless_rasterizer();
  int changes = 0;
};

TEST_F(TextFieldTest, EditingKeys) {
  auto f = make(false);
  f->set_text(u"ab\r\ncd");
  EXPECT_EQ(f->text(), u"abcd");  // one line: line breaks go
  EXPECT_EQ(f->caret(), 4u);
  EXPECT_EQ(changes, 0);          // set_text is no user change
  const struct {
    uint32_t vk;
    bool shift, ctrl;
    const char16_t* typed;
    const char16_t* text;
    size_t caret;
  } steps[] = {
      {37, false, false, nullptr, u"abcd", 3},       // left
      {8, false, false, nullptr, u"abd", 2},         // back space
      {0, false, false, u"X", u"abXd", 3},           // typing at the caret
      {36, true, false, nullptr, u"abXd", 0},        // shift+home selects to the start
      {0, false, false, u"Z", u"Zd", 1},             // typing replaces the selection
      {46, false, false, nullptr, u"Z", 1},          // delete
      {39, false, false, nullptr, u"Z", 1},          // right at the end stays
      {0, false, false, u"\U0001F600", u"Z\U0001F600", 3},
      {8, false, false, nullptr, u"Z", 1},           // a surrogate pair goes whole
  };
  int expected_changes = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(int(&s - steps));
    if (s.typed) {
      f->insert(s.typed);
    } else {
      f->key_down(s.vk, s.shift, s.ctrl);
    }
    EXPECT_EQ(f->text(), s.text);
    EXPECT_EQ(f->caret(), s.caret);
    if (s.typed || s.vk == 8 || s.vk == 46) ++expected_changes;
  }
  EXPECT_EQ(changes, expected_changes);
  // Up and Down belong to the screen in a one-line field; Enter too.
  EXPECT_FALSE(f->key_down(38, false, false));
  EXPECT_FALSE(f->key_down(13, false, false));
  EXPECT_FALSE(f->key_down(112, false, false));
}

TEST_F(TextFieldTest, Clipboard) {
  auto f = make(false);
  std::u16string clipboard;
  f->read_clipboard = [&] { return clipboard; };
  f->write_clipboard = [&](const std::u16string& t) { clipboard = t; };
  f->set_text(u"hello world");
  f->select(0, 5);
  f->key_down('C', false, true);
  EXPECT_EQ(clipboard, u"hello");
  f->key_down('X', false, true);
  EXPECT_EQ(f->text(), u" world");
  f->caret_to_end();
  f->key_down('V', false, true);
  EXPECT_EQ(f->text(), u" worldhello");
  f->key_down('A', false, true);
  EXPECT_EQ(f->selection_start(), 0u);
  EXPECT_EQ(f->selection_end(), 11u);
  clipboard = u"line\nbreak";
  f->key_down('V', false, true);
  EXPECT_EQ(f->text(), u"linebreak");
}

TEST_F(TextFieldTest, MultiLineWrapsWordsAndMovesByLines) {
  // 10 characters fit in 50 + 4 pixels of padding.
  auto f = make(true, 54, 40);
  f->set_text(u"one two three\r\nfour");
  EXPECT_EQ(f->text(), u"one two three\nfour");
  f->select(0, 0);
  f->key_down(40, false, false);  // down: "three" starts the second line
  EXPECT_EQ(f->caret(), 8u);
  f->key_down(40, false, false);
  EXPECT_EQ(f->caret(), 14u);
  f->key_down(35, false, false);  // end of "four"
  EXPECT_EQ(f->caret(), 18u);
  f->key_down(38, false, false);
  EXPECT_EQ(f->caret(), 12u);
  EXPECT_TRUE(f->key_down(13, false, false));
  EXPECT_EQ(f->text(), u"one two thre\ne\nfour");
}

TEST_F(TextFieldTest, PenPlacesTheCaretAndDragSelects) {
  auto f = make(false);
  f->set_text(u"abcdef");
  // Text starts at x = 12; each character is 5 wide; a press nearer the
  // right half of a character goes after it.
  f->pen_down(12 + 5 * 2 + 1, 25);
  EXPECT_EQ(f->caret(), 2u);
  f->pen_down(12 + 5 * 2 + 3, 25);
  EXPECT_EQ(f->caret(), 3u);
  f->pen_move(12 + 5 * 5, 25);
  EXPECT_EQ(f->selection_start(), 3u);
  EXPECT_EQ(f->selection_end(), 5u);
}

TEST_F(TextFieldTest, DrawsBackgroundTextSelectionAndCaret) {
  auto f = make(false, 30, 14);
  f->set_colors(0x0000, 0xFFFF);
  f->set_text(u"ab");
  std::vector<uint16_t> frame(60 * 40, 0x1234);
  f->select(1, 2);
  f->draw(frame.data(), 60 * 2, 60, 40, true);
  auto at = [&](int x, int y) { return frame[size_t(y) * 60 + x]; };
  EXPECT_EQ(at(9, 20), 0x1234);   // outside is untouched
  EXPECT_EQ(at(10, 20), 0xFFFF);  // padding in the background
  EXPECT_EQ(at(39, 33), 0xFFFF);
  EXPECT_EQ(at(40, 20), 0x1234);
  // "a" is a dark box from the baseline up (ascent 8, line top at y 22).
  EXPECT_EQ(at(12, 25), 0x0000);
  // "b" is selected: a dark cell with a light glyph.
  EXPECT_EQ(at(17, 25), 0xFFFF);
  EXPECT_EQ(at(21, 25), 0x0000);  // the glyph's gap column in the dark cell
  // The caret after "b", at x = 22.
  EXPECT_EQ(at(22, 23), 0x0000);
}

TEST(WindowTextField, TakesTypingEditingKeysAndPressesInside) {
  auto w = make_headless_window(ScreenMetrics{240, 320, 96});
  TextField& f = w->create_text_field(false);
  f.set_rect(FieldRect{10, 10, 100, 20});
  w->post(Message(msg::Char, u'h', 1));
  w->post(Message(msg::Char, u'i', 1));
  w->post(Message(msg::KeyDown, 8, 1));       // back space: the field's
  w->post(Message(msg::KeyDown, 112, 1));     // a soft key: the screen's
  w->post(Message(msg::PenDown, 0, pack_point(20, 15)));   // inside
  w->post(Message(msg::PenUp, 0, pack_point(20, 15)));
  w->post(Message(msg::PenDown, 0, pack_point(200, 200)));  // outside
  std::vector<Message> got;
  Message m;
  while (w->peek(m)) got.push_back(m);
  EXPECT_EQ(f.text(), u"h");
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0].id, msg::KeyDown);
  EXPECT_EQ(got[0].wparam, 112u);
  EXPECT_EQ(got[1].id, msg::PenDown);
  EXPECT_EQ(point_x(got[1].lparam), 200);
  // Each change was reported as the text-change command.
  for (int i = 2; i < 5; ++i) {
    EXPECT_EQ(got[size_t(i)].id, msg::Command);
    EXPECT_EQ(got[size_t(i)].wparam >> 16, TextField::kTextChanged);
  }
  w->destroy_text_field();
  w->post(Message(msg::Char, u'x', 1));
  ASSERT_TRUE(w->peek(m));
  EXPECT_EQ(m.id, msg::Char);
}

}  // namespace
}  // namespace teldora
