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

// File names are bytes: whatever a name holds comes back byte for byte, and
// two names that differ only in bytes that are not UTF-8 stay two names.
TEST(Utf, HostBytesRoundTripExactly) {
  const struct {
    std::string bytes;
    std::u16string wide;
  } cases[] = {
      {"Zo\xC3\xAB \xF0\x9F\x98\x80.vcf", u"Zo\u00EB \U0001F600.vcf"},  // valid UTF-8 as from_utf8 reads it
      {"J\xF6rg", u"J\xDCF6rg"},                                          // Latin-1
      {"caf\xC3", u"caf\xDCC3"},                                          // cut short
      {"\xC0\xAF", u"\xDCC0\xDCAF"},                                     // overlong
      {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},                          // a surrogate as UTF-8
      {"\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},               // above U+10FFFF
      {"\xE2\x82x", u"\xDCE2\xDC82x"},                                   // a sequence broken off
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(from_host_bytes(c.bytes), c.wide);
    EXPECT_EQ(to_host_bytes(c.wide), c.bytes);
  }
  EXPECT_NE(from_host_bytes("\xE9t\xE9"), from_host_bytes("\xE8t\xE8"));
  // A surrogate no name from disk holds is no byte.
  EXPECT_EQ(to_host_bytes(std::u16string(u"x") + char16_t(0xD800)), "x\xEF\xBF\xBD");
  EXPECT_EQ(host_name_for_people(from_host_bytes("big\xFF.vcf")), u"big\\xFF.vcf");
}

}  // namespace
}  // namespace teldora
