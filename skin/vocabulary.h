#pragma once
// The words skins speak: element type names, anchor modes, alignments,
// transition names, the number rule of "delay", and (re-exported from
// foundation/keys.h) the key names. Every word is matched whole and exactly:
// nothing is trimmed and letter case matters.

#include <array>
#include <optional>
#include <string_view>

#include "foundation/keys.h"  // parse_key_name, key_name, key_code_from_virtual_key

namespace teldora {

// Anchor modes of "anchor_x" / "anchor_y".
enum Anchor : int {
  AnchorMinSide = 0,
  AnchorBothSide = 1,
  AnchorMaxSide = 2,
  AnchorRatio = 3,
  AnchorCenter = 4,
  AnchorMinSideNoSize = 5,
  AnchorMaxSideNoSize = 6,
  AnchorBothSideNoSize = 7,
};

// Horizontal ("halign") and vertical ("valign") alignments.
enum HAlign : int { HAlignLeft = 0, HAlignCenter = 1, HAlignRight = 2, HAlignJustify = 3 };
enum VAlign : int { VAlignTop = 0, VAlignCenter = 1, VAlignBottom = 2 };

// Show/hide transitions named by "visibility_animation".
enum class TransitionKind : int { Scale, Pop, Right, Bottom, Left, Top, Flip };

// The anchor mode a word names, or none (the caller then keeps BOTH_SIDE).
std::optional<int> parse_anchor(std::u16string_view text);
// The alignment a word names, or none (the caller then uses 1, centred).
std::optional<int> parse_halign(std::u16string_view text);
std::optional<int> parse_valign(std::u16string_view text);
// The transition a word names, or none (no transition).
std::optional<TransitionKind> parse_transition(std::u16string_view text);
std::u16string_view transition_name(TransitionKind kind);

// The number at the start of text: leading blanks skipped, an optional sign,
// digits with an optional fraction after "." and an optional exponent after
// "e" or "E" (itself with an optional sign). Text that does not begin with a
// number gives 0; a number too large for a double gives plus or minus
// infinity. Callers treat the empty text themselves (it keeps their default).
double parse_leading_number(std::u16string_view text);

// The values of the string property "type" that name element classes.
inline constexpr std::array<std::u16string_view, 14> kElementTypeNames = {
    u"node",   u"text",     u"richtext", u"color", u"image", u"button", u"htable",
    u"vtable", u"multinode", u"progress", u"clip", u"vlist", u"edit",   u"label_edit",
};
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
