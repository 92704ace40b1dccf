// Writes a few small bitmap files as the fuzzer's starting corpus: 16-bit
// bottom-up and top-down with padding, one with colour masks, a 24-bit file,
// and a truncated one.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Stores the value low byte first on any host, as bitmap headers need. The four bytes must already
// exist in the vector.
void put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

Bytes bitmap(int32_t width, int32_t height, uint16_t bits, uint32_t gap) {
  Bytes b(54 + gap, 0);
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 10, 54 + gap);
  put32(b, 14, 40);
  put32(b, 18, uint32_t(width));
  put32(b, 22, uint32_t(height));
  b[26] = 1;
  // A single byte is enough for the depths used here, 16 and 24; the high byte stays 0.
  b[28] = uint8_t(bits);
  const uint32_t rows = uint32_t(height < 0 ? -height : height);
  // Rows are padded to a multiple of 4 bytes: 3 pixels of 16 bits take 6 bytes and are stored in
  // 8.
  const uint32_t stored = (uint32_t(bits) * uint32_t(width) + 31) / 32 * 4;
  for (uint32_t i = 0; i < rows * stored; ++i) b.push_back(uint8_t(i * 37 + 11));
  // The file size can be written only now that the pixels are added: 54 + 2 * 8 = 70 for 3x2.
  put32(b, 2, uint32_t(b.size()));
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  std::vector<std::pair<std::string, Bytes>> seeds = {
      {"bottom_up_3x2", bitmap(3, 2, 16, 0)},
      {"top_down_3x2", bitmap(3, -2, 16, 0)},
      {"masks_5x3", bitmap(5, 3, 16, 12)},
      {"rgb24_2x2", bitmap(2, 2, 24, 0)},
  };
  Bytes cut = bitmap(4, 4, 16, 0);
  // The headers still promise 54 + 4 * 8 = 86 bytes, but only 6 bytes of pixels remain.
  cut.resize(60);
  seeds.push_back({"truncated_4x4", cut});
  for (const auto& [name, bytes] : seeds) {
    std::ofstream out(dir + "/" + name + ".bmp", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) return 1;
  }
  return 0;
}
