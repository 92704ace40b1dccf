/*
 * Maps words to enum values and back by their position in a table, and reads a number from the
 * start of a text. The word parsers go through lookup_as to lookup, a linear search, so an enum's
 * numbering and the order of its table must change together. parse_leading_number stands apart: it
 * rebuilds the number in ASCII and lets std::from_chars convert it.
 */
#include "skin/vocabulary.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace teldora {

namespace {

// The first match wins, so a word entered twice would give only its lower index.
template <size_t N>
std::optional<int> lookup(const std::array<std::u16string_view, N>& words,
                          std::u16string_view text) {
  for (size_t i = 0; i < N; ++i) {
    if (words[i] == text) return static_cast<int>(i);
  }
  return std::nullopt;
}

// The word's place in words as an enum value of the vocabulary.
template <typename Enum, size_t N>
std::optional<Enum> lookup_as(const std::array<std::u16string_view, N>& words,
                              std::u16string_view text) {
  const std::optional<int> i = lookup(words, text);
  if (!i) return std::nullopt;
  return static_cast<Enum>(*i);
}

// Indexed by the enum values.
constexpr std::array<std::u16string_view, 8> kAnchors = {
    u"MIN_SIDE",          u"BOTH_SIDE",        u"MAX_SIDE",         u"RATIO",
    u"CENTER",            u"MIN_SIDE_NO_SIZE", u"MAX_SIDE_NO_SIZE", u"BOTH_SIDE_NO_SIZE",
};
constexpr std::array<std::u16string_view, 4> kHAligns = {u"LEFT", u"CENTER", u"RIGHT", u"JUSTIFY"};
// The middle word is VCENTER, so "CENTER" names a horizontal alignment but gives none here.
constexpr std::array<std::u16string_view, 3> kVAligns = {u"TOP", u"VCENTER", u"BOTTOM"};
constexpr std::array<std::u16string_view, 7> kTransitions = {
    u"scale", u"pop", u"right", u"bottom", u"left", u"top", u"flip"};

bool is_digit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

std::optional<Anchor> parse_anchor(std::u16string_view text) {
  return lookup_as<Anchor>(kAnchors, text);
}

std::optional<HAlign> parse_halign(std::u16string_view text) {
  return lookup_as<HAlign>(kHAligns, text);
}
std::optional<VAlign> parse_valign(std::u16string_view text) {
  return lookup_as<VAlign>(kVAligns, text);
}

std::optional<TransitionKind> parse_transition(std::u16string_view text) {
  return lookup_as<TransitionKind>(kTransitions, text);
}

std::u16string_view transition_name(TransitionKind kind) {
  // There is no range check: kind must be one of the enumerators, 0 to 6, or the read runs past
  // the table.
  return kTransitions[static_cast<size_t>(kind)];
}

std::optional<ElementKind> parse_element_type(std::u16string_view text) {
  return lookup_as<ElementKind>(kElementTypeNames, text);
}

std::u16string_view element_type_name(ElementKind kind) {
  // As in transition_name, the index is unchecked; kind must lie in 0 to 13.
  return kElementTypeNames[static_cast<size_t>(kind)];
}

bool is_element_type_name(std::u16string_view text) {
  return parse_element_type(text).has_value();
}

double parse_leading_number(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  bool negative = false;
  // The sign is kept out of the ASCII copy because from_chars rejects a leading plus; it is
  // applied at the very end.
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  // Collect the number in ASCII for from_chars, which is locale-free.
  std::string ascii;
  size_t mantissa_digits = 0;
  while (i < text.size() && is_digit(text[i])) ascii.push_back(static_cast<char>(text[i++])), ++mantissa_digits;
  // A point needs a digit on at least one side: "5." gives 5 and ".5" gives 0.5, but a lone "." is
  // left unread.
  if (i < text.size() && text[i] == u'.') {
    size_t j = i + 1;
    std::string fraction = ".";
    while (j < text.size() && is_digit(text[j])) fraction.push_back(static_cast<char>(text[j++]));
    // The fraction already holds its point, so a size above 1 means that digits followed.
    if (fraction.size() > 1 || mantissa_digits > 0) {
      mantissa_digits += fraction.size() - 1;
      ascii += fraction;
      i = j;
    }
  }
  // Texts such as "-", "." and "e5" end here, before an exponent is looked at.
  if (mantissa_digits == 0) return 0.0;
  bool exponent_negative = false;
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) {
      exponent_negative = text[j] == u'-';
      exponent.push_back(static_cast<char>(text[j++]));
    }
    const size_t digits_start = j;
    while (j < text.size() && is_digit(text[j])) exponent.push_back(static_cast<char>(text[j++]));
    if (j > digits_start) ascii += exponent;  // "1e" is just 1
  }
  double value = 0.0;
  const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  // On this error from_chars leaves value unchanged, so the result is set by the exponent's sign:
  // "1e999" becomes infinity and "1e-999" becomes 0.
  if (result.ec == std::errc::result_out_of_range) {
    value = exponent_negative ? 0.0 : std::numeric_limits<double>::infinity();
  }
  return negative ? -value : value;
}

}  // namespace teldora
