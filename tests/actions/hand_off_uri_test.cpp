// What a contact's value becomes on its way to the desktop: exactly one
// number or address, escaped for its URI scheme, or nothing at all.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "actions/hand_off_uri.h"
#include "platform/utf.h"

namespace teldora::actions {
namespace {

// A row gives a raw value and the exact text expected for it, so the form of an escape is pinned
// too, such as the capital F in %2F.
struct Case {
  std::u16string value;
  std::optional<std::u16string> uri;  // none: refused
};

// Turns both outcomes into plain text, so a failure prints a readable address or "(refused)"
// instead of an optional of UTF-16.
std::string shown(const std::optional<std::u16string>& uri) { return uri ? to_utf8(*uri) : "(refused)"; }

// build is a plain function pointer, which lets one comparison serve all four builders; the trace
// names the row by its value.
void check(const Case& c, std::optional<std::u16string> (*build)(std::u16string_view)) {
  SCOPED_TRACE(to_utf8(c.value));
  EXPECT_EQ(shown(build(c.value)), shown(c.uri));
}

// Outer blanks are dropped and inner ones become %20, so the grouping of a number survives. '/'
// and '#' are escaped, while '+', '*', parentheses, dots and dashes stay as they are.
TEST(HandOffUri, TelKeepsTheNumberAsWrittenAndEscapesWhatTheSchemeReserves) {
  // A plus is accepted only in front and needs digits after it. A tab or line break is refused
  // even where a blank would be escaped, and "555%201234" is refused rather than decoded or
  // escaped a second time. The last two rows fix the length limit: kMostNumberUnits digits pass,
  // one more does not.
  const Case cases[] = {
      {u"+49 30 1234567", u"tel:+49%2030%201234567"},
      {u"030-123 45", u"tel:030-123%2045"},
      {u"(030) 123.45", u"tel:(030)%20123.45"},
      {u"030/1234567", u"tel:030%2F1234567"},
      {u"  5551234  ", u"tel:5551234"},
      {u"*31#5551234", u"tel:*31%235551234"},
      // A leading dash is part of the number, never an option: the
      // argument begins with "tel:".
      {u"-5551234", u"tel:-5551234"},
      {u"", std::nullopt},
      {u"   ", std::nullopt},
      {u"--help", std::nullopt},
      {u"+", std::nullopt},
      {u"49+30", std::nullopt},
      {u"5551234,5554321", std::nullopt},
      {u"5551234;5554321", std::nullopt},
      {u"5551234?body=hi", std::nullopt},
      {u"5551234&x", std::nullopt},
      {u"5551234\r\n5554321", std::nullopt},
      {u"555\t1234", std::nullopt},
      {u"555%201234", std::nullopt},
      {u"1-800-FLOWERS", std::nullopt},
      {u"\u0665\u0665\u0665", std::nullopt},  // digits of another script
      {std::u16string(kMostNumberUnits, u'5'), u"tel:" + std::u16string(kMostNumberUnits, u'5')},
      {std::u16string(kMostNumberUnits + 1, u'5'), std::nullopt},
  };
  for (const Case& c : cases) check(c, tel_uri);
}

// An accepted number is escaped just as for tel; only the scheme in front differs.
TEST(HandOffUri, SmsTakesOneRecipientOnly) {
  const Case cases[] = {
      {u"+49 30 1234567", u"sms:+49%2030%201234567"},
      // RFC 5724 reads a comma as a second recipient and '?' as the body.
      {u"+4930,+4940", std::nullopt},
      {u"+4930?body=pay%20now", std::nullopt},
  };
  for (const Case& c : cases) check(c, sms_uri);
}

// A leading "mailto:" in either case is taken off and written once in lower case, while the
// address keeps its own case. '%' must itself be escaped, or "a%b" would be misread as the start
// of an escape. Other scripts are escaped byte by byte: U+00FC is C3 BC in UTF-8 and becomes
// %C3%BC, before and after the '@' alike.
TEST(HandOffUri, MailtoTakesOneAddressAndNothingAfterIt) {
  // '?' and '&' are refused, not escaped, while '/', '=' and '#' are escaped. A leading dash
  // passes because the scheme precedes it; "--help" fails for want of an '@'. Outer blanks are
  // trimmed but a final line break refuses the whole value. The lone surrogate D800 has no UTF-8
  // form. The last row is 250 + 5 = 255 units and is refused for its length alone.
  const Case cases[] = {
      {u"anna@example.org", u"mailto:anna@example.org"},
      {u" Anna.Berg+news@mail.example.org ", u"mailto:Anna.Berg+news@mail.example.org"},
      {u"mailto:anna@example.org", u"mailto:anna@example.org"},
      {u"MAILTO:anna@example.org", u"mailto:anna@example.org"},
      // Characters a local part may hold but a URI reserves.
      {u"a%b@example.org", u"mailto:a%25b@example.org"},
      {u"a/b=c#d@example.org", u"mailto:a%2Fb%3Dc%23d@example.org"},
      {u"o'neil@example.org", u"mailto:o'neil@example.org"},
      // Other scripts, as UTF-8.
      {u"j\u00fcrgen@beispiel.de", u"mailto:j%C3%BCrgen@beispiel.de"},
      {u"anna@b\u00fccher.example", u"mailto:anna@b%C3%BCcher.example"},
      {u"\u0430\u043d\u043d\u0430@\u043f\u0440\u0438\u043c\u0435\u0440.\u0440\u0444",
       u"mailto:%D0%B0%D0%BD%D0%BD%D0%B0@%D0%BF%D1%80%D0%B8%D0%BC%D0%B5%D1%80.%D1%80%D1%84"},
      // A shared card must not attach a file or add hidden recipients.
      {u"a@b.example?attach=/home/anna/.ssh/id_rsa&bcc=eve@evil.example", std::nullopt},
      {u"a@b.example?subject=hi", std::nullopt},
      {u"a?bcc=eve@evil.example@b.example", std::nullopt},
      {u"a&b@example.org", std::nullopt},
      {u"anna@example.org,eve@evil.example", std::nullopt},
      {u"anna@example.org;eve@evil.example", std::nullopt},
      {u"anna@example.org eve@evil.example", std::nullopt},
      {u"anna@example.org\r\nBcc: eve@evil.example", std::nullopt},
      {u"anna@example.org\n", std::nullopt},
      {u"Anna <anna@example.org>", std::nullopt},
      {u"\"anna berg\"@example.org", std::nullopt},
      {u"anna@[192.0.2.1]", std::nullopt},
      {u"-anna@example.org", u"mailto:-anna@example.org"},
      {u"--help", std::nullopt},
      {u"anna", std::nullopt},
      {u"@example.org", std::nullopt},
      {u"anna@", std::nullopt},
      {u"anna@@example.org", std::nullopt},
      {u".anna@example.org", std::nullopt},
      {u"an..na@example.org", std::nullopt},
      {u"anna@example..org", std::nullopt},
      {u"anna@-example.org", std::nullopt},
      {u"anna@exa_mple.org", std::nullopt},
      {u"anna\u0085@example.org", std::nullopt},
      {std::u16string(u"anna\xD800@example.org"), std::nullopt},
      {std::u16string(250, u'a') + u"@b.de", std::nullopt},
  };
  for (const Case& c : cases) check(c, mailto_uri);
}

TEST(HandOffUri, WebAddressesEscapeBlanksAndRefuseControls) {
  const Case cases[] = {
      {u"https://example.org/a b", u"https://example.org/a%20b"},
      {u"  example.org  ", u"example.org"},
      {u"https://example.org/\u00fcber", u"https://example.org/\u00fcber"},
      {u"", std::nullopt},
      {u"https://example.org/\r\nx", std::nullopt},
  };
  for (const Case& c : cases) check(c, web_address);
}

}  // namespace
}  // namespace teldora::actions
