#include "platform/font_rasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include <fontconfig/fontconfig.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/font_match_cache.h"
#include "platform/fontconfig_watches.h"
#include "platform/host.h"
#include "platform/utf.h"

// FreeType renders, fontconfig chooses the face: a skin's face name
// ("Tahoma") is matched against the installed fonts, so a missing face falls
// back to the closest installed sans face, and a code point the face lacks
// is taken from the next face fontconfig would offer. Bold and italic use the
// real faces where fontconfig finds them and are synthesised otherwise.
// Glyphs are hinted, grey-scale anti-aliased, and kept once rendered.
//
// fontconfig's answers are kept for the next start (font_match_cache.h):
// while nothing they depend on has changed, a face is opened from its kept
// match with FreeType alone, and fontconfig starts only when something asks
// for more (a face not kept, a code point the face lacks).

namespace teldora {

namespace {

std::atomic<uint32_t> g_matcher_starts{0};

int64_t wall_clock_ns() {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::string kept_matches_file() {
  const std::string cache = to_host_bytes(host::cache_home());
  return cache.empty() ? std::string() : cache + "/teldora/font-matches";
}

// The library, fontconfig's configuration (read when first needed) and the
// kept matches, shared by the rasterizer and every font it made, which keep
// it alive. FreeType objects of one library must not be used from two
// threads at once: everything goes through `mutex`.
struct Engine {
  FT_Library library = nullptr;
  FcConfig* config = nullptr;
  bool config_failed = false;
  FontMatchCache kept{kept_matches_file()};
  std::mutex mutex;

  ~Engine() {
    if (library) FT_Done_FreeType(library);
    if (config) FcConfigDestroy(config);
  }

  // fontconfig's first use: its configuration files and caches. Under
  // `mutex`.
  bool start_fontconfig() {
    if (config) return true;
    if (config_failed) return false;
    const int64_t began = wall_clock_ns();
    config = FcInitLoadConfigAndFonts();
    g_matcher_starts.fetch_add(1, std::memory_order_relaxed);
    if (!config) {
      config_failed = true;
      return false;
    }
    kept.watch(fontconfig_watches(config), began);
    return true;
  }
};

int32_t round26_6(FT_Pos value) { return int32_t((value + 32) >> 6); }
int32_t ceil26_6(FT_Pos value) { return int32_t((value + 63) >> 6); }

// The request as fontconfig sees it (fontconfig has started).
FcPattern* make_pattern(Engine& engine, const FaceRequest& request) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return nullptr;
  const std::string family = to_utf8(request.family);
  if (!family.empty())
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, request.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddDouble(pattern, FC_PIXEL_SIZE, double(request.pixel_height));
  FcConfigSubstitute(engine.config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  return pattern;
}

bool choice_of(FcPattern* font, const FaceRequest& request, KeptFace& out) {
  FcChar8* file = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) return false;
  out.file = reinterpret_cast<const char*>(file);
  FcChar8* family = nullptr;
  if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch && family)
    out.family = reinterpret_cast<const char*>(family);
  int index = 0;
  FcPatternGetInteger(font, FC_INDEX, 0, &index);
  out.index = index;
  int weight = FC_WEIGHT_REGULAR;
  FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
  int slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(font, FC_SLANT, 0, &slant);
  out.synth_bold = request.bold && weight < FC_WEIGHT_DEMIBOLD;
  out.synth_italic = request.italic && slant == FC_SLANT_ROMAN;
  return true;
}

class FreeTypeFont final : public RasterFont {
 public:
  struct Glyph {
    GlyphImage image;
    std::vector<uint8_t> mask;
  };

  FreeTypeFont(std::shared_ptr<Engine> engine, FT_Face face, const KeptFace& choice,
               const FaceRequest& request, FcPattern* pattern)
      : m_engine(std::move(engine)), m_face(face), m_choice(choice), m_request(request),
        m_pattern(pattern), m_has_kerning(FT_HAS_KERNING(face)) {
    const FT_Size_Metrics& size = face->size->metrics;
    m_metrics.ascent = ceil26_6(size.ascender);
    m_metrics.descent = ceil26_6(-size.descender);
    m_metrics.height = m_metrics.ascent + m_metrics.descent;
    m_metrics.internal_leading = std::max(0, m_metrics.height - request.pixel_height);
    if (FT_IS_SCALABLE(face)) {
      const int32_t thickness =
          std::max(1, round26_6(FT_MulFix(face->underline_thickness, size.y_scale)));
      const int32_t centre = round26_6(-FT_MulFix(face->underline_position, size.y_scale));
      m_metrics.underline_thickness = thickness;
      m_metrics.underline_position = std::max(1, centre - thickness / 2);
    } else {
      m_metrics.underline_thickness = 1;
      m_metrics.underline_position = std::max(1, m_metrics.descent / 2);
    }
    m_metrics.underline_position =
        std::min(m_metrics.underline_position, std::max(0, m_metrics.descent - 1));
  }

  ~FreeTypeFont() override {
    std::lock_guard<std::mutex> lock(m_engine->mutex);
    for (Fallback& fallback : m_fallbacks) {
      if (fallback.face) FT_Done_Face(fallback.face);
      if (fallback.charset) FcCharSetDestroy(fallback.charset);
    }
    FT_Done_Face(m_face);
    if (m_pattern) FcPatternDestroy(m_pattern);
  }

  FontMetrics metrics() const override { return m_metrics; }
  std::u16string family() const override { return from_utf8(m_choice.family); }

  const GlyphImage& glyph(char32_t code) override {
    // The common characters, once rendered, are found without the lock: a
    // glyph never moves once it is in the map.
    if (code < kFastGlyphs) {
      if (const GlyphImage* known = m_fast_glyphs[code].load(std::memory_order_acquire)) return *known;
    }
    std::lock_guard<std::mutex> lock(m_engine->mutex);
    auto found = m_glyphs.find(code);
    if (found != m_glyphs.end()) return found->second.image;
    Glyph& glyph = m_glyphs[code];
    // Control characters and the zero-width space draw nothing and take no
    // room, as in a single-line text field.
    if (code >= 32 && code != 0x200B && code != 0xFEFF) render(code, glyph);
    if (code < kFastGlyphs) m_fast_glyphs[code].store(&glyph.image, std::memory_order_release);
    return glyph.image;
  }

  int32_t kerning(char32_t left, char32_t right) override {
    if (!m_has_kerning) return 0;
    const bool fast = left < kFastKerning && right < kFastKerning;
    const size_t slot = fast ? size_t(left) * kFastKerning + right : 0;
    if (fast) {
      if (const FastKerning* table = m_fast_kerning.load(std::memory_order_acquire)) {
        const int16_t known = (*table)[slot].load(std::memory_order_relaxed);
        if (known != kKerningUnknown) return known;
      }
    }
    std::lock_guard<std::mutex> lock(m_engine->mutex);
    const uint64_t key = uint64_t(left) << 32 | right;
    auto found = m_kerning.find(key);
    if (found != m_kerning.end()) return found->second;
    int32_t value = 0;
    const FT_UInt a = FT_Get_Char_Index(m_face, left);
    const FT_UInt b = FT_Get_Char_Index(m_face, right);
    FT_Vector delta{};
    if (a && b && FT_Get_Kerning(m_face, a, b, FT_KERNING_DEFAULT, &delta) == 0)
      value = round26_6(delta.x);
    m_kerning.emplace(key, value);
    if (fast && value > INT16_MIN && value <= INT16_MAX) {
      if (!m_fast_kerning_owned) {
        m_fast_kerning_owned = std::make_unique<FastKerning>();
        for (auto& entry : *m_fast_kerning_owned) entry.store(kKerningUnknown, std::memory_order_relaxed);
        m_fast_kerning.store(m_fast_kerning_owned.get(), std::memory_order_release);
      }
      (*m_fast_kerning_owned)[slot].store(int16_t(value), std::memory_order_relaxed);
    }
    return value;
  }

 private:
  struct Fallback {
    std::string file;
    int index = 0;
    FcCharSet* charset = nullptr;
    FT_Face face = nullptr;
    bool failed = false;
  };

  // The face that has the code point: this one, else the first fallback
  // whose character set holds it; this one (its missing-glyph shape) when
  // none does.
  FT_Face face_for(char32_t code, FT_UInt& index) {
    index = FT_Get_Char_Index(m_face, code);
    if (index) return m_face;
    load_fallbacks();
    for (Fallback& fallback : m_fallbacks) {
      if (fallback.failed || !FcCharSetHasChar(fallback.charset, code)) continue;
      if (!fallback.face) {
        if (FT_New_Face(m_engine->library, fallback.file.c_str(), fallback.index,
                        &fallback.face) != 0 ||
            FT_Set_Pixel_Sizes(fallback.face, 0, FT_UInt(m_request.pixel_height)) != 0) {
          if (fallback.face) FT_Done_Face(fallback.face);
          fallback.face = nullptr;
          fallback.failed = true;
          continue;
        }
      }
      index = FT_Get_Char_Index(fallback.face, code);
      if (index) return fallback.face;
    }
    index = 0;
    return m_face;
  }

  void load_fallbacks() {
    if (m_fallbacks_loaded) return;
    m_fallbacks_loaded = true;
    // A face opened from its kept match meets fontconfig here first, with
    // the pattern its match was made from.
    if (!m_pattern) {
      if (!m_engine->start_fontconfig()) return;
      m_pattern = make_pattern(*m_engine, m_request);
      if (!m_pattern) return;
    }
    FcResult result = FcResultNoMatch;
    FcFontSet* set = FcFontSort(m_engine->config, m_pattern, FcTrue, nullptr, &result);
    if (!set) return;
    // A few dozen faces cover every script a contact name is likely to use.
    for (int i = 0; i < set->nfont && m_fallbacks.size() < 48; ++i) {
      FcChar8* file = nullptr;
      FcCharSet* charset = nullptr;
      if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch ||
          FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch)
        continue;
      int index = 0;
      FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
      if (reinterpret_cast<const char*>(file) == m_choice.file && index == m_choice.index) continue;
      Fallback fallback;
      fallback.file = reinterpret_cast<const char*>(file);
      fallback.index = index;
      fallback.charset = FcCharSetCopy(charset);
      m_fallbacks.push_back(std::move(fallback));
    }
    FcFontSetDestroy(set);
  }

  void render(char32_t code, Glyph& glyph) {
    FT_UInt index = 0;
    FT_Face face = face_for(code, index);
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) != 0) return;
    FT_GlyphSlot slot = face->glyph;
    if (m_choice.synth_bold) FT_GlyphSlot_Embolden(slot);
    if (m_choice.synth_italic) FT_GlyphSlot_Oblique(slot);
    glyph.image.advance = round26_6(slot->advance.x);
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
      return;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0)
      return;
    const int32_t width = int32_t(bitmap.width);
    const int32_t rows = int32_t(bitmap.rows);
    glyph.mask.resize(size_t(width) * size_t(rows));
    for (int32_t y = 0; y < rows; ++y) {
      const unsigned char* src = bitmap.pitch >= 0
                                     ? bitmap.buffer + ptrdiff_t(y) * bitmap.pitch
                                     : bitmap.buffer + ptrdiff_t(rows - 1 - y) * -bitmap.pitch;
      std::memcpy(glyph.mask.data() + size_t(y) * size_t(width), src, size_t(width));
    }
    glyph.image.left = slot->bitmap_left;
    glyph.image.top = slot->bitmap_top;
    glyph.image.width = width;
    glyph.image.height = rows;
    glyph.image.pitch = width;
    glyph.image.coverage = glyph.mask.data();
  }

  std::shared_ptr<Engine> m_engine;
  FT_Face m_face;
  KeptFace m_choice;
  FaceRequest m_request;
  FcPattern* m_pattern;  // owned, for fallbacks: the request as fontconfig saw it; made when first needed
  bool m_has_kerning;    // the face's flag, read once
  FontMetrics m_metrics;
  // Node-based, so a glyph handed out stays where it is when others arrive.
  std::unordered_map<char32_t, Glyph> m_glyphs;
  std::unordered_map<uint64_t, int32_t> m_kerning;
  std::vector<Fallback> m_fallbacks;
  bool m_fallbacks_loaded = false;

  // Lock-free ways to what the maps already hold, for Latin-1 glyphs and
  // for kerning between ASCII characters (the table is made at the first
  // kerning pair).
  static constexpr char32_t kFastGlyphs = 256;
  static constexpr char32_t kFastKerning = 128;
  static constexpr int16_t kKerningUnknown = INT16_MIN;
  using FastKerning = std::array<std::atomic<int16_t>, size_t(kFastKerning) * kFastKerning>;
  std::array<std::atomic<const GlyphImage*>, kFastGlyphs> m_fast_glyphs{};
  std::unique_ptr<FastKerning> m_fast_kerning_owned;
  std::atomic<const FastKerning*> m_fast_kerning{nullptr};
};

FaceRequest default_request() {
  FaceRequest request;
  request.family = u"sans-serif";
  request.pixel_height = 16;
  return request;
}

std::string key_of(const FaceRequest& request) {
  return FontMatchCache::key_of(to_utf8(request.family), request.bold, request.italic);
}

class FreeTypeRasterizer final : public FontRasterizer {
 public:
  explicit FreeTypeRasterizer(std::shared_ptr<Engine> engine) : m_engine(std::move(engine)) {}

  std::unique_ptr<RasterFont> open(const FaceRequest& request) override {
    if (request.pixel_height <= 0 || request.pixel_height > 4096) return nullptr;
    std::lock_guard<std::mutex> lock(m_engine->mutex);
    // Matches are kept by family and style (the pixel height does not
    // change which scalable face answers): fontconfig's match is the slow
    // part of making a font.
    const std::string key = key_of(request);
    if (const KeptFace* kept = m_engine->kept.find(key)) {
      const KeptFace choice = *kept;
      if (auto font = open_face(request, choice, nullptr)) return font;
      // Once fontconfig has started, a kept match is its answer: a face
      // that cannot be loaded stays so, as it always did. Before, the file
      // may have gone since it was checked: fontconfig says.
      if (m_engine->config) return nullptr;
      m_engine->kept.forget_all();
    }
    if (!m_engine->start_fontconfig()) return nullptr;
    FcPattern* pattern = make_pattern(*m_engine, request);
    if (!pattern) return nullptr;
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(m_engine->config, pattern, &result);
    KeptFace choice;
    const bool ok = font && choice_of(font, request, choice);
    if (font) FcPatternDestroy(font);
    if (!ok) {
      FcPatternDestroy(pattern);
      return nullptr;
    }
    m_engine->kept.keep(key, choice);
    return open_face(request, choice, pattern);
  }

  RasterFont* default_font() override {
    std::call_once(m_default_once, [this] { m_default = open(default_request()); });
    return m_default.get();
  }

  bool answers_from_kept_matches(const std::vector<FaceRequest>& faces) override {
    std::lock_guard<std::mutex> lock(m_engine->mutex);
    for (const FaceRequest& face : faces)
      if (!m_engine->kept.find(key_of(face))) return false;
    return m_engine->kept.find(key_of(default_request())) != nullptr;
  }

  std::u16string take_keeping_problem() override {
    std::lock_guard<std::mutex> lock(m_engine->mutex);
    return from_host_bytes(m_engine->kept.take_problem());
  }

 private:
  // The font of a chosen face; takes pattern (may be null). Under the lock.
  std::unique_ptr<RasterFont> open_face(const FaceRequest& request, const KeptFace& choice, FcPattern* pattern) {
    FT_Face face = nullptr;
    bool ok = FT_New_Face(m_engine->library, choice.file.c_str(), choice.index, &face) == 0;
    if (ok && FT_Set_Pixel_Sizes(face, 0, FT_UInt(request.pixel_height)) != 0) {
      FT_Done_Face(face);
      ok = false;
    }
    if (!ok) {
      if (pattern) FcPatternDestroy(pattern);
      return nullptr;
    }
    return std::make_unique<FreeTypeFont>(m_engine, face, choice, request, pattern);
  }

  std::shared_ptr<Engine> m_engine;
  std::once_flag m_default_once;
  std::unique_ptr<RasterFont> m_default;
};

}  // namespace

uint32_t font_matcher_starts() { return g_matcher_starts.load(std::memory_order_relaxed); }

std::unique_ptr<FontRasterizer> make_freetype_rasterizer() {
  auto engine = std::make_shared<Engine>();
  if (FT_Init_FreeType(&engine->library) != 0) {
    engine->library = nullptr;
    return nullptr;
  }
  engine->kept.load();
  return std::make_unique<FreeTypeRasterizer>(std::move(engine));
}

}  // namespace teldora
