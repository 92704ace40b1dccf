// Reading a setting from the settings file (parsed once, then one stat per
// read) beside a plain lookup in a map of the same values.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>

#include "bench/scratch_folder.h"
#include "foundation/registry.h"
#include "platform/settings_store.h"
#include "platform/utf.h"

namespace {

using namespace teldora;

constexpr std::u16string_view kAppKey = u"HKEY_CURRENT_USER\\Software\\Quarn\\Teldora";

void fill() {
  static bool done = false;
  if (done) return;
  done = true;
  // Below TMPDIR, removed when the program ends.
  static bench::ScratchFolder folder("settings");
  set_settings_store(make_file_settings_store(from_utf8(folder.path() + "/registry.reg")));
  reg_write_dword(kMakerKey, u"Log", 0);
  reg_write_dword(kMakerKey, u"SIPPreference", 1);
  reg_write_string(kAppKey, u"Skin", u"default");
  reg_write_string(kAppKey, u"Language", u"english");
  reg_write_dword(kAppKey, u"Sorting", 1);
}

void BM_RegReadDword(benchmark::State& state) {
  fill();
  for (auto _ : state) {
    uint32_t sorting = 1;
    reg_read_dword(kAppKey, u"Sorting", sorting);
    benchmark::DoNotOptimize(sorting);
  }
}
BENCHMARK(BM_RegReadDword);

void BM_RegReadString(benchmark::State& state) {
  fill();
  for (auto _ : state) {
    std::u16string skin;
    reg_read_string(kAppKey, u"Skin", skin);
    benchmark::DoNotOptimize(skin);
  }
}
BENCHMARK(BM_RegReadString);

void BM_MapLookup(benchmark::State& state) {
  std::map<std::u16string, uint32_t> values = {
      {u"hkey_current_user\\software\\quarn\\log", 0},
      {u"hkey_current_user\\software\\quarn\\sippreference", 1},
      {u"hkey_current_user\\software\\quarn\\teldora\\sorting", 1},
  };
  std::u16string key = u"hkey_current_user\\software\\quarn\\teldora\\sorting";
  for (auto _ : state) {
    auto it = values.find(key);
    benchmark::DoNotOptimize(it);
  }
}
BENCHMARK(BM_MapLookup);

}  // namespace
