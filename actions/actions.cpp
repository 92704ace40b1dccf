#include "actions/actions.h"

#include "platform/launcher.h"
#include "shell/application.h"

namespace teldora::actions {

namespace {

bool hand_off(const std::u16string& uri) {
  if (!launcher().open(uri)) return false;
  if (Application* app = Application::instance()) app->pause();
  return true;
}

}  // namespace

bool make_call(const std::u16string& number) {
  if (number.empty()) return false;
  return hand_off(u"tel:" + number);
}

bool send_sms(const std::u16string& number) {
  if (number.empty()) return false;
  return hand_off(u"sms:" + number);
}

bool send_email(const std::u16string& address) {
  if (address.empty()) return false;
  return hand_off(u"mailto:" + address);
}

bool open_link(const std::u16string& address) {
  if (address.empty()) return false;
  return hand_off(address);
}

}  // namespace teldora::actions
