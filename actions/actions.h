#pragma once
// The hand-offs: Teldora never places a call or sends a message itself; it
// gives the number or address to the desktop's handler of its URI scheme
// (tel:, sms:, mailto:, http and https) through the launcher and steps
// aside. The application pauses after a successful hand-off, so that it
// does not keep drawing while the phone, messaging or browser window is in
// front.
//
// Each returns false when nothing was handed over (an empty or unusable
// value, no handler for the scheme, the handler could not be started); the
// caller then keeps what the user typed and says so.

#include <string>

namespace teldora::actions {

bool make_call(const std::u16string& number);
bool send_sms(const std::u16string& number);
bool send_email(const std::u16string& address);
bool open_link(const std::u16string& address);

}  // namespace teldora::actions
