/*
 * Builds a constant table that pairs each vocabulary name with a function making its element, then
 * feeds that table to the ElementFactory. Registration walks it forwards and removal backwards, so
 * both cover the same names.
 */
#include "ui/element_types.h"

#include <array>

#include "skin/vocabulary.h"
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
#include "ui/rich_text_element.h"
#include "ui/table_element.h"
#include "ui/text_element.h"

namespace teldora {
namespace {

// The class behind each type name of the vocabulary; the compiler asks for
// a line here when the vocabulary gains a kind.
ElementFactory::Constructor constructor_of(ElementKind kind) {
  switch (kind) {
    case ElementKind::Node:
      return &make_element<Element>;
    case ElementKind::Text:
      return &make_element<TextElement>;
    case ElementKind::Color:
      return &make_element<ColorElement>;
    case ElementKind::Image:
      return &make_element<ImageElement>;
    case ElementKind::Edit:
      return &make_element<EditElement>;
    case ElementKind::HTable:
      // Both table kinds share TableElement; a Constructor takes no arguments, so the choice of
      // function is what tells them apart.
      return &TableElement::make_horizontal;
    case ElementKind::VTable:
      return &TableElement::make_vertical;
    case ElementKind::Button:
      return &make_element<ButtonElement>;
    case ElementKind::VList:
      return &make_element<ListElement>;
    case ElementKind::MultiNode:
      return &make_element<MultiNodeElement>;
    case ElementKind::Progress:
      return &make_element<ProgressElement>;
    case ElementKind::LabelEdit:
      return &make_element<LabelEditElement>;
    case ElementKind::Clip:
      return &make_element<ClipElement>;
    case ElementKind::RichText:
      return &make_element<RichTextElement>;
  }
  // Reached only by a value without a case. The null would be registered unchecked, and
  // ElementFactory::create would then call it.
  return nullptr;
}

// In registration order, which is the vocabulary's order.
const std::array<ElementType, kElementTypeNames.size()> kTypes = [] {
  // The index is cast straight to a kind, so the enumerators must run from 0 without gaps, in step
  // with kElementTypeNames.
  std::array<ElementType, kElementTypeNames.size()> types{};
  for (size_t i = 0; i < types.size(); ++i) {
    const auto kind = static_cast<ElementKind>(i);
    types[i] = ElementType{element_type_name(kind), constructor_of(kind)};
  }
  return types;
}();

}  // namespace

std::span<const ElementType> element_types() { return kTypes; }

void register_element_types() {
  // A duplicate throws midway and leaves the earlier types registered.
  for (const ElementType& t : kTypes) ElementFactory::register_type(t.type, t.constructor);
}

void unregister_element_types() {
  // The test reads i before the decrement, so the unsigned index stops without wrapping: 3 entries
  // give 2, 1, 0. Names already absent are ignored, so this also clears a partial registration.
  for (size_t i = kTypes.size(); i-- > 0;) ElementFactory::unregister_type(kTypes[i].type);
}

}  // namespace teldora
