/*
 * Splits text into lines by walking the stretches between break characters, with -1 and the length
 * as outer breaks. A newline ends its line; on overflow, a word that fits width moves down whole
 * and a longer one is cut between characters.
 */
#include "gfx/text_drawing.h"

#include <algorithm>

namespace teldora {

namespace {
bool is_break(char16_t c) { return c <= 32 || c == 0x200B; }
}  // namespace

std::vector<TextLine> break_lines(std::u16string_view text, int32_t width,
                                  const std::vector<int32_t>& extents, int32_t first_line_extra) {
  const int32_t length = int32_t(text.size());
  // Extents shorter than the text (a caller's mistake) read as 0 beyond
  // their end rather than outside the vector.
  auto extent = [&](int32_t i) -> int64_t {
    return i >= 0 && size_t(i) < extents.size() ? extents[size_t(i)] : 0;
  };

  std::vector<int32_t> breaks;
  breaks.push_back(-1);
  for (int32_t i = 0; i < length; ++i)
    if (is_break(text[size_t(i)])) breaks.push_back(i);
  breaks.push_back(length);

  std::vector<TextLine> lines(1);
  auto end_line = [&](int32_t end, int32_t next_start) {
    lines.back().length = end - lines.back().start;
    lines.push_back({next_start, 0});
  };

  for (size_t k = 0; k + 1 < breaks.size(); ++k) {
    const int32_t b = breaks[k];
    const int32_t b_next = breaks[k + 1];
    for (int32_t j = std::max(b, 0); j < b_next; ++j) {
      if (text[size_t(j)] == u'\n') {
        end_line(j, j + 1);
        continue;
      }
      const int32_t start = lines.back().start;
      const int64_t w = extent(j) - (start > 0 ? extent(start - 1) : 0);
      const int64_t e = lines.size() == 1 ? first_line_extra : 0;
      if (w + e <= width) continue;
      // Extents are running totals: at 10 per character and width 50, "aaa bbb" overflows at j = 5
      // (60), the word is 70 - 40 = 30, so the line ends at 3 and the next starts at 4, without
      // the space.
      const int64_t word = extent(b_next - 1) - (b == -1 ? 0 : extent(b));
      if (word <= width) {
        const int32_t g = std::max(b, start);
        if (g > start || e != 0) end_line(g, b + 1);
      } else {
        // Overflow leaves a line empty only when first_line_extra took the room; otherwise a
        // character wider than width stays where it is.
        if (j > start || e != 0) end_line(j, j);
      }
    }
  }
  if (lines.back().start != length) lines.back().length = length - lines.back().start;
  return lines;
}

}  // namespace teldora
