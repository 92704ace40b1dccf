#include <gtest/gtest.h>

#include "gfx/fill_op.h"
#include "gfx/font_description.h"
#include "gfx/rect_ops.h"
#include "ui/rich_text_element.h"
#include "ui/text_element.h"
#include "ui_test_util.h"

namespace teldora {
namespace {

using test::UiTest;
using test::add;
using test::pin;

// The box font at size 12: cells 16 high, glyphs 8 wide.
FontRef box_font(int32_t size = 12) {
  FontDescription font_description;
  font_description.size = size;
  font_description.face = u"Box";
  return make_font(font_description);
}

// Which rows of the surface have any pixel other than the ground.
std::vector<bool> painted_rows(const RenderSurface& s, uint16_t ground = 0) {
  std::vector<bool> rows;
  for (int32_t y = 0; y < s.size().y; ++y) {
    bool any = false;
    for (int32_t x = 0; x < s.size().x; ++x) any = any || s.target()->at(x, y) != ground;
    rows.push_back(any);
  }
  return rows;
}

struct TextBox {
  Element root;
  TextElement* text = nullptr;
  explicit TextBox(const std::u16string& content, Point size, VAlign valign, bool wrap,
                   bool ellipsis) {
    text = add(root, std::make_unique<TextElement>());
    pin(*text, {0, 0}, size);
    text->set_font(box_font());
    text->set_own_text(content);
    text->set_color(Rgba{255, 255, 255, 255});
    text->set_valign(valign);
    text->set_halign(HAlign::Left);
    text->set_wrap(wrap);
    text->set_ellipsis(ellipsis);
    test::layout(root, size);
  }
  RenderSurface draw() {
    RenderSurface s(root.size());
    apply_rect(s, {0, 0}, s.size(), FillOp::with_pixel(0));
    root.draw_element(s, {0, 0});
    return s;
  }
};

TEST_F(UiTest, BoxFontMetricsTheseTestsRelyOn) {
  const FontRef font = box_font();
  EXPECT_EQ(font->height(), 16);
  EXPECT_EQ(measure_text(font, u"ab", -1, nullptr).x, 16);
}

TEST_F(UiTest, GrownTextMeasuresItsTextAndLines) {
  TextBox box(u"abc", {0, 0}, VAlign::Center, false, false);
  box.text->set_grow(true, true);
  EXPECT_EQ(box.text->natural_x().natural, 24);
  EXPECT_EQ(box.text->natural_x().minimum, 24);
  test::layout(box.root, {100, 100});
  EXPECT_EQ(box.text->natural_y().natural, 16);
  EXPECT_EQ(box.text->w(), 24);
  EXPECT_EQ(box.text->h(), 16);

  // Without grow the text does not size the element.
  box.text->set_grow(false);
  EXPECT_EQ(box.text->natural_x().natural, 0);
}

TEST_F(UiTest, WrappedTextBreaksAtTheWidthAndAlignsItsBlock) {
  // Two words (5 characters, 40 pixels) per line: three lines.
  TextBox box(u"aa bb cc dd ee ff", {40, 40}, VAlign::Bottom, true, false);
  ASSERT_EQ(box.text->lines().size(), 3u);
  EXPECT_EQ(box.text->lines()[1], (TextLine{6, 5}));
  // Bottom-aligned: 48 pixels of text in 40, so the first line starts at -8
  // and its glyphs (13 rows from the cell's top) end at row 4.
  const std::vector<bool> rows = painted_rows(box.draw());
  EXPECT_TRUE(rows[4]);
  EXPECT_FALSE(rows[5]);
  EXPECT_FALSE(rows[7]);
  EXPECT_TRUE(rows[8]);
  EXPECT_TRUE(rows[24]);
}

TEST_F(UiTest, WrapAndEllipsisEndWithAnEllipsisAtTheBottom) {
  // Four lines of 16 in a box 40 high: lines at 0 and 16, then the third
  // would end at 48, so one ellipsis sits at the bottom of the box instead.
  TextBox box(u"aa bb cc dd ee ff gg hh", {40, 40}, VAlign::Top, true, true);
  ASSERT_EQ(box.text->lines().size(), 4u);
  const RenderSurface s = box.draw();
  const std::vector<bool> rows = painted_rows(s);
  EXPECT_TRUE(rows[0]);
  EXPECT_TRUE(rows[16]);
  EXPECT_FALSE(rows[38]);  // a third line at 32 would reach row 44
  // The ellipsis: one glyph at the left, its cell bottom-aligned (24..40).
  EXPECT_TRUE(s.target()->at(2, 36));
  EXPECT_FALSE(s.target()->at(20, 36));

  // Without ellipsis the third line is drawn whole where it starts.
  TextBox plain(u"aa bb cc dd ee ff gg hh", {40, 40}, VAlign::Top, true, false);
  const RenderSurface whole = plain.draw();
  EXPECT_TRUE(painted_rows(whole)[38]);
  EXPECT_TRUE(whole.target()->at(26, 34));  // the second word of the third line
}

TEST_F(UiTest, WrappedLinesFollowANewWidth) {
  TextBox box(u"aa bb cc dd", {88, 40}, VAlign::Top, true, false);
  ASSERT_EQ(box.text->lines().size(), 1u);
  box.text->set_design_size({40, 40});
  box.root.set_horizontal(0, 40);
  box.text->set_horizontal(0, 40);
  EXPECT_EQ(box.text->lines().size(), 2u);
}

TEST_F(UiTest, SettingTheCurrentTextMarksNothing) {
  TextBox box(u"same", {40, 20}, VAlign::Center, false, false);
  box.draw();
  ASSERT_FALSE(box.root.dirty());
  box.text->set_own_text(u"same");
  box.text->set_color(box.text->color());
  box.text->set_font(box.text->font());
  EXPECT_FALSE(box.root.dirty());
  box.text->set_own_text(u"other");
  EXPECT_TRUE(box.root.dirty());
  EXPECT_FALSE(box.root.layout_pending());  // no grow: the size cannot change
  box.text->set_grow(true);
  box.text->set_own_text(u"longer text");
  EXPECT_TRUE(box.root.layout_pending());
}

TEST_F(UiTest, TextPropertiesFromTheSkin) {
  skin().language().parse(u"caption_ok=Okay\n");
  auto root = build(u"Texts");
  auto* label = static_cast<TextElement*>(root->find_descendant(u"label"));
  auto* odd = static_cast<TextElement*>(root->find_descendant(u"odd"));
  ASSERT_TRUE(label && odd);
  EXPECT_EQ(label->text(), u"Okay");
  EXPECT_EQ(label->color(), (Rgba{8, 124, 136, 255}));
  EXPECT_EQ(label->halign(), HAlign::Right);
  EXPECT_EQ(label->valign(), VAlign::Bottom);
  EXPECT_TRUE(label->wrap() && label->grow() && label->ellipsis());
  EXPECT_FALSE(label->grow_min());
  EXPECT_EQ(label->font()->height(), 16);
  // Words that are not alignment words fall back to centred.
  EXPECT_EQ(odd->halign(), HAlign::Center);
  EXPECT_EQ(odd->valign(), VAlign::Center);
  EXPECT_EQ(odd->font(), empty_font());
}

TEST_F(UiTest, RichTextFromTheSkinFlowsChildrenBeforeItsText) {
  auto root = build(u"Texts");
  auto* rich = static_cast<RichTextElement*>(root->find_descendant(u"rich"));
  ASSERT_TRUE(rich);
  ASSERT_EQ(rich->runs().size(), 2u);
  EXPECT_EQ(rich->runs()[0].kind, RichTextElement::TextRun::Kind::Element);
  // Not wrapping: the newline became a space.
  EXPECT_EQ(rich->runs()[1].text, u"one two");

  rich->clear_text();
  ASSERT_EQ(rich->runs().size(), 1u);
  ASSERT_EQ(rich->child_count(), 1u);
  EXPECT_EQ(rich->child(0)->id(), u"icon");
}

// Element runs of 10, 10, 10 and 25 in a justified, wrapping width of 50:
// the first line spreads its 20 free pixels as offsets 0, 10, 20; the last
// line gets none.
TEST_F(UiTest, RichTextJustifySpreadsTheFreeRoom) {
  Element root;
  auto* rich = add(root, std::make_unique<RichTextElement>());
  rich->set_wrap(true);
  rich->set_halign(HAlign::Justify);
  pin(*rich, {0, 0}, {50, 40});
  std::vector<Element*> parts;
  for (int32_t w : {10, 10, 10, 25}) {
    auto part = std::make_unique<Element>();
    part->set_design_size({w, 8});
    parts.push_back(add(*rich, std::move(part)));
  }
  test::layout(root, {50, 40});
  ASSERT_EQ(rich->lines().size(), 2u);
  EXPECT_EQ(parts[0]->x(), 0);
  EXPECT_EQ(parts[1]->x(), 20);
  EXPECT_EQ(parts[2]->x(), 40);
  EXPECT_EQ(parts[3]->x(), 0);
  // Lines stack, centred in the box by default: (40 - 16) / 2 = 12.
  EXPECT_EQ(parts[0]->y(), 12);
  EXPECT_EQ(parts[3]->y(), 20);

  // Hiding a child takes it out of the flow: 10 + 10 + 25 now fit on one
  // line, which is the last, so nothing is spread.
  parts[1]->set_visible(false);
  test::layout(root, {50, 40});
  ASSERT_EQ(rich->lines().size(), 1u);
  EXPECT_EQ(parts[2]->x(), 10);
  EXPECT_EQ(parts[3]->x(), 20);
}

TEST_F(UiTest, RichTextAlignsAndReusesItsWordsByPosition) {
  Element root;
  auto* rich = add(root, std::make_unique<RichTextElement>());
  rich->set_wrap(true);
  rich->set_halign(HAlign::Right);
  pin(*rich, {0, 0}, {100, 48});
  rich->add_text(u"aa bb cc", box_font(), Rgba{1, 2, 3, 255});
  test::layout(root, {100, 48});
  ASSERT_EQ(rich->child_count(), 1u);
  Element* first = rich->child(0);
  EXPECT_EQ(static_cast<TextElement*>(first)->text(), u"aa bb cc");
  EXPECT_EQ(static_cast<TextElement*>(first)->color(), (Rgba{1, 2, 3, 255}));
  EXPECT_EQ(first->x(), 100 - 64);  // right-aligned
  EXPECT_EQ(first->w(), 64);
  EXPECT_EQ(first->h(), 16);

  // Narrower: two lines; the first word element is kept for the first one.
  rich->set_design_size({40, 48});
  test::layout(root, {40, 48});
  ASSERT_EQ(rich->child_count(), 2u);
  EXPECT_EQ(rich->child(0), first);
  EXPECT_EQ(static_cast<TextElement*>(first)->text(), u"aa bb");
  EXPECT_EQ(static_cast<TextElement*>(rich->child(1))->text(), u"cc");
  EXPECT_EQ(rich->child(1)->x(), 40 - 16);
  EXPECT_EQ(rich->child(1)->y(), 8 + 16);

  // Wide again: the word no longer needed goes.
  rich->set_design_size({100, 48});
  test::layout(root, {100, 48});
  EXPECT_EQ(rich->child_count(), 1u);
  EXPECT_EQ(rich->child(0), first);

  rich->set_own_text(u"new");
  test::layout(root, {100, 48});
  ASSERT_EQ(rich->child_count(), 1u);
  EXPECT_EQ(static_cast<TextElement*>(rich->child(0))->text(), u"new");
}

TEST_F(UiTest, RichTextJustifiedWordsKeepTheirBreakCharacter) {
  Element root;
  auto* rich = add(root, std::make_unique<RichTextElement>());
  rich->set_halign(HAlign::Justify);
  rich->set_grow(true);
  rich->add_text(u"ab cd\u200Be", box_font(), Rgba{});
  test::layout(root, {200, 50});
  ASSERT_EQ(rich->child_count(), 3u);
  EXPECT_EQ(static_cast<TextElement*>(rich->child(0))->text(), u"ab ");
  EXPECT_EQ(static_cast<TextElement*>(rich->child(1))->text(), u"cd\u200B");
  EXPECT_EQ(static_cast<TextElement*>(rich->child(2))->text(), u"e");
  // One line, the last: no spreading.
  EXPECT_EQ(rich->child(1)->x(), rich->child(0)->w());
  EXPECT_EQ(rich->natural_y().natural, 16);
}

}  // namespace
}  // namespace teldora
