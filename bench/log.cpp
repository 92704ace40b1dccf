// A log statement with the log off beside what it must cost at least: one
// stat of the settings file (the change check) and an empty call.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "bench/scratch_folder.h"
#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/registry.h"
#include "platform/fs.h"
#include "platform/settings_store.h"
#include "platform/utf.h"

namespace {

using namespace teldora;

// A settings file of its own in a fresh folder below TMPDIR, with "Log" = 0;
// the folder goes when the program ends.
struct Setup {
  bench::ScratchFolder folder{"log"};
  std::u16string file;
  Setup() {
    const std::string& root = folder.path();
    if (root.empty()) return;
    setenv("TMPDIR", root.c_str(), 1);
    file = from_utf8(root + "/registry.reg");
    set_settings_store(make_file_settings_store(file));
    set_app_full_name_for_testing(from_utf8(root + "/teldora"));
    reg_write_dword(kMakerKey, u"Log", 0);
    reg_write_string(u"HKEY_CURRENT_USER\\Software\\Quarn\\Teldora", u"Skin", u"default");
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

__attribute__((noinline)) void empty_call(int* p) { benchmark::DoNotOptimize(p); }

void BM_LogOff(benchmark::State& state) {
  setup();
  for (auto _ : state) log() << u"key down " << int32_t(40) << u"\n";
}
BENCHMARK(BM_LogOff);

void BM_StatOfSettingsFile(benchmark::State& state) {
  const std::u16string& file = setup().file;
  for (auto _ : state) benchmark::DoNotOptimize(fs::stamp(file));
}
BENCHMARK(BM_StatOfSettingsFile);

void BM_EmptyCall(benchmark::State& state) {
  int x = 0;
  for (auto _ : state) empty_call(&x);
}
BENCHMARK(BM_EmptyCall);

}  // namespace
