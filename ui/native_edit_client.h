#pragma once
// What the window needs of the edit box that holds the focus: where its text
// field goes, what it shows, and where typed changes go back to.

#include <string>

#include "gfx/font_rep.h"
#include "gfx/rgba.h"

namespace teldora {

struct EditPlace {
  int x = 0, y = 0, width = 0, height = 0;
  bool contains(int px, int py) const {
    return px >= x && py >= y && px < x + width && py < y + height;
  }
  bool operator==(const EditPlace&) const = default;
};

class NativeEditClient {
 public:
  virtual ~NativeEditClient() = default;
  virtual EditPlace edit_place() const = 0;       // screen pixels
  virtual std::u16string edit_text() const = 0;   // lines separated by '\n'
  virtual bool edit_multiline() const = 0;        // the element wraps
  virtual Rgba edit_text_color() const = 0;
  virtual Rgba edit_background() const = 0;
  virtual FontRef edit_font() const = 0;
  // The user changed the field's text.
  virtual void set_own_text(const std::u16string& text) = 0;
};

}  // namespace teldora
