#pragma once
// What elements ask of the running application: the screen stack (menus
// push themselves as overlays), the client area, and the text field over
// the edit box that holds the focus. The Application implements it and
// registers itself for its lifetime; elements reach it through instance().

#include "foundation/screen_info.h"

namespace teldora {

class Element;
class NativeEditClient;

// How a screen goes on the stack: as an overlay over the dimmed picture of
// the screen below, and through its own transition. Combined with |.
enum class Push : unsigned { plain = 0, overlay = 1, animate = 2 };
constexpr Push operator|(Push a, Push b) { return Push(unsigned(a) | unsigned(b)); }
constexpr bool has(Push how, Push flag) { return (unsigned(how) & unsigned(flag)) != 0; }

class AppServices {
 public:
  // The running application, or null (elements built in tests).
  static AppServices* instance();

  virtual void push(Element* screen, Push how) = 0;
  // False when the screen is not on the stack.
  virtual bool pop(Element* screen, bool animate) = 0;
  // Lays a screen out over the client area.
  virtual void lay_out(Element& screen) = 0;
  virtual ScreenInfo client_area() const = 0;
  // Gives the focus to an edit box (a text field over it), follows it, or
  // with none ends text entry.
  virtual void set_native_edit(NativeEditClient* edit, bool create) = 0;
  virtual NativeEditClient* native_edit() const = 0;

 protected:
  AppServices();
  virtual ~AppServices();
  AppServices(const AppServices&) = delete;
  AppServices& operator=(const AppServices&) = delete;
};

}  // namespace teldora
