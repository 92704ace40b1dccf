#include "platform/search_fold.h"

#include <gtest/gtest.h>

#include "platform/utf.h"

namespace teldora {
namespace {

// Pairs a person reads as the same letters fold alike; others do not.
TEST(SearchFold, CaseAndAccentsAreIgnored) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"José", "jose", true},
      {"MÜLLER", "muller", true},
      {"Straße", "STRASSE", true},
      {"Ørsted", "ørsted", true},  // a letter of its own: only the case goes
      {"Ørsted", "orsted", false},
      {"Ёлка", "елка", true},
      {"Ελλάδα", "ΕΛΛΑΔΑ", true},
      {"İstanbul", "istanbul", true},
      {"ﬁle", "file", true},
      {"Ａnna", "anna", true},
      {"Zoë", "Zoe", true},
      {"Jose", "Jesse", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(search_fold(from_utf8(c.a)) == search_fold(from_utf8(c.b)), c.same);
  }
  EXPECT_EQ(search_fold(u""), u"");
  EXPECT_EQ(search_fold(u"+49 (30) 1234"), u"+49 (30) 1234");
}

}  // namespace
}  // namespace teldora
