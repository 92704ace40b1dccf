#include "ui/element_types.h"

#include <array>

#include "ui/rich_text_element.h"
#include "ui/text_element.h"
#include "ui/button_element.h"
#include "ui/clip_element.h"
#include "ui/color_element.h"
#include "ui/edit_element.h"
#include "ui/element.h"
#include "ui/image_element.h"
#include "ui/label_edit_element.h"
#include "ui/list_element.h"
#include "ui/multi_node_element.h"
#include "ui/progress_element.h"
#include "ui/table_element.h"

namespace teldora {
namespace {

// In registration order.
const std::array kTypes = {
    ElementType{u"node", &make_element<Element>},
    ElementType{u"text", &make_element<TextElement>},
    ElementType{u"color", &make_element<ColorElement>},
    ElementType{u"image", &make_element<ImageElement>},
    ElementType{u"edit", &make_element<EditElement>},
    ElementType{u"htable", &TableElement::make_horizontal},
    ElementType{u"vtable", &TableElement::make_vertical},
    ElementType{u"button", &make_element<ButtonElement>},
    ElementType{u"vlist", &make_element<ListElement>},
    ElementType{u"multinode", &make_element<MultiNodeElement>},
    ElementType{u"progress", &make_element<ProgressElement>},
    ElementType{u"label_edit", &make_element<LabelEditElement>},
    ElementType{u"clip", &make_element<ClipElement>},
    ElementType{u"richtext", &make_element<RichTextElement>},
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
