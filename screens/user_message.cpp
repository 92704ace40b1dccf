/*
 * Turns a text key or a failed store outcome into one logged message box, with tell_if_failed also
 * passing the outcome on to its caller.
 */
#include "screens/user_message.h"

#include "foundation/log.h"
#include "platform/contact_folder.h"
#include "platform/utf.h"
#include "shell/application.h"
#include "shell/language_text.h"

namespace teldora {

void tell_user(std::u16string_view key, std::u16string_view detail) {
  std::u16string message = text(key);
  if (!detail.empty()) message += u"\n" + std::u16string(detail);
  log() << u"Teldora: " << message << u"\n";
  // Without an Application the message reaches only the log.
  if (Application* app = Application::instance()) app->main_window().window().message_box(app->name(), message);
}

bool tell_if_failed(const FolderOutcome& outcome) {
  if (outcome.ok) return true;
  tell_user(outcome.gone ? u"ContactGone" : u"SaveFailed", from_utf8(outcome.error));
  return false;
}

}  // namespace teldora
