#pragma once
// The addresses that the hand-offs give to the desktop, built from a
// contact's value: exactly one phone number or one e-mail address, every
// character that the URI scheme reserves percent-encoded (tel: RFC 3966,
// sms: RFC 5724, mailto: RFC 6068). A value that is anything else (several
// addresses, a query or header part, control characters, a display name
// around the address) gives none, so that no shared card can add a
// recipient, a Bcc or an attachment to what the user asked for.

#include <optional>
#include <string>
#include <string_view>

namespace teldora::actions {

// The number as the user stored it, without its outer blanks, when it is
// one phone number: digits with the separators people write (blank, '-',
// '.', '(', ')', '/'), '*' and '#', and '+' only in front; at least one
// digit, at most kMostNumberUnits units. None otherwise (letters, ',' or
// ';' between numbers, control characters).
std::optional<std::u16string> phone_number(std::u16string_view value);
inline constexpr size_t kMostNumberUnits = 64;

// "tel:" / "sms:" + the number with blanks, '/' and '#' percent-encoded;
// the other characters stay as written.
std::optional<std::u16string> tel_uri(std::u16string_view number);
std::optional<std::u16string> sms_uri(std::u16string_view number);

// "mailto:" + one address local@domain (a leading "mailto:" in the value is
// dropped), its UTF-8 percent-encoded outside the characters RFC 6068
// leaves as they are. Local parts and domains in other scripts are taken
// (RFC 6532); quoted local parts, address literals, and '?', '&', ',' and
// ';' anywhere are refused. At most 254 characters.
std::optional<std::u16string> mailto_uri(std::u16string_view address);

// A web address as the browser gets it: without outer blanks, inner blanks
// as %20; none when it is empty or holds control characters. Which schemes
// are opened is the file layer's open_url rule (http and https).
std::optional<std::u16string> web_address(std::u16string_view address);

}  // namespace teldora::actions
