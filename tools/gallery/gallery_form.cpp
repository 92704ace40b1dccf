/*
 * Builds a screen from a skin node, walks its tree once to pair each bound "show:" button with its
 * target, and on a click flips the targets paired with that button.
 */
#include "tools/gallery/gallery_form.h"

#include "ui/button_element.h"

namespace teldora {

namespace {
constexpr std::u16string_view kShowPrefix = u"show:";
}  // namespace

GalleryForm::GalleryForm(const LoadedSkin& skin, std::u16string_view node) {
  build(skin, node);
  bind_toggles(*this);
}

void GalleryForm::bind_toggles(Element& element) {
  for (const auto& child : element.children()) {
    const std::u16string& id = child->id();
    // A bare "show:" is too short to count; "show:panel" looks for "panel" in the whole form.
    if (id.size() > kShowPrefix.size() && id.compare(0, kShowPrefix.size(), kShowPrefix) == 0) {
      Element* target = find_descendant(std::u16string_view(id).substr(kShowPrefix.size()));
      if (target && bind_child_optional(id, this) == child.get())
        m_toggles.push_back(Toggle{child.get(), target});
    }
    bind_toggles(*child);
  }
}

void GalleryForm::on_click(Element& button, const ButtonClick&) {
  for (const Toggle& t : m_toggles)
    if (t.button == &button) t.target->show(!t.target->visible());
}

}  // namespace teldora
