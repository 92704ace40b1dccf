#include "gfx/loaded_skin.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "foundation/log.h"
#include "foundation/paths.h"
#include "gfx/bitmap_loader.h"
#include "gfx/font_description.h"
#include "gfx/skin_listener.h"
#include "skin/skin_image_read.h"

namespace teldora {

// What one load builds before it replaces the skin in use.
struct LoadedSkin::Loaded {
  SkinFile skin;
  std::vector<PictureRef> pictures;
  std::vector<FontRef> fonts;
  std::vector<std::u16string> strings;
  int32_t scale_shift = 0;
};

LoadedSkin::LoadedSkin() = default;
LoadedSkin::~LoadedSkin() = default;

namespace {

// The record sizes of the skin format, written at every load so that a log
// shows which layout the program reads.
void log_record_sizes() {
  static const std::pair<const char16_t*, int32_t> sizes[] = {
      {u"sizeof(Node*4)=", 8},     {u"sizeof(IntegerNode*4)=", 32}, {u"sizeof(PointNode*4)=", 32},
      {u"sizeof(Node)=", 2},       {u"sizeof(IntegerNode)=", 8},    {u"IntegerNode::Size=", 8},
      {u"sizeof(PointNode)=", 8},  {u"PointNode::Size=", 8},        {u"sizeof(ColorNode)=", 8},
      {u"ColorNode::Size=", 8},    {u"sizeof(StringNode)=", 4},     {u"StringNode::Size=", 4},
      {u"sizeof(PictureNode)=", 20}, {u"PictureNode::Size=", 20},
  };
  for (const auto& [label, value] : sizes) log() << label << value << u"\n";
}

std::u16string picture_path(const std::u16string& skin_dir, const std::u16string& name) {
  if (skin_dir.empty()) return name;
  return strip_separator(skin_dir) + u"\\" + name;
}

// The picture to draw at scale 2^scale_shift: the variant "PATH@4x" or
// "PATH@2x" nearest above the 1x picture, drawn pixel for pixel where it
// matches the scale; else the 1x picture, whose pixels are repeated. A
// variant must be exactly 2^k times the 1x size, since the skin's nine-part
// points are in 1x units.
PictureRef dense_variant(const std::u16string& path, const std::u16string& name,
                         PictureRef base, int32_t scale_shift) {
  const Point size = base.picture->size();
  for (int32_t shift = scale_shift; shift >= 1; --shift) {
    const std::u16string_view suffix = shift == 2 ? u"@4x" : u"@2x";
    std::optional<PictureRef> variant = load_565_variant(path + std::u16string(suffix), shift);
    if (!variant) continue;
    if (variant->picture->size() == Point{size.x << shift, size.y << shift}) return *variant;
    log() << u"PropertiesImpl::PropertiesImpl picture variant of the wrong size {" << name
          << suffix << u"}\n";
  }
  return base;
}

}  // namespace

bool LoadedSkin::load_into(Loaded& loaded, const std::u16string& path, int32_t dots_per_inch) {
  log_record_sizes();
  SkinImageRead read = read_skin_image(path);
  if (!read.complete) log() << u"Error: skin [" << path << u"] failed to load\n";
  // Opening checks the header and magic, and refuses images whose string
  // block, index or node trees are broken.
  std::optional<SkinFile> skin = SkinFile::open(std::move(read.bytes));
  if (!skin) return false;

  loaded.scale_shift = dots_per_inch >= 384 ? 2 : dots_per_inch >= 192 ? 1 : 0;
  Stopwatch lap;

  const std::u16string skin_dir = dir_part(path);
  for (const std::u16string& name : skin->picture_names()) {
    const std::u16string path_1x = picture_path(skin_dir, name);
    PictureRef picture = load_565(path_1x);
    if (picture.picture->size() == Point(0, 0)) {
      log() << u"PropertiesImpl::PropertiesImpl picture failed to load {" << name << u"}\n";
      return false;
    }
    // The 1x picture stays the one that must exist; dense screens take a
    // variant drawn at their scale when the skin has one.
    if (loaded.scale_shift > 0 && picture.picture != placeholder_picture())
      picture = dense_variant(path_1x, name, std::move(picture), loaded.scale_shift);
    loaded.pictures.push_back(picture);
    log() << u"PropertiesImpl::PropertiesImpl picture load time=" << lap.lap() << u" {" << name
          << u"}\n";
  }

  for (const std::u16string& description : skin->font_descriptions()) {
    FontDescription font_description;
    font_description.scale = 1 << loaded.scale_shift;
    parse_font_description(font_description, description);  // a short description keeps the defaults
    loaded.fonts.push_back(make_font(font_description));
  }

  loaded.strings = skin->strings();
  log() << u"PropertiesImpl::PropertiesImpl fonts create time=" << lap.lap() << u"\n";
  loaded.skin = std::move(*skin);
  return true;
}

bool LoadedSkin::load_skin(const std::u16string& path, int32_t dots_per_inch) {
  log() << u"Properties::load_skin 1\n";
  Loaded loaded;
  const bool ok = load_into(loaded, path, dots_per_inch);
  log() << u"Properties::load_skin 2\n";
  if (!ok) return false;
  log() << u"Properties::load_skin 3\n";
  // The old skin moves into `loaded` and goes with it; elements that copied
  // its pictures and fonts keep those alive until they are rebuilt.
  std::swap(m_skin, loaded.skin);
  std::swap(m_pictures, loaded.pictures);
  std::swap(m_fonts, loaded.fonts);
  std::swap(m_strings, loaded.strings);
  std::swap(m_scale_shift, loaded.scale_shift);
  m_path = path;
  return true;
}

SkinNode LoadedSkin::find_node(std::u16string_view name) const {
  return m_skin.is_loaded() ? m_skin.find_node(name) : SkinNode();
}

int32_t LoadedSkin::get_int(SkinNode node, std::u16string_view name, int32_t fallback) const {
  return node.find_int(name).value_or(fallback);
}

const FontRef& LoadedSkin::get_font(SkinNode node, std::u16string_view name,
                                    const FontRef& fallback) const {
  const std::optional<uint32_t> number = node.find_font(name);
  if (!number || *number >= m_fonts.size()) return fallback;
  return m_fonts[*number];
}

Point LoadedSkin::get_point(SkinNode node, std::u16string_view name, Point fallback) const {
  const std::optional<SkinPointValue> value = node.find_point(name);
  if (!value) return fallback;
  return {int32_t(value->x) << m_scale_shift, int32_t(value->y) << m_scale_shift};
}

const std::u16string& LoadedSkin::get_string(SkinNode node, std::u16string_view name,
                                             const std::u16string& fallback) const {
  const std::optional<uint16_t> number = node.find_string(name);
  if (!number || *number >= m_strings.size()) return fallback;
  return m_strings[*number];
}

PictureRef LoadedSkin::get_picture(SkinNode node, std::u16string_view name,
                                   const PictureRef& fallback) const {
  const std::optional<SkinPictureValue> value = node.find_picture(name);
  if (!value || value->picture >= m_pictures.size()) return fallback;
  auto at = [&](int i) {
    return Point{int32_t(value->coords[2 * i]) << m_scale_shift,
                 int32_t(value->coords[2 * i + 1]) << m_scale_shift};
  };
  return PictureRef(m_pictures[value->picture].picture, at(0), at(1), at(2), at(3), m_scale_shift,
                    value->flag != 0);
}

Rgba LoadedSkin::get_color(SkinNode node, std::u16string_view name, Rgba fallback) const {
  const std::optional<SkinColorValue> value = node.find_color(name);
  if (!value) return fallback;
  return {value->red, value->green, value->blue, 255};
}

void LoadedSkin::add_listener(SkinListener* listener) { m_listeners.push_back(listener); }

void LoadedSkin::remove_listener(SkinListener* listener) {
  m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener),
                    m_listeners.end());
}

void LoadedSkin::send_reload_skin() {
  Stopwatch lap;
  // A copy: a screen may add or remove listeners while it rebuilds.
  const std::vector<SkinListener*> listeners = m_listeners;
  for (SkinListener* listener : listeners) {
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end())
      listener->reload_skin(*this);
  }
  log() << u"PropertiesImpl::send_reload_skin the rest time=" << lap.seconds() << u"\n";
}

}  // namespace teldora
