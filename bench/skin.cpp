// Property lookups by name in a realistic node (a text element: the base
// properties and the text's own, present and absent) in place in the skin
// image, beside the same lookups in std::map and std::unordered_map tables
// of the same names. Compare the times as ratios to the map references.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "skin/skin_file.h"

using namespace teldora;
using namespace teldora::skin_format;

namespace {

struct Property {
  SkinTable table;
  std::u16string name;
};

// What a text element's node holds.
const std::vector<Property> kStored = {
    {SkinTable::Integers, u"cache"},        {SkinTable::Integers, u"ellipsis"},
    {SkinTable::Integers, u"grow"},         {SkinTable::Integers, u"wrap"},
    {SkinTable::Fonts, u"font"},            {SkinTable::Points, u"border_max"},
    {SkinTable::Points, u"border_min"},     {SkinTable::Points, u"design_size"},
    {SkinTable::Strings, u"anchor_x"},      {SkinTable::Strings, u"anchor_y"},
    {SkinTable::Strings, u"halign"},        {SkinTable::Strings, u"id"},
    {SkinTable::Strings, u"text"},          {SkinTable::Strings, u"type"},
    {SkinTable::Strings, u"valign"},        {SkinTable::Colors, u"color"},
};

// What loading a text element asks for, in order (some absent).
const std::vector<Property> kAsked = {
    {SkinTable::Strings, u"id"},           {SkinTable::Strings, u"type"},
    {SkinTable::Strings, u"anchor_x"},     {SkinTable::Strings, u"anchor_y"},
    {SkinTable::Points, u"border_min"},    {SkinTable::Points, u"design_size"},
    {SkinTable::Points, u"border_max"},    {SkinTable::Integers, u"cache"},
    {SkinTable::Integers, u"cache_alpha"}, {SkinTable::Strings, u"visibility_animation"},
    {SkinTable::Strings, u"text"},         {SkinTable::Fonts, u"font"},
    {SkinTable::Colors, u"color"},         {SkinTable::Strings, u"halign"},
    {SkinTable::Strings, u"valign"},       {SkinTable::Integers, u"wrap"},
    {SkinTable::Integers, u"grow"},        {SkinTable::Integers, u"grow_min"},
    {SkinTable::Integers, u"ellipsis"},
};

void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  put16(b, at, v & 0xFFFF);
  put16(b, at + 2, v >> 16);
}

// A skin with one top-level node "Text" holding kStored.
std::vector<uint8_t> make_skin() {
  std::vector<uint8_t> b(kHeaderSize, 0);
  for (uint32_t i = 0; i < 4; ++i) put16(b, 2 * i, kMagic[i]);
  auto put_string = [&](const std::u16string& s) {
    const size_t at = b.size();
    b.resize(at + 2 * s.size() + 2, 0);
    for (size_t i = 0; i < s.size(); ++i) put16(b, at + 2 * i, s[i]);
    return static_cast<uint32_t>(at);
  };
  std::map<std::u16string, uint32_t> names;
  for (const Property& p : kStored) names.emplace(p.name, 0);
  for (auto& [name, at] : names) at = put_string(name);
  const uint32_t node_name = put_string(u"Text");
  put32(b, kStringBlockOffset, static_cast<uint32_t>(b.size()));
  put32(b, kFontCountOffset, 1);
  put32(b, kStringCountOffset, 1);
  put_string(u"11 0 0 0 DejaVu Sans");
  put_string(u"value");
  b.resize((b.size() + 3) & ~size_t{3}, 0);
  const size_t entry = b.size();
  put32(b, kRootOffset, static_cast<uint32_t>(entry));
  b.resize(entry + kEntrySize, 0);
  put32(b, entry + kEntryLess, kNone);
  put32(b, entry + kEntryGreater, kNone);
  put32(b, entry + kEntryName, node_name);
  const size_t node = b.size();
  std::vector<Property> sorted = kStored;
  std::sort(sorted.begin(), sorted.end(), [](const Property& a, const Property& c) {
    return a.table != c.table ? a.table < c.table : a.name < c.name;
  });
  uint32_t offset = kNodeHeadSize;
  b.resize(node + kNodeHeadSize, 0);
  size_t next = 0;
  for (int t = 0; t < kTableCount; ++t) {
    put16(b, node + 2 * t, offset);
    for (; next < sorted.size() && static_cast<int>(sorted[next].table) == t; ++next) {
      b.resize(node + offset + record_size(sorted[next].table), 0);
      put16(b, node + offset, names.at(sorted[next].name));
      offset += record_size(sorted[next].table);
    }
  }
  put16(b, node + 2 * kTableCount, offset);
  return b;
}

void BM_SkinNodeLookups(benchmark::State& state) {
  const auto skin = SkinFile::open(make_skin());
  const SkinNode node = skin->find_node(u"Text");
  if (!node) state.SkipWithError("no node");
  for (auto _ : state) {
    int found = 0;
    for (const Property& p : kAsked) found += node.find(p.table, p.name).has_value();
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kAsked.size()));
}
BENCHMARK(BM_SkinNodeLookups);

// The references: one map per table, as a parsed skin would keep them.
template <typename Map>
void lookups_in(benchmark::State& state) {
  Map tables[kTableCount];
  for (const Property& p : kStored) tables[static_cast<int>(p.table)].emplace(p.name, 1);
  for (auto _ : state) {
    int found = 0;
    for (const Property& p : kAsked) {
      const Map& table = tables[static_cast<int>(p.table)];
      found += table.find(p.name) != table.end();
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kAsked.size()));
}

void BM_StdMapLookups(benchmark::State& state) { lookups_in<std::map<std::u16string, int>>(state); }
BENCHMARK(BM_StdMapLookups);

void BM_UnorderedMapLookups(benchmark::State& state) {
  lookups_in<std::unordered_map<std::u16string, int>>(state);
}
BENCHMARK(BM_UnorderedMapLookups);

void BM_TopLevelLookup(benchmark::State& state) {
  const auto skin = SkinFile::open(make_skin());
  for (auto _ : state) benchmark::DoNotOptimize(skin->find_node(u"Text"));
}
BENCHMARK(BM_TopLevelLookup);

}  // namespace
