// The contacts model beside plain references, in one run:
//   load:    the Document's start-up load of a vdir / a plain C loop reading the
//            same files (readdir, open, read, close), warm and cold; cold
//            drops each file's cached pages with posix_fadvise(DONTNEED)
//            before the run (the directory and inode caches stay warm: they
//            cannot be dropped without root). The "x_reference" counter is
//            the ratio to the reference of the same size and state.
// (the keypad filter, sorting and changes: bench/filter_sort.cpp)
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/contact_store.h"
#include "model/document.h"
#include "platform/call_log_source.h"
#include "platform/contact_folder.h"
#include "platform/fs.h"
#include "platform/settings_store.h"
#include "platform/utf.h"

namespace teldora {
namespace {

const char* kFirst[] = {"John", "Anna", "Kim", "Lara", "Élodie", "Jürgen", "Иван", "Ольга", "Sofía", "Łukasz",
                        "Mei", "Noah", "Zoë", "Ömer", "Björn", "Chloé", "Dmitri", "Eva", "Farah", "Gábor"};
const char* kLast[] = {"Smith", "Klein", "Ash", "Jones", "Dubois", "Müller", "Петров", "Смирнова", "García",
                       "Nowak", "Wang", "Brown", "Martin", "Yılmaz", "Larsson", "Lefèvre", "Ivanov", "Rossi",
                       "Haddad", "Kovács"};
const char* kCompany[] = {"", "", "Acme", "Globex", "Initech", "Umbrella", "Stark", "Wayne"};

std::string generated_card(int i) {
  std::string first = kFirst[i % 20];
  std::string last = std::string(kLast[(i / 20) % 20]) + std::to_string(i / 400);
  std::string text = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:bench-" + std::to_string(i) + "\r\nN:" + last + ";" +
                     first + ";;;\r\nFN:" + first + " " + last + "\r\n";
  if (*kCompany[i % 8]) text += std::string("ORG:") + kCompany[i % 8] + "\r\n";
  text += "TEL;TYPE=CELL:+49 170 " + std::to_string(1000000 + i) + "\r\n";
  text += "TEL;TYPE=HOME:030 " + std::to_string(2000000 + i) + "\r\n";
  text += "EMAIL;TYPE=INTERNET:" + std::to_string(i) + "@example.com\r\n";
  text += "ADR;TYPE=HOME:;;Street " + std::to_string(i) + ";Berlin;;10115;Germany\r\nNOTE:Met at a conference\\, 2019\r\n";
  return text + "END:VCARD\r\n";
}

// Everything the benchmarks make lives in one folder below TMPDIR, removed
// when the program ends.
struct Scratch {
  std::string dir;
  Scratch() {
    std::string base = std::filesystem::temp_directory_path().string() + "/teldora-bench-model-XXXXXX";
    if (::mkdtemp(base.data())) dir = base;
  }
  ~Scratch() {
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }
};

const std::string& scratch() {
  static Scratch made;
  return made.dir;
}

const std::string& vdir(int count) {
  static std::map<int, std::string> made;
  auto it = made.find(count);
  if (it != made.end()) return it->second;
  std::string dir = scratch() + "/vdir-" + std::to_string(count);
  std::filesystem::create_directories(dir);
  for (int i = 0; i < count; ++i) std::ofstream(dir + "/" + std::to_string(i) + ".vcf", std::ios::binary) << generated_card(i);
  return made.emplace(count, dir).first->second;
}

// Drops the cached pages of every file in the folder (clean pages go at once).
void drop_cached_pages(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    if (e->d_name[0] == '.') continue;
    int fd = ::openat(::dirfd(d), e->d_name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  }
  ::closedir(d);
}

// The reference's mean seconds per iteration, by size and state, for the
// ratios of the loads that run after it.
std::map<std::pair<int, bool>, double>& reference_seconds() {
  static std::map<std::pair<int, bool>, double> seconds;
  return seconds;
}

// Runs body once per iteration, timed by hand so that a cold run's page
// drop stays outside; returns the mean seconds.
template <typename Body>
double timed_runs(benchmark::State& state, const std::string& dir, bool cold, Body body) {
  double total = 0;
  for (auto _ : state) {
    if (cold) drop_cached_pages(dir);
    const auto start = std::chrono::steady_clock::now();
    body();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(took.count());
    total += took.count();
  }
  return state.iterations() ? total / double(state.iterations()) : 0;
}

void quiet_settings() {
  static bool done = false;
  if (!done) set_settings_store(make_memory_settings_store());
  done = true;
}

// A plain C loop over the same files: what reading them costs at least.
void BM_LoadReference_ReadBytes(benchmark::State& state) {
  const int count = int(state.range(0));
  const bool cold = state.range(1) != 0;
  const std::string& dir = vdir(count);
  std::vector<char> buffer(1 << 16);
  const double mean = timed_runs(state, dir, cold, [&] {
    size_t total = 0;
    DIR* d = ::opendir(dir.c_str());
    while (const dirent* e = d ? ::readdir(d) : nullptr) {
      if (e->d_name[0] == '.') continue;
      int fd = ::openat(::dirfd(d), e->d_name, O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) total += size_t(n);
      ::close(fd);
    }
    if (d) ::closedir(d);
    benchmark::DoNotOptimize(total);
  });
  reference_seconds()[{count, cold}] = mean;
}
BENCHMARK(BM_LoadReference_ReadBytes)
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->ArgNames({"cards", "cold"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state) {
  quiet_settings();
  const int count = int(state.range(0));
  const bool cold = state.range(1) != 0;
  const std::string& dir = vdir(count);
  size_t loaded = 0;
  const double mean = timed_runs(state, dir, cold, [&] {
    DocumentSetup setup;
    setup.folder = make_posix_contact_folder(from_utf8(dir), from_utf8(dir + "-books"));
    setup.call_log = std::make_unique<MemoryCallLog>();
    Document doc(std::move(setup));
    doc.load();
    loaded = doc.sorted().size();
  });
  state.counters["cards"] = double(loaded);
  auto reference = reference_seconds().find({count, cold});
  if (reference != reference_seconds().end() && reference->second > 0)
    state.counters["x_reference"] = mean / reference->second;
}
BENCHMARK(BM_Load)
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->ArgNames({"cards", "cold"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace teldora
