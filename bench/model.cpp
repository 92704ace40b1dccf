// The contacts model beside plain references, in one run:
//   load:    the Document's start-up load of a vdir / reading the same files' bytes
// (the keypad filter, sorting and changes: bench/filter_sort.cpp)
#include <benchmark/benchmark.h>

#include <algorithm>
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

const std::string& vdir(int count) {
  static std::map<int, std::string> made;
  auto it = made.find(count);
  if (it != made.end()) return it->second;
  std::string dir = std::filesystem::temp_directory_path().string() + "/teldora-bench-vdir-" + std::to_string(count);
  if (!std::filesystem::exists(dir + "/.complete")) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (int i = 0; i < count; ++i) std::ofstream(dir + "/" + std::to_string(i) + ".vcf", std::ios::binary) << generated_card(i);
    std::ofstream(dir + "/.complete") << "";
  }
  return made.emplace(count, dir).first->second;
}

void quiet_settings() {
  static bool done = false;
  if (!done) set_settings_store(make_memory_settings_store());
  done = true;
}

void BM_Load(benchmark::State& state) {
  quiet_settings();
  const std::string& dir = vdir(int(state.range(0)));
  for (auto _ : state) {
    DocumentSetup setup;
    setup.folder = make_posix_contact_folder(from_utf8(dir), from_utf8(dir + "-books"));
    setup.call_log = std::make_unique<MemoryCallLog>();
    Document doc(std::move(setup));
    doc.load();
    benchmark::DoNotOptimize(doc.sorted().size());
  }
}
BENCHMARK(BM_Load)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_LoadReference_ReadBytes(benchmark::State& state) {
  const std::string& dir = vdir(int(state.range(0)));
  for (auto _ : state) {
    size_t total = 0;
    for (const fs::DirEntry& entry : fs::list_folder(from_utf8(dir))) {
      fs::NativeFile file(from_utf8(dir) + u"/" + entry.name, fs::OpenMode::Read);
      std::string bytes(file.size(), '\0');
      total += file.read(bytes.data(), bytes.size());
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_LoadReference_ReadBytes)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace teldora
