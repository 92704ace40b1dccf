#pragma once
// The loaded skin: the skin file's image, the pictures it names (16-bit
// bitmaps beside the skin file), the fonts it describes, its strings, and
// the scale factor that adapts the skin's 96 dpi design to the screen. The
// rest of the program reads the skin only through find_node and the typed
// readers here.
//
// A successful load_skin replaces the skin in the same object, so pointers
// to it stay valid; a failed one leaves the skin in use untouched. The
// language table lives here too but is never touched by loading a skin.

#include "foundation/screen_info.h"
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/key_value_file.h"
#include "gfx/font_rep.h"
#include "gfx/picture_ref.h"
#include "gfx/point.h"
#include "gfx/rgba.h"
#include "skin/skin_file.h"
#include "skin/skin_node.h"

namespace teldora {

class SkinListener;

class LoadedSkin {
 public:
  LoadedSkin();
  ~LoadedSkin();
  LoadedSkin(const LoadedSkin&) = delete;
  LoadedSkin& operator=(const LoadedSkin&) = delete;

  // The language table (not part of the skin).
  KeyValueFile& language() { return m_language; }
  const KeyValueFile& language() const { return m_language; }

  // Loads the skin file at path (macros allowed) with the pictures beside
  // it, for a screen of dots_per_inch: 192 and more double every point and
  // picture coordinate and the font sizes, 384 and more quadruple them.
  // At scale 2 and 4 each picture NAME is taken from its variant NAME@4x or
  // NAME@2x (beside NAME.bmp, exactly 4 or 2 times its size) when there is
  // one, and drawn at its own resolution; else NAME's pixels are repeated.
  // True when the new skin is in use. Writes the load's trace to the log.
  bool load_skin(const std::u16string& path, int32_t dots_per_inch);
  bool load_skin(const std::u16string& path, const ScreenInfo& screen) {
    return load_skin(path, screen.dpi);
  }

  // The path of the last successful load, as it was given.
  const std::u16string& path() const { return m_path; }
  bool is_loaded() const { return m_skin.is_loaded(); }
  int32_t scale_shift() const { return m_scale_shift; }

  // The top-level node of that name, or null. Node handles must not be
  // kept across a later load_skin.
  SkinNode find_node(std::u16string_view name) const;

  // The readers look only in the table of their own type; a missing name
  // (or a number that names no entry) returns the default exactly as given.
  int32_t get_int(SkinNode node, std::u16string_view name, int32_t fallback) const;
  const FontRef& get_font(SkinNode node, std::u16string_view name, const FontRef& fallback) const;
  // Scaled by the scale factor.
  Point get_point(SkinNode node, std::u16string_view name, Point fallback) const;
  const std::u16string& get_string(SkinNode node, std::u16string_view name,
                                   const std::u16string& fallback) const;
  // Coordinates scaled, shift = scale_shift, flag = the record's flag.
  PictureRef get_picture(SkinNode node, std::u16string_view name,
                         const PictureRef& fallback) const;
  // The stored colour with alpha 255.
  Rgba get_color(SkinNode node, std::u16string_view name, Rgba fallback) const;

  const std::vector<PictureRef>& pictures() const { return m_pictures; }
  const std::vector<FontRef>& fonts() const { return m_fonts; }
  const std::vector<std::u16string>& strings() const { return m_strings; }

  void add_listener(SkinListener* listener);
  void remove_listener(SkinListener* listener);
  // Tells every listener, in registration order, to rebuild from this skin.
  void send_reload_skin();

 private:
  struct Loaded;
  static bool load_into(Loaded& loaded, const std::u16string& path, int32_t dots_per_inch);

  KeyValueFile m_language;
  SkinFile m_skin;
  std::vector<PictureRef> m_pictures;
  std::vector<FontRef> m_fonts;
  std::vector<std::u16string> m_strings;
  int32_t m_scale_shift = 0;
  std::u16string m_path;
  std::vector<SkinListener*> m_listeners;
};

}  // namespace teldora
