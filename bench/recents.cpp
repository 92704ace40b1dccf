// The recents page rebuilt over 10,000 calls (as at the end of the load or
// after a language switch): every call folded into its row, the list reset
// and its first screen of rows drawn. Beside it, measured in the same run,
// the least any rebuild must do: one pass over the calls computing only
// each call's day. The counter x_day_pass is the ratio of the two.
//
// The page is the recents host of the screens tests
// (tests/screens/data/lists.tskin, compiled with screens_tests).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/loaded_document.h"
#include "foundation/paths.h"
#include "gfx/loaded_skin.h"
#include "gfx/render_surface.h"
#include "model/document.h"
#include "platform/call_log_source.h"
#include "platform/contact_folder.h"
#include "platform/date_format.h"
#include "platform/settings_store.h"
#include "platform/utf.h"
#include "screens/recent_texts.h"
#include "screens/recents_container.h"
#include "ui/element.h"
#include "ui/element_types.h"
#include "ui/list_element.h"

namespace teldora {
namespace {

constexpr int kW = 480;
constexpr int kH = 800;
constexpr int kCalls = 10000;
constexpr int kContacts = 300;

// 10,000 calls over 30 days from 600 numbers, half of them a contact's:
// some numbers call often, most now and then, as a phone's history goes.
std::vector<CallLogEntry> made_up_calls(int64_t now) {
  std::mt19937 random(11);
  std::vector<CallLogEntry> calls;
  for (int i = 0; i < kCalls; ++i) {
    CallLogEntry e;
    const int who = int(std::min(random() % 600, random() % 600));
    e.number = from_utf8("+49 170 " + std::to_string(1000000 + who));
    e.has_number = true;
    e.kind = int(random() % 3);
    e.start = now - int64_t(random() % (30 * 86400)) * 10000000LL;
    e.end = e.start + int64_t(random() % 600) * 10000000LL;
    calls.push_back(e);
  }
  std::sort(calls.begin(), calls.end(), [](const CallLogEntry& a, const CallLogEntry& b) { return a.start > b.start; });
  return calls;
}

struct Page {
  LoadedSkin skin;
  std::unique_ptr<Document> document;
  std::unique_ptr<Element> host;
  std::unique_ptr<RecentsContainer> recents;
  RenderSurface frame{Point{kW, kH}};
  bool ready = false;

  Page() {
    register_element_types();
    if (!skin.load_skin(app_path() + u"/../tests/screens-data/lists.skin", 96)) return;
    set_settings_store(make_memory_settings_store());
    const int64_t now = local_time_now();
    set_date_format(make_fixed_date_format(now, true));
    auto folder = std::make_unique<MemoryContactFolder>();
    for (int i = 0; i < kContacts; ++i) {
      const std::string uid = "r" + std::to_string(i);
      folder->put(from_utf8(uid + ".vcf"), "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nN:Name" +
                                               std::to_string(i) + ";Some;;;\r\nTEL;TYPE=CELL:+49 170 " +
                                               std::to_string(1000000 + 2 * i) + "\r\nEND:VCARD\r\n");
    }
    auto log = std::make_unique<MemoryCallLog>();
    log->entries = made_up_calls(now);
    document = bench::loaded_document(std::move(folder), std::move(log));
    host = std::make_unique<Element>();
    if (!host->load_from_named_node(skin, u"RecentsHost")) return;
    recents = std::make_unique<RecentsContainer>(skin, *document);
    recents->bind(*host);
    draw();
    ready = document->recents().size() == size_t(kCalls);
  }
  void draw() {
    host->tick(0.016);
    host->set_horizontal(0, kW);
    host->set_vertical(0, kH);
    host->draw_element(frame, {0, 0});
  }
};

Page& page() {
  static Page* p = new Page;
  return *p;
}

int64_t day_pass(const std::vector<RecentCall>& calls) {
  int64_t sum = 0;
  for (const RecentCall& call : calls) sum += local_day(call.time);
  return sum;
}

void BM_RecentsRebuildToFrame(benchmark::State& state) {
  Page& p = page();
  if (!p.ready) {
    state.SkipWithError("no test skin (build screens_tests)");
    return;
  }
  using Clock = std::chrono::steady_clock;
  // The reference: the best of a few day passes over the same calls.
  Clock::duration reference = Clock::duration::max();
  for (int i = 0; i < 20; ++i) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(day_pass(p.document->recents()));
    reference = std::min(reference, Clock::now() - start);
  }
  Clock::duration rebuilding{};
  for (auto _ : state) {
    const auto start = Clock::now();
    p.recents->on_document_refresh(RefreshHint{RefreshKind::load_done, 0, 0});
    p.draw();
    benchmark::DoNotOptimize(p.frame.target()->pixels());
    rebuilding += Clock::now() - start;
  }
  state.counters["rows"] = double(p.recents->groups().size());
  state.counters["x_day_pass"] = double(rebuilding.count()) / double(state.iterations()) /
                                 double(std::max<Clock::rep>(reference.count(), 1));
}
BENCHMARK(BM_RecentsRebuildToFrame)->Unit(benchmark::kMicrosecond);

void BM_Reference_DayPass(benchmark::State& state) {
  Page& p = page();
  for (auto _ : state) benchmark::DoNotOptimize(day_pass(p.document->recents()));
}
BENCHMARK(BM_Reference_DayPass)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace teldora
