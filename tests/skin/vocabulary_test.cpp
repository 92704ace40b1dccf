// The words of skins: whole, exact, case-sensitive matches with their
// numbers, and the fall-backs the callers rely on.

#include "skin/vocabulary.h"

#include <gtest/gtest.h>

#include <cmath>

#include "skin/node_exceptions.h"

namespace teldora {
namespace {

// Each unit is cut down to one char, which is exact for ASCII only. That is enough here, as the
// result goes into trace messages and is not compared.
std::string narrow(std::u16string_view text) { return std::string(text.begin(), text.end()); }

// A parse function read as the number the word stands for in skin files.
template <auto parse>
std::optional<int> as_number(std::u16string_view text) {
  // Wrapping each parser this way gives them all one function type, so words of different enums
  // can share a table. An unknown word stays empty rather than becoming some number.
  const auto value = parse(text);
  if (!value) return std::nullopt;
  return static_cast<int>(*value);
}

// Besides the right words the table holds near misses: other case, a blank before or after, a word
// cut short, and words of a neighbouring table. CENTER shows why the tables must stay apart: it is
// 4 as an anchor, 1 as a horizontal alignment and unknown as a vertical one, where the word is
// VCENTER.
TEST(Vocabulary, WordsGiveTheirNumbersAndNothingElseMatches) {
  using Parse = std::optional<int> (*)(std::u16string_view);
  const struct {
    const char* table;
    Parse parse;
    std::u16string_view word;
    std::optional<int> number;
  } cases[] = {
      {"anchor", as_number<parse_anchor>, u"MIN_SIDE", 0},
      {"anchor", as_number<parse_anchor>, u"BOTH_SIDE", 1},
      {"anchor", as_number<parse_anchor>, u"MAX_SIDE", 2},
      {"anchor", as_number<parse_anchor>, u"RATIO", 3},
      {"anchor", as_number<parse_anchor>, u"CENTER", 4},
      {"anchor", as_number<parse_anchor>, u"MIN_SIDE_NO_SIZE", 5},
      {"anchor", as_number<parse_anchor>, u"MAX_SIDE_NO_SIZE", 6},
      {"anchor", as_number<parse_anchor>, u"BOTH_SIDE_NO_SIZE", 7},
      {"anchor", as_number<parse_anchor>, u"", std::nullopt},
      {"anchor", as_number<parse_anchor>, u"ratio", std::nullopt},
      {"anchor", as_number<parse_anchor>, u"MIN_SIDE_NO", std::nullopt},
      {"halign", as_number<parse_halign>, u"LEFT", 0},
      {"halign", as_number<parse_halign>, u"CENTER", 1},
      {"halign", as_number<parse_halign>, u"RIGHT", 2},
      {"halign", as_number<parse_halign>, u"JUSTIFY", 3},
      {"halign", as_number<parse_halign>, u"Center", std::nullopt},
      {"halign", as_number<parse_halign>, u"RIGHT ", std::nullopt},
      {"halign", as_number<parse_halign>, u"left", std::nullopt},
      {"halign", as_number<parse_halign>, u"VCENTER", std::nullopt},
      {"valign", as_number<parse_valign>, u"TOP", 0},
      {"valign", as_number<parse_valign>, u"VCENTER", 1},
      {"valign", as_number<parse_valign>, u"BOTTOM", 2},
      {"valign", as_number<parse_valign>, u"CENTER", std::nullopt},
      {"valign", as_number<parse_valign>, u" TOP", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " \"" + narrow(c.word) + "\"");
    EXPECT_EQ(c.parse(c.word), c.number);
  }
}

TEST(Vocabulary, TransitionNames) {
  // The position in this list is the number of the TransitionKind, from 0 for scale to 6 for flip,
  // so the order is part of the check. Both directions are tested, name to kind and kind to name.
  const std::u16string_view names[] = {u"scale", u"pop", u"right", u"bottom", u"left", u"top", u"flip"};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(narrow(names[i]));
    EXPECT_EQ(parse_transition(names[i]), static_cast<TransitionKind>(i));
    EXPECT_EQ(transition_name(static_cast<TransitionKind>(i)), names[i]);
  }
  EXPECT_FALSE(parse_transition(u"Scale"));
  EXPECT_FALSE(parse_transition(u""));
  EXPECT_FALSE(parse_transition(u"fade"));
}

TEST(Vocabulary, ElementTypeNames) {
  // The index doubles as the ElementKind, so kElementTypeNames has to keep the order of the enum;
  // a name inserted in one place only fails here.
  for (size_t i = 0; i < kElementTypeNames.size(); ++i) {
    const auto kind = static_cast<ElementKind>(i);
    SCOPED_TRACE(narrow(kElementTypeNames[i]));
    EXPECT_EQ(parse_element_type(kElementTypeNames[i]), kind);
    EXPECT_EQ(element_type_name(kind), kElementTypeNames[i]);
  }
  EXPECT_FALSE(is_element_type_name(u""));
  EXPECT_FALSE(is_element_type_name(u"Button"));
  EXPECT_FALSE(is_element_type_name(u"list"));
}

// Names and virtual keys are separate ways to a code and may disagree: the name Esc is 8, while
// the escape key arrives as 11, like the backspace key. Case counts here too: code 4 is called
// Left, and LEFT is unknown.
TEST(Vocabulary, KeyNamesThroughTheVocabulary) {
  EXPECT_EQ(parse_key_name(u"CALL_MAKE"), 58);
  EXPECT_EQ(key_code_from_virtual_key(0x72), 58);  // the talk key
  EXPECT_EQ(parse_key_name(u"Esc"), 8);
  EXPECT_EQ(key_code_from_virtual_key(0x1B), 11);  // escape gives Backspace
  EXPECT_EQ(key_code_from_virtual_key(0x08), 11);
  EXPECT_FALSE(parse_key_name(u"LEFT"));
  EXPECT_EQ(key_name(4), u"Left");
}

// The longest number at the start counts and the rest is ignored, so "1,5" is 1. An exponent
// without digits is left off: "1e-" is 1. A sign must touch its number, so "- 1" is 0, and "0x10"
// stops after the zero. Text without a number gives 0, and a value too large gives infinity.
TEST(Vocabulary, LeadingNumberRule) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    std::u16string_view text;
    double value;
  } cases[] = {
      {u"2", 2.0},        {u"0.5", 0.5},     {u"  1.25s", 1.25}, {u"\t3", 3.0},
      {u"+4", 4.0},       {u"-1.5", -1.5},   {u"1e2", 100.0},    {u"2.5E-1", 0.25},
      {u"1e+1", 10.0},    {u"1e", 1.0},      {u"1e-", 1.0},      {u"3.", 3.0},
      {u".5", 0.5},       {u".", 0.0},       {u"abc", 0.0},      {u"", 0.0},
      {u"-", 0.0},        {u"- 1", 0.0},     {u"1,5", 1.0},      {u"1e999", inf},
      {u"1e-999", 0.0},   {u"0x10", 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + narrow(c.text) + "\"");
    // Exact comparison works because the expected fractions, such as 0.25 and 1.25, have exact
    // binary forms, and infinity equals itself.
    EXPECT_EQ(parse_leading_number(c.text), c.value);
  }
}

TEST(NodeExceptions, CarryTheirNames) {
  try {
    // Thrown and caught through the base class, as a caller does that handles all node errors in
    // one place.
    throw NodeNotFoundInSkin(u"ContactForm");
  } catch (const NodeException& e) {
    EXPECT_STREQ(e.what(), "node not found in skin: ContactForm");
  }
  // The constructor takes the place searched first and the wanted name second, while the message
  // puts them the other way round.
  const NodeNotFound not_found(u"list", u"#vlist_normal");
  EXPECT_EQ(not_found.searched_in(), u"list");
  EXPECT_EQ(not_found.wanted(), u"#vlist_normal");
  EXPECT_STREQ(not_found.what(), "node not found: #vlist_normal in list");
  EXPECT_EQ(NodeNotRegistered(u"").type(), u"");
  // The message is narrow text, so each UTF-16 unit outside ASCII turns into one question mark;
  // type() keeps the full name.
  EXPECT_STREQ(NodeNotRegistered(u"w\u00E4\u00F6").what(), "node type not registered: w??");
  EXPECT_EQ(NodeAlreadyRegistered(u"button").type(), u"button");
  EXPECT_EQ(NodeNotFoundInSkin(u"Main").name(), u"Main");
}

}  // namespace
}  // namespace teldora
