#pragma once
// The hand-offs: Teldora never places a call or sends a message itself; it
// gives the number or address to the desktop's handler of its URI scheme
// (tel:, sms:, mailto:, http and https) through the launcher and steps
// aside. The application pauses after a successful hand-off, so that it
// does not keep drawing while the phone, messaging or browser window is in
// front.
//
// Each value must be one number or one address (actions/hand_off_uri.h);
// it reaches the handler percent-encoded, as one argument of xdg-open.
//
// Each returns false when nothing was handed over (an empty or unusable
// value, no handler for the scheme, the handler could not be started); the
// caller then keeps what the user typed and says so.

#include <string>

namespace teldora::actions {

// tel: + the number; false (and nothing started) when the desktop has no
// handler for tel: addresses.
bool make_call(const std::u16string& number);
// The chat program of the setting "InstallDir" under
// "HKEY_LOCAL_MACHINE\Software\Apps\Quarn Parley" when it is there (the
// program "Parley" in that folder, given "open:" + the number; the
// application does not pause); else sms: + the number to its handler.
bool send_sms(const std::u16string& number);
// mailto: + the address to the handler of mailto: addresses.
bool send_email(const std::u16string& address);
// An http or https address to the browser (one without a scheme gets
// http://).
bool open_link(const std::u16string& address);

}  // namespace teldora::actions
