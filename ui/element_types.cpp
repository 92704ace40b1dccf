#include "ui/element_types.h"

#include <array>

#include "gfx/text/rich_text_element.h"
#include "gfx/text/text_element.h"
#include "ui/button_element.h"
#include "ui/element.h"
#include "ui/image_element.h"

namespace teldora {
namespace {

// In registration order. Still to come, at these places: "color" after
// "richtext"; "htable", "vtable", "multinode", "progress", "clip", "vlist",
// "edit", "label_edit" after "button".
const std::array kTypes = {
    ElementType{u"node", &make_element<Element>},
    ElementType{u"text", &make_element<TextElement>},
    ElementType{u"richtext", &make_element<RichTextElement>},
    ElementType{u"image", &make_element<ImageElement>},
    ElementType{u"button", &make_element<ButtonElement>},
};

}  // namespace

std::span<const ElementType> element_types() { return kTypes; }

void register_element_types() {
  for (const ElementType& t : kTypes) ElementFactory::register_type(t.type, t.constructor);
}

void unregister_element_types() {
  for (size_t i = kTypes.size(); i-- > 0;) ElementFactory::unregister_type(kTypes[i].type);
}

}  // namespace teldora
