/*
 * Loads .bmp files as pictures: the bytes reach read_bmp16 through a ByteSource, and the resulting
 * bitmap moves into a shared Picture. read_file chooses the source, a memory copy or the file
 * itself. On failure load_565 logs and returns a default PictureRef, while load_565_variant
 * returns nullopt and logs only if the file did open.
 */
#include "gfx/bitmap_loader.h"

#include <vector>

#include "foundation/file.h"
#include "foundation/log.h"
#include "gfx/byte_source.h"

namespace teldora {

namespace {

class FileSource final : public ByteSource {
 public:
  explicit FileSource(File& file) : m_file(file) {}
  uint32_t read(void* buffer, uint32_t count) override {
    // A file that is not open delivers 0 bytes, so read_file needs no separate error path for it.
    return m_file.is_open() ? m_file.read(buffer, count) : 0;
  }
  uint32_t skip(uint32_t count) override { return m_file.is_open() ? m_file.skip(count) : 0; }

 private:
  File& m_file;
};

// Skin pictures are read whole, with one read, and taken apart in memory;
// only a file too big for that goes row by row.
constexpr uint32_t kMostReadWhole = 64u << 20;

std::unique_ptr<Bitmap16> read_file(File& file) {
  const uint32_t size = file.is_open() ? file.size() : 0;
  if (size > 0 && size <= kMostReadWhole) {
    std::vector<uint8_t> bytes(size);
    const uint32_t got = file.read(bytes.data(), size);
    // Offers only the bytes that arrived; after a short read the rest of the vector is just zeros.
    MemorySource source(bytes.data(), got);
    return read_bmp16(source);
  }
  FileSource source(file);
  return read_bmp16(source);
}

}  // namespace

PictureRef load_565(const std::u16string& path) {
  File file(path + u".bmp", File::Read);
  auto bitmap = read_file(file);
  file.close();
  if (!bitmap) {
    log() << u"load_565 " << path << u" is not 16bit bitmap\n";
    return PictureRef();
  }
  return PictureRef::whole(std::make_shared<Picture>(path, std::move(bitmap)));
}

std::optional<PictureRef> load_565_variant(const std::u16string& path, int32_t density_shift) {
  File file(path + u".bmp", File::Read);
  // Checked before reading so that an absent variant is told apart from an unreadable one and
  // leaves no log line.
  if (!file.is_open()) return std::nullopt;
  auto bitmap = read_file(file);
  file.close();
  if (!bitmap) {
    log() << u"load_565 " << path << u" is not 16bit bitmap\n";
    return std::nullopt;
  }
  return PictureRef::whole(std::make_shared<Picture>(path, std::move(bitmap), density_shift));
}

PictureRef picture_from_bitmap(std::unique_ptr<Bitmap16> bitmap) {
  return PictureRef::whole(std::make_shared<Picture>(std::u16string(), std::move(bitmap)));
}

}  // namespace teldora
