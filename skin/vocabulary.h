#pragma once
// The words skins speak: element type names, anchor modes, alignments,
// transition names, the number rule of "delay", and (re-exported from
// foundation/keys.h) the key names. Every word is matched whole and exactly:
// nothing is trimmed and letter case matters.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "foundation/keys.h"  // parse_key_name, key_name, key_code_from_virtual_key

namespace teldora {

// Anchor modes of "anchor_x" / "anchor_y": how a child sits inside its
// parent along one axis (ui/anchor.h). The numbers are the words' places in
// the vocabulary.
enum class Anchor : int32_t {
  MinSide = 0,
  BothSide = 1,
  MaxSide = 2,
  Ratio = 3,
  Center = 4,
  MinSideNoSize = 5,
  MaxSideNoSize = 6,
  BothSideNoSize = 7,
};

// Horizontal ("halign") and vertical ("valign") alignments of text.
enum class HAlign : int32_t { Left = 0, Center = 1, Right = 2, Justify = 3 };
enum class VAlign : int32_t { Top = 0, Center = 1, Bottom = 2 };

// Show/hide transitions named by "visibility_animation".
enum class TransitionKind : int32_t { Scale, Pop, Right, Bottom, Left, Top, Flip };

// The anchor mode a word names, or none (the caller then keeps BOTH_SIDE).
std::optional<Anchor> parse_anchor(std::u16string_view text);
// The alignment a word names, or none (the caller then centres).
std::optional<HAlign> parse_halign(std::u16string_view text);
std::optional<VAlign> parse_valign(std::u16string_view text);
// The transition a word names, or none (no transition).
std::optional<TransitionKind> parse_transition(std::u16string_view text);
std::u16string_view transition_name(TransitionKind kind);

// The number at the start of text: leading blanks skipped, an optional sign,
// digits with an optional fraction after "." and an optional exponent after
// "e" or "E" (itself with an optional sign). Text that does not begin with a
// number gives 0; a number too large for a double gives plus or minus
// infinity. Callers treat the empty text themselves (it keeps their default).
double parse_leading_number(std::u16string_view text);

// The element classes a node's string property "type" names, in the order
// the Application registers them (ui/element_types.cpp gives each its
// constructor).
enum class ElementKind : int32_t {
  Node,
  Text,
  Color,
  Image,
  Edit,
  HTable,
  VTable,
  Button,
  VList,
  MultiNode,
  Progress,
  LabelEdit,
  Clip,
  RichText,
};
// The type names, indexed by ElementKind.
inline constexpr std::array<std::u16string_view, 14> kElementTypeNames = {
    u"node",   u"text",  u"color",     u"image",    u"edit",       u"htable", u"vtable",
    u"button", u"vlist", u"multinode", u"progress", u"label_edit", u"clip",   u"richtext",
};
std::optional<ElementKind> parse_element_type(std::u16string_view text);
std::u16string_view element_type_name(ElementKind kind);
bool is_element_type_name(std::u16string_view text);

// Ids of template children that parents look for.
namespace template_id {
inline constexpr std::u16string_view normal = u"#normal";
inline constexpr std::u16string_view pressed = u"#pressed";
inline constexpr std::u16string_view disabled = u"#disabled";
inline constexpr std::u16string_view text = u"#text";
inline constexpr std::u16string_view line = u"#line";
inline constexpr std::u16string_view vlist_normal = u"#vlist_normal";
inline constexpr std::u16string_view vlist_pressed = u"#vlist_pressed";
inline constexpr std::u16string_view vlist_selected = u"#vlist_selected";
inline constexpr std::u16string_view edit = u"#edit";
}  // namespace template_id

}  // namespace teldora
