/*
 * Turns a stored number or address into something the desktop can open, or refuses it before
 * anything is started. Calls, mails and most texts end in hand_off, which looks for a handler,
 * opens the URI and only then pauses the application. Web links go through open_url instead and
 * pause on their own. Whenever a hand-off returns false, a log line has given the reason.
 */
#include "actions/actions.h"

#include "actions/hand_off_uri.h"
#include "foundation/file.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "platform/launcher.h"
#include "shell/application.h"

namespace teldora::actions {

namespace {

constexpr char16_t kChatProgram[] = u"Quarn Parley";
constexpr char16_t kChatFile[] = u"Parley";

// Does nothing when no Application exists.
void pause_application() {
  if (Application* app = Application::instance()) app->pause();
}

// Gives uri to the handler of its scheme; the application pauses once the
// handler has it.
bool hand_off(const std::u16string& scheme, const std::u16string& uri) {
  // Asked before open, so that the log tells a missing handler from a launcher that failed to
  // start.
  if (!launcher().has_handler(scheme)) {
    log() << u"actions: no handler for x-scheme-handler/" << scheme << u"\n";
    return false;
  }
  if (!launcher().open(uri)) {
    log() << u"actions: xdg-open could not be started for " << uri << u"\n";
    return false;
  }
  log() << u"actions: handed over " << uri << u"\n";
  pause_application();
  return true;
}

void refused(const char16_t* what, const std::u16string& value) {
  log() << u"actions: not one " << what << u", nothing handed over: " << value << u"\n";
}

}  // namespace

bool make_call(const std::u16string& number) {
  const std::optional<std::u16string> uri = tel_uri(number);
  if (!uri) {
    refused(u"number", number);
    return false;
  }
  return hand_off(u"tel", *uri);
}

bool send_sms(const std::u16string& number) {
  const std::optional<std::u16string> checked = phone_number(number);
  if (!checked) {
    refused(u"number", number);
    return false;
  }
  std::u16string program;
  if (installed_file(kChatProgram, kChatFile, program)) {
    // The chat program gets the trimmed number unescaped: " +49 170 " becomes "open:+49 170",
    // where the sms: URI would carry "+49%20170".
    const std::u16string argument = u"open:" + *checked;
    log() << u"execute_file(" << expand_path(program) << u"} {" << argument << u")\n";
    // One argument, however many blanks the number has.
    if (launcher().spawn(host_file_path(program), {argument})) return true;
    log() << u"actions: the chat program could not be started\n";
  }
  // Reached when the chat program is not installed or did not start. The optional holds a value,
  // since sms_uri repeats the check that checked has already passed.
  return hand_off(u"sms", *sms_uri(*checked));
}

bool send_email(const std::u16string& address) {
  const std::optional<std::u16string> uri = mailto_uri(address);
  if (!uri) {
    refused(u"address", address);
    return false;
  }
  return hand_off(u"mailto", *uri);
}

bool open_link(const std::u16string& address) {
  const std::optional<std::u16string> url = web_address(address);
  // open_url refuses what is not http or https, and what looks like an
  // option.
  if (!url || !open_url(*url)) {
    refused(u"web address", address);
    return false;
  }
  log() << u"actions: handed over " << *url << u"\n";
  pause_application();
  return true;
}

}  // namespace teldora::actions
