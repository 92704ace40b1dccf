#pragma once
// Reading what a scripted run showed: the "texts" listing and the element
// "dump" of each look, as snapshots, and the taps found from them.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"

namespace teldora::e2e {

using testing::slurp;

// One line of the texts listing, or one element of the dump.
struct Listed {
  std::string id;
  int x = 0, y = 0, w = 0, h = 0;
  std::string text;
  int cx() const { return x + w / 2; }
  int cy() const { return y + h / 2; }
};

// What one "texts" then "dump" showed.
struct Snapshot {
  std::vector<Listed> texts;
  std::vector<Listed> elements;

  std::vector<std::string> texts_of(const std::string& id) const {
    std::vector<std::string> out;
    for (const Listed& l : texts)
      if (l.id == id) out.push_back(l.text);
    return out;
  }
  const Listed* text(const std::string& id, const std::string& text) const {
    for (const Listed& l : texts)
      if (l.id == id && l.text == text) return &l;
    return nullptr;
  }
  const Listed* element(const std::string& id) const {
    for (const Listed& l : elements)
      if (l.id == id && l.w > 0) return &l;
    return nullptr;
  }
  bool shows(const std::string& text) const {
    return std::any_of(texts.begin(), texts.end(), [&](const Listed& l) { return l.text == text; });
  }
};

// One line of the texts listing: ID, tab, rectangle, tab, text. False for
// any other line.
inline bool text_line(const std::string& line, Listed& l) {
  const size_t tab1 = line.find('\t');
  const size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
  if (tab2 == std::string::npos) return false;
  l.id = line.substr(0, tab1);
  std::istringstream rect(line.substr(tab1 + 1, tab2 - tab1 - 1));
  rect >> l.x >> l.y >> l.w >> l.h;
  l.text = line.substr(tab2 + 1);
  return true;
}

// Each snapshot is a texts listing closed by a dump.
inline std::vector<Snapshot> snapshots(const std::string& out) {
  std::vector<Snapshot> all(1);
  bool in_dump = false;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    const size_t brace = line.find('{');
    const size_t position = line.find("} position=");
    if (brace != std::string::npos && position != std::string::npos) {
      Listed l;
      l.id = line.substr(brace + 1, position - brace - 1);
      std::istringstream at(line.substr(position + 11));
      std::string size;
      at >> l.x >> l.y >> size >> l.h;
      l.w = std::stoi(size.substr(size.find('=') + 1));
      all.back().elements.push_back(l);
      in_dump = true;
      continue;
    }
    if (in_dump) all.emplace_back();
    in_dump = false;
    Listed l;
    if (text_line(line, l)) all.back().texts.push_back(l);
  }
  if (all.back().texts.empty() && all.back().elements.empty()) all.pop_back();
  return all;
}

inline std::string tap_at(int x, int y) { return "tap " + std::to_string(x) + " " + std::to_string(y) + "\nidle\n"; }
inline std::string tap(const Listed* at) { return at ? tap_at(at->cx(), at->cy()) : "# nothing to tap\n"; }

}  // namespace teldora::e2e
