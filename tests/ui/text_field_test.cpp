// The text field over an edit box: editing, selection, clipboard, wrapping,
// scrolling, the input method's composition, and its pixels.

#include "ui/text_field.h"

#include <gtest/gtest.h>

#include "foundation/keys.h"
#include "gfx/bitmap16.h"
#include "gfx/fill_op.h"
#include "gfx/font_engine.h"
#include "gfx/rect_ops.h"
#include "gfx/render_surface.h"

namespace teldora {
namespace {

constexpr uint16_t kOutside = 0x1234;
constexpr uint16_t kWhite = 0xFFFF;
constexpr uint16_t kBlack = 0x0000;
constexpr uint16_t kInk = 0x0020;  // black text, with the opacity mark text drawing sets

// Box glyphs 5 pixels wide (4 of ink and a gap), lines 10 tall, ascent 8:
// with the field at (10, 20) the text starts at x 12 and the first line's
// top is y 22.
class TextFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    set_font_rasterizer(make_headless_rasterizer());
    font = make_font(FontDescription{7, 1, false, false, false, u"Box"});
  }
  std::unique_ptr<TextField> make(TextField::LineMode mode, int width = 200, int height = 24) {
    auto f = std::make_unique<TextField>(mode, [this] { ++changes; });
    f->set_font(font);
    f->set_colors(Rgba{0, 0, 0, 255}, Rgba{255, 255, 255, 255});
    f->set_place(EditPlace{10, 20, width, height});
    return f;
  }
  // The field drawn on a 60 x 40 surface of kOutside.
  void draw(TextField& f, bool caret_on = true) {
    surface.recreate(Point{60, 40});
    apply_rect(surface, Point{0, 0}, Point{60, 40}, FillOp::with_pixel(kOutside));
    f.draw(surface, caret_on);
  }
  uint16_t at(int x, int y) { return surface.target()->at(x, y); }

  static constexpr TextField::LineMode kSingle = TextField::LineMode::Single;
  static constexpr TextField::LineMode kWrapping = TextField::LineMode::Wrapping;
  FontRef font;
  RenderSurface surface;
  int changes = 0;
};

constexpr TextField::Modifiers kNone{};
constexpr TextField::Modifiers kShift{true, false};
constexpr TextField::Modifiers kCtrl{false, true};

TEST_F(TextFieldTest, EditingKeys) {
  auto f = make(kSingle);
  f->set_text(u"ab\r\ncd");
  EXPECT_EQ(f->text(), u"abcd");  // one line: line breaks go
  EXPECT_EQ(f->caret(), 4u);
  EXPECT_EQ(changes, 0);          // set_text is no user change
  const struct {
    int key;
    TextField::Modifiers modifiers;
    const char16_t* typed;
    const char16_t* text;
    size_t caret;
  } steps[] = {
      {KeyLeft, kNone, nullptr, u"abcd", 3},
      {KeyBackspace, kNone, nullptr, u"abd", 2},
      {0, kNone, u"X", u"abXd", 3},              // typing at the caret
      {KeyHome, kShift, nullptr, u"abXd", 0},    // shift+home selects to the start
      {0, kNone, u"Z", u"Zd", 1},                // typing replaces the selection
      {KeyDel, kNone, nullptr, u"Z", 1},
      {KeyRight, kNone, nullptr, u"Z", 1},       // right at the end stays
      {0, kNone, u"\U0001F600", u"Z\U0001F600", 3},
      {KeyLeft, kNone, nullptr, u"Z\U0001F600", 1},  // over the pair at once
      {KeyRight, kShift, nullptr, u"Z\U0001F600", 3},
      {KeyBackspace, kNone, nullptr, u"Z", 1},   // the selected pair goes whole
      {0, kNone, u"\U0001F600", u"Z\U0001F600", 3},
      {KeyBackspace, kNone, nullptr, u"Z", 1},   // and by back space too
  };
  int expected_changes = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(int(&s - steps));
    if (s.typed) f->insert(s.typed);
    else EXPECT_TRUE(f->key_down(s.key, s.modifiers));
    EXPECT_EQ(f->text(), s.text);
    EXPECT_EQ(f->caret(), s.caret);
    if (s.typed || s.key == KeyBackspace || s.key == KeyDel) ++expected_changes;
  }
  EXPECT_EQ(changes, expected_changes);
  // Up and Down belong to the screen in a one-line field; Enter and the
  // soft keys too.
  EXPECT_FALSE(f->key_down(KeyUp, kNone));
  EXPECT_FALSE(f->key_down(KeyEnter, kNone));
  EXPECT_FALSE(f->key_down(KeySoftLeft, kNone));
}

TEST_F(TextFieldTest, Clipboard) {
  auto f = make(kSingle);
  std::u16string clipboard;
  f->read_clipboard = [&] { return clipboard; };
  f->write_clipboard = [&](const std::u16string& t) { clipboard = t; };
  f->set_text(u"hello world");
  f->select(0, 5);
  f->key_down(KeyA + 2, kCtrl);  // C
  EXPECT_EQ(clipboard, u"hello");
  f->key_down(KeyA + 23, kCtrl);  // X
  EXPECT_EQ(f->text(), u" world");
  f->caret_to_end();
  f->key_down(KeyA + 21, kCtrl);  // V
  EXPECT_EQ(f->text(), u" worldhello");
  f->key_down(KeyA, kCtrl);
  EXPECT_EQ(f->selection_start(), 0u);
  EXPECT_EQ(f->selection_end(), 11u);
  clipboard = u"line\nbreak";
  f->key_down(KeyA + 21, kCtrl);
  EXPECT_EQ(f->text(), u"linebreak");
}

TEST_F(TextFieldTest, WrappingFieldBreaksWordsAndMovesByLines) {
  // 10 characters fit in 50 + 4 pixels of padding.
  auto f = make(kWrapping, 54, 40);
  f->set_text(u"one two three\r\nfour");
  EXPECT_EQ(f->text(), u"one two three\nfour");
  f->select(0, 0);
  f->key_down(KeyDown, kNone);  // "three" starts the second line
  EXPECT_EQ(f->caret(), 8u);
  f->key_down(KeyDown, kNone);
  EXPECT_EQ(f->caret(), 14u);
  f->key_down(KeyEnd, kNone);  // end of "four"
  EXPECT_EQ(f->caret(), 18u);
  f->key_down(KeyUp, kNone);
  EXPECT_EQ(f->caret(), 12u);
  EXPECT_TRUE(f->key_down(KeyEnter, kNone));
  EXPECT_EQ(f->text(), u"one two thre\ne\nfour");
}

TEST_F(TextFieldTest, CaretStaysInViewByScrolling) {
  // A single line 20 pixels inside scrolls sideways...
  auto line = make(kSingle, 24, 14);
  line->set_text(u"abcdefgh");  // 40 pixels
  EXPECT_EQ(line->scroll_x(), 40 - 20 + 1);
  EXPECT_EQ(line->caret_rect().x, 12 + 19);
  line->key_down(KeyHome, kNone);
  EXPECT_EQ(line->scroll_x(), 0);
  // ...a wrapping field up and down, a line at a time.
  auto lines = make(kWrapping, 54, 14);
  lines->set_text(u"a\nb\nc");
  EXPECT_EQ(lines->scroll_y(), 20);
  EXPECT_EQ(lines->caret_rect().y, 22);
  lines->key_down(KeyUp, kNone);
  lines->key_down(KeyUp, kNone);
  EXPECT_EQ(lines->scroll_y(), 0);
}

TEST_F(TextFieldTest, PenPlacesTheCaretAndDragSelects) {
  auto f = make(kSingle);
  f->set_text(u"abcdef");
  // A press nearer the right half of a character goes after it.
  f->pen_down(12 + 5 * 2 + 1, 25);
  EXPECT_EQ(f->caret(), 2u);
  f->pen_down(12 + 5 * 2 + 3, 25);
  EXPECT_EQ(f->caret(), 3u);
  f->pen_move(12 + 5 * 5, 25);
  EXPECT_EQ(f->selection_start(), 3u);
  EXPECT_EQ(f->selection_end(), 5u);
}

TEST_F(TextFieldTest, DrawsBackgroundTextSelectionAndCaret) {
  auto f = make(kSingle, 30, 14);
  f->set_text(u"ab");
  f->select(1, 2);
  draw(*f);
  EXPECT_EQ(at(9, 20), kOutside);  // outside is untouched
  EXPECT_EQ(at(10, 20), kWhite);   // padding in the background
  EXPECT_EQ(at(39, 33), kWhite);
  EXPECT_EQ(at(40, 20), kOutside);
  EXPECT_EQ(at(12, 25), kInk);     // "a", a box from the line top to the baseline
  EXPECT_EQ(at(12, 30), kWhite);   // below the baseline
  EXPECT_EQ(at(17, 25), kWhite);   // "b" is selected: a light glyph in a dark cell
  EXPECT_EQ(at(21, 25), kBlack);   // the glyph's gap column in the dark cell
  EXPECT_EQ(at(22, 23), kBlack);   // the caret after "b"
  draw(*f, false);
  EXPECT_EQ(at(22, 23), kWhite);   // blinked off
}

// The input method's text shows at the caret, underlined, with its own
// cursor: also where the caret is at 0, as it is in every empty field.
TEST_F(TextFieldTest, CompositionIsDrawnAtTheCaret) {
  const struct {
    const char16_t* text;
    size_t caret;
    int composed_at;  // x where the composition starts
  } cases[] = {{u"", 0, 12}, {u"xy", 0, 12}, {u"xy", 1, 17}, {u"xy", 2, 22}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(&c - cases));
    auto f = make(kSingle, 46, 14);
    f->set_text(c.text);
    f->select(c.caret, c.caret);
    f->set_composition(u"ab", 1);
    draw(*f);
    const int x = c.composed_at;
    EXPECT_EQ(at(x, 25), kInk);           // "a"
    EXPECT_EQ(at(x + 6, 25), kInk);       // "b" (the caret covers its first column)
    EXPECT_EQ(at(x, 31), kBlack);         // the underline, one below the baseline
    EXPECT_EQ(at(x + 9, 31), kBlack);
    EXPECT_EQ(at(x + 10, 31), kWhite);
    EXPECT_EQ(f->caret_rect().x, x + 5);  // the composition's own cursor
    EXPECT_EQ(at(x + 5, 23), kBlack);
    // What follows the caret moves behind the composition.
    if (c.caret < std::u16string_view(c.text).size()) {
      EXPECT_EQ(at(x + 10, 25), kInk);
    }
    // Committing ends it.
    f->insert(u"ab");
    EXPECT_TRUE(f->composition().empty());
    EXPECT_EQ(f->caret(), c.caret + 2);
  }
}

// A character outside the basic plane is one glyph and one step of the
// cursor, never two halves of a surrogate pair.
TEST_F(TextFieldTest, CompositionKeepsSurrogatePairsWhole) {
  auto f = make(kSingle, 46, 14);
  f->set_composition(u"\U0001F600\U00020000", 1);  // a cursor inside the first pair
  EXPECT_EQ(f->composition_cursor(), 2u);
  draw(*f);
  EXPECT_EQ(at(12, 25), kInk);
  EXPECT_EQ(at(16, 25), kWhite);  // the first glyph's gap: it is 5 wide
  EXPECT_EQ(at(18, 25), kInk);    // the second character, one glyph on
  EXPECT_EQ(at(21, 31), kBlack);  // the underline covers two glyphs, no more
  EXPECT_EQ(at(22, 31), kWhite);
  EXPECT_EQ(f->caret_rect().x, 17);
  f->set_composition(u"\U0001F600\U00020000", 4);
  EXPECT_EQ(f->caret_rect().x, 22);
}

}  // namespace
}  // namespace teldora
