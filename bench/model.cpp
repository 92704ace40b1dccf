// The contacts model beside plain references, in one run:
//   load:    the Document's start-up load of a vdir beside a plain C loop
//            reading the same files (readdir, open, read, close), warm and
//            cold. Each iteration times both, one after the other (the
//            order alternating), so that a machine that is busy with other
//            work weighs on both alike; "x_reference" is the load's total
//            time over the reference's, "reference_ms" the reference's mean.
//            Cold drops each file's cached pages with posix_fadvise(DONTNEED)
//            before each of the two (the directory and inode caches stay
//            warm: they cannot be dropped without root). Pages that are
//            still dirty cannot be dropped, so the folder is written out to
//            the disk once when it is made; "cached_after_drop" is the share
//            of the cards' pages that a drop left in memory (0 when the
//            drops worked). The book's identifier index is made by a load
//            before the first timed one: what is timed is a start of the
//            program on a book it has seen before, up to the loaded
//            Document (its teardown is not timed).
// (the keypad filter, sorting and changes: bench/filter_sort.cpp)
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/scratch_folder.h"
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
const std::string& scratch() {
  static bench::ScratchFolder made("model");
  return made.path();
}

// The names of a folder's files (hidden ones left out).
std::vector<std::string> file_names(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return names;
  while (const dirent* e = ::readdir(d)) {
    if (e->d_name[0] != '.') names.emplace_back(e->d_name);
  }
  ::closedir(d);
  return names;
}

const std::string& vdir(int count) {
  static std::map<int, std::string> made;
  auto it = made.find(count);
  if (it != made.end()) return it->second;
  std::string dir = scratch() + "/vdir-" + std::to_string(count);
  std::filesystem::create_directories(dir);
  for (int i = 0; i < count; ++i) std::ofstream(dir + "/" + std::to_string(i) + ".vcf", std::ios::binary) << generated_card(i);
  // Written out now: a dirty page stays in memory whatever a cold run asks.
  if (int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
    ::syncfs(fd);
    ::close(fd);
  }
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

// The share of the pages of every 97th file that are in memory.
double cached_share(const std::string& dir) {
  const long page = ::sysconf(_SC_PAGESIZE);
  size_t pages = 0, cached = 0;
  const std::vector<std::string> names = file_names(dir);
  for (size_t i = 0; i < names.size(); i += 97) {
    int fd = ::open((dir + "/" + names[i]).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
      void* map = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
      if (map != MAP_FAILED) {
        std::vector<unsigned char> resident(size_t((st.st_size + page - 1) / page));
        if (::mincore(map, size_t(st.st_size), resident.data()) == 0) {
          for (unsigned char r : resident) cached += r & 1;
          pages += resident.size();
        }
        ::munmap(map, size_t(st.st_size));
      }
    }
    ::close(fd);
  }
  return pages ? double(cached) / double(pages) : 0;
}

void quiet_settings() {
  static bool done = false;
  if (!done) set_settings_store(make_memory_settings_store());
  done = true;
}

// A plain C loop over the same files: what reading them costs at least.
void read_bytes(const std::string& dir, std::vector<char>& buffer) {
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
}

// A Document made and loaded from the folder; its teardown is left to the
// caller, outside the time taken.
std::unique_ptr<Document> load_document(const std::string& dir) {
  DocumentSetup setup;
  setup.folder = make_posix_contact_folder(from_utf8(dir), from_utf8(dir + "-books"));
  setup.call_log = std::make_unique<MemoryCallLog>();
  auto doc = std::make_unique<Document>(std::move(setup));
  doc->load();
  return doc;
}

double seconds_of(const std::function<void()>& body) {
  const auto start = std::chrono::steady_clock::now();
  body();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Load(benchmark::State& state) {
  quiet_settings();
  const int count = int(state.range(0));
  const bool cold = state.range(1) != 0;
  const std::string& dir = vdir(count);
  std::vector<char> buffer(1 << 16);
  size_t loaded = load_document(dir)->sorted().size();  // makes the book
  double load_total = 0, reference_total = 0, left_cached = 0;
  int n = 0;
  for (auto _ : state) {
    double load = 0, reference = 0;
    for (int step = 0; step < 2; ++step) {
      const bool load_now = (step == 0) == (n % 2 == 0);
      if (cold) {
        drop_cached_pages(dir);
        if (n == 0 && step == 0) left_cached = cached_share(dir);
      }
      if (load_now) {
        std::unique_ptr<Document> doc;
        load = seconds_of([&] { doc = load_document(dir); });
        loaded = doc->sorted().size();
      } else {
        reference = seconds_of([&] { read_bytes(dir, buffer); });
      }
    }
    state.SetIterationTime(load);
    load_total += load;
    reference_total += reference;
    ++n;
  }
  state.counters["cards"] = double(loaded);
  state.counters["reference_ms"] = n ? reference_total * 1000 / n : 0;
  if (reference_total > 0) state.counters["x_reference"] = load_total / reference_total;
  if (cold) state.counters["cached_after_drop"] = left_cached;
}
// Several iterations even for the slow cases: a busy disk makes single cold
// runs vary by a factor of two.
BENCHMARK(BM_Load)
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->ArgNames({"cards", "cold"})
    ->MinTime(3.0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace teldora
