// The fonts of a start opened from matches kept by the start before, beside
// fontconfig's first use (reading its configuration and caches) with the
// same matches, measured alternately in one run: "x_fontconfig" is the
// ratio. BM_KeptMatchCheck is the check alone (reading the kept file and a
// stat of every path it records), with "paths" the number of paths.
//
// The kept file lives in a scratch cache folder below TMPDIR
// (XDG_CACHE_HOME is pointed there); the fonts are the machine's own.
#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/scratch_folder.h"
#include "platform/font_match_cache.h"
#include "platform/font_rasterizer.h"

namespace {

using namespace teldora;
using Clock = std::chrono::steady_clock;

const std::vector<FaceRequest> kFaces = {{u"Tahoma", 14, false, false}, {u"Tahoma", 14, true, false}};

// The kept file, written by a first start; empty when none could be.
const std::string& kept_file() {
  static bench::ScratchFolder folder("fonts");
  static std::string file;
  if (file.empty() && !folder.path().empty()) {
    ::setenv("XDG_CACHE_HOME", folder.path().c_str(), 1);
    if (auto rasterizer = make_freetype_rasterizer()) {
      for (const FaceRequest& face : kFaces) rasterizer->open(face);
      rasterizer->default_font();
      if (rasterizer->answers_from_kept_matches(kFaces)) file = folder.path() + "/teldora/font-matches";
    }
  }
  return file;
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// What the program did before: fontconfig's first use and its matches.
double fontconfig_first_use() {
  const Clock::time_point start = Clock::now();
  FcConfig* config = FcInitLoadConfigAndFonts();
  for (const char* family : {"Tahoma", "Tahoma", "sans-serif"}) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(config, pattern, &result);
    benchmark::DoNotOptimize(font);
    if (font) FcPatternDestroy(font);
    FcPatternDestroy(pattern);
  }
  FcConfigDestroy(config);
  return seconds_since(start);
}

void BM_FontsFromKeptMatches(benchmark::State& state) {
  if (kept_file().empty()) {
    state.SkipWithError("the matches could not be kept");
    return;
  }
  double kept_total = 0, fontconfig_total = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    auto rasterizer = make_freetype_rasterizer();
    const bool kept = rasterizer && rasterizer->answers_from_kept_matches(kFaces);
    for (const FaceRequest& face : kFaces) benchmark::DoNotOptimize(rasterizer->open(face));
    benchmark::DoNotOptimize(rasterizer->default_font());
    const double took = seconds_since(start);
    if (!kept) {
      state.SkipWithError("the kept matches did not answer");
      break;
    }
    state.SetIterationTime(took);
    kept_total += took;
    fontconfig_total += fontconfig_first_use();
  }
  if (fontconfig_total > 0) {
    state.counters["fontconfig_ms"] = 1000 * fontconfig_total / double(state.iterations());
    state.counters["x_fontconfig"] = kept_total / fontconfig_total;
  }
}
BENCHMARK(BM_FontsFromKeptMatches)->Iterations(40)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_KeptMatchCheck(benchmark::State& state) {
  if (kept_file().empty()) {
    state.SkipWithError("the matches could not be kept");
    return;
  }
  for (auto _ : state) {
    FontMatchCache cache(kept_file());
    cache.load();
    if (!cache.loaded()) {
      state.SkipWithError("the kept file did not check");
      break;
    }
  }
  std::ifstream in(kept_file());
  int paths = 0;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("seen\tpath ", 0) == 0 || line.rfind("match\t", 0) == 0) ++paths;
  state.counters["paths"] = paths;
}
BENCHMARK(BM_KeptMatchCheck)->Unit(benchmark::kMicrosecond);

}  // namespace
