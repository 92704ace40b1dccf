#pragma once
// The gallery screen: any top-level node of a skin shown as a screen, so
// that skins and elements can be tried by hand. Every button whose id is
// "show:ID" shows or hides (through its transition) the element with id ID.

#include <string_view>
#include <vector>

#include "ui/binding_role.h"
#include "ui/form.h"

namespace teldora {

class GalleryForm : public Form, public ButtonRole {
 public:
  // Raises NodeNotFoundInSkin when the skin has no such node.
  GalleryForm(const LoadedSkin& skin, std::u16string_view node);

  void on_click(Element& button, const ButtonClick& click) override;

  struct Toggle {
    Element* button = nullptr;
    Element* target = nullptr;
  };
  const std::vector<Toggle>& toggles() const { return m_toggles; }

 private:
  void bind_toggles(Element& element);
  std::vector<Toggle> m_toggles;
};

}  // namespace teldora
