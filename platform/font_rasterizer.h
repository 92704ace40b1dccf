#pragma once
// The font engine behind the text renderer: faces chosen by name, glyphs as
// 8-bit coverage masks with integer advances and kerning. Layout, alignment
// and blending into RGB565 happen above, in gfx/, so every backend draws the
// same way.
//
// Two backends: FreeType with fontconfig (fonts_freetype.cpp, with the
// matches kept between starts by font_match_cache.cpp) and a fixed
// box font without any font file (fonts_headless.cpp) for tests. Every
// operation may be called from any thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace teldora {

struct FaceRequest {
  std::u16string family;  // the face name as the skin gives it
  int32_t pixel_height = 0;  // the em height in pixels (a character height, not a cell height)
  bool bold = false;
  bool italic = false;
};

struct FontMetrics {
  int32_t ascent = 0;    // pixels above the baseline
  int32_t descent = 0;   // pixels below it
  int32_t height = 0;    // ascent + descent: the cell height
  int32_t internal_leading = 0;  // height minus the em height
  int32_t underline_position = 0;   // top row of the underline, pixels below the baseline
  int32_t underline_thickness = 1;  // rows
};

// One rendered glyph. The mask's top-left pixel lies left pixels right of
// the pen position and top pixels above the baseline.
struct GlyphImage {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t pitch = 0;            // bytes per mask row
  const uint8_t* coverage = nullptr;  // 0 (none) to 255 (full); null when empty
  int32_t advance = 0;          // pixels the pen moves on
};

class RasterFont {
 public:
  virtual ~RasterFont() = default;
  virtual FontMetrics metrics() const = 0;
  // The family of the face in use ("DejaVu Sans" for a request of "Tahoma"
  // where only DejaVu is installed).
  virtual std::u16string family() const = 0;
  // The glyph of a code point: a fallback face's glyph or the missing-glyph
  // shape when the face has none; control characters are empty with no
  // advance. The image lives as long as the font.
  virtual const GlyphImage& glyph(char32_t code) = 0;
  // The pen adjustment between two neighbours, in pixels; 0 without kerning.
  virtual int32_t kerning(char32_t left, char32_t right) = 0;
};

class FontRasterizer {
 public:
  virtual ~FontRasterizer() = default;
  // A font for the request: the best installed match of the family, with
  // real bold and italic faces where installed and synthesised ones
  // otherwise. Null when no face can be loaded at all.
  virtual std::unique_ptr<RasterFont> open(const FaceRequest& request) = 0;
  // The font used for text drawn without a font of its own (the system's
  // default sans face at 16 pixels); null when there is none.
  virtual RasterFont* default_font() = 0;

  // True when opening each of faces, and default_font(), needs nothing
  // slow: each is answered from a match kept by an earlier start (or made
  // already), without the font matcher's first use. Opens nothing.
  virtual bool answers_from_kept_matches(const std::vector<FaceRequest>& faces) {
    (void)faces;
    return true;
  }
  // Why the matches could not be kept for later starts (the file or its
  // folder cannot be written; the system's words with the path), the first
  // time it happened; empty otherwise, and once it was told.
  virtual std::u16string take_keeping_problem() { return {}; }
};

// FreeType, with fontconfig started when a face is asked for that no kept
// match answers ($XDG_CACHE_HOME/teldora/font-matches, checked here). Null
// when FreeType cannot start; a rasterizer whose fontconfig cannot start
// opens no font.
std::unique_ptr<FontRasterizer> make_freetype_rasterizer();

// How many times this process has started fontconfig (read its
// configuration and caches), for tests.
uint32_t font_matcher_starts();

// Glyphs are boxes: advance pixel_height / 2 (one more when bold), a full
// box from the ascent down to the baseline, one pixel of gap on the right;
// a space has no box. Ascent is 4/5 of the em height (rounded), descent the
// rest, no internal leading. The pair "AV" kerns by -1.
std::unique_ptr<FontRasterizer> make_headless_rasterizer();

}  // namespace teldora
