// Conversions at the host boundary: round trips, and what broken input
// becomes.

#include "platform/utf.h"

#include <gtest/gtest.h>

namespace teldora {
namespace {

TEST(Utf, RoundTripsAndReplacesWhatIsBroken) {
  const struct {
    std::string utf8;
    std::u16string utf16;
  } both_ways[] = {
      {"", u""},
      {"John", u"John"},
      {"Zo\xC3\xAB \xD0\x96\xD1\x83\xD0\xBA", u"Zoë Жук"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
  };
  for (const auto& c : both_ways) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(from_utf8(c.utf8), c.utf16);
    EXPECT_EQ(to_utf8(c.utf16), c.utf8);
  }
  const struct {
    std::string utf8;
    std::u16string utf16;
  } broken[] = {
      {"a\xFF" "b", u"a\uFFFDb"},          // a byte that starts nothing
      {"\xC3", u"\uFFFD"},                // cut short
      {"\xC0\xAF", u"\uFFFD\uFFFD"},      // an overlong slash
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // a surrogate written as UTF-8
  };
  for (const auto& c : broken) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(from_utf8(c.utf8), c.utf16);
  }
  // An unpaired surrogate becomes U+FFFD on the way out.
  EXPECT_EQ(to_utf8(std::u16string(u"x") + char16_t(0xD800) + u"y"), "x\xEF\xBF\xBDy");
  EXPECT_EQ(to_utf32(std::u16string(1, char16_t(0xDC00)) + u"\U0001F600"),
            std::u32string(U"\uFFFD\U0001F600"));
  EXPECT_EQ(normalize_nfc(u"e\u0301"), u"\u00E9");
}

}  // namespace
}  // namespace teldora
