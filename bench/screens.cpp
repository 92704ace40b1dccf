// The contacts page at 480 x 800 over 100,000 contacts: one keystroke on the
// keypad, from the key's tap through the filter to the redrawn frame, beside
// a plain scan of the same names for the same prefix; and a frame of a
// flinging contacts list beside one full-screen memcpy.
//
// The page is the host of the screens tests (tests/screens/data/lists.tskin,
// compiled into the build's tests/screens-data/ with screens_tests).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/loaded_document.h"
#include "foundation/active_scheduler.h"
#include "foundation/paths.h"
#include "gfx/loaded_skin.h"
#include "gfx/render_surface.h"
#include "model/contact_store.h"
#include "model/document.h"
#include "platform/call_log_source.h"
#include "platform/contact_folder.h"
#include "platform/settings_store.h"
#include "platform/utf.h"
#include "platform/window.h"
#include "screens/contacts_list_view.h"
#include "screens/keyboard_container.h"
#include "ui/element.h"
#include "ui/element_types.h"
#include "ui/list_element.h"

namespace teldora {
namespace {

constexpr int kW = 480;
constexpr int kH = 800;
constexpr int kContacts = 100000;

// Made-up names from syllables: many distinct prefixes, as a real book has.
std::vector<std::pair<std::string, std::string>> made_up_names() {
  static const char* syllables[] = {"an", "be", "ko", "ma", "ri", "jo", "lu", "sa", "te", "vi",
                                    "ne", "da", "ha", "ki", "po", "ge", "fe", "wi", "yo", "zu"};
  std::mt19937 random(7);
  auto word = [&](int parts) {
    std::string text;
    for (int i = 0; i < parts; ++i) text += syllables[random() % 20];
    text[0] = char(text[0] - 'a' + 'A');
    return text;
  };
  std::vector<std::pair<std::string, std::string>> names;
  for (int i = 0; i < kContacts; ++i) names.emplace_back(word(2), word(3));
  return names;
}

class QuietOwner : public ContactsListOwner, public KeypadListener {
 public:
  void contact_chosen(const ContactEntry&) override {}
  void number_changed(const std::u16string& text) override { Document::get_instance().set_filter_string(text); }
  void keypad_closed() override {}
  void call(const std::u16string&) override {}
};

// The page with its Document, built once for the whole program.
struct Page {
  // The long-press timer of the keypad runs on the scheduler.
  std::unique_ptr<Window> window = make_headless_window(ScreenMetrics{kW, kH, 96});
  ActiveScheduler scheduler{*window};
  LoadedSkin skin;
  std::unique_ptr<Document> document;
  QuietOwner owner;
  std::unique_ptr<Element> host;
  std::unique_ptr<ContactsListView> view;
  std::unique_ptr<KeyboardContainer> keypad;
  RenderSurface frame{Point{kW, kH}};
  std::vector<std::pair<std::string, std::string>> names = made_up_names();
  bool ready = false;

  Page() {
    register_element_types();
    if (!skin.load_skin(app_path() + u"/../tests/screens-data/lists.skin", 96)) return;
    set_settings_store(make_memory_settings_store());
    auto folder = std::make_unique<MemoryContactFolder>();
    for (size_t i = 0; i < names.size(); ++i) {
      const std::string uid = "b" + std::to_string(i);
      folder->put(from_utf8(uid + ".vcf"), "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nN:" +
                                               names[i].second + ";" + names[i].first + ";;;\r\nEND:VCARD\r\n");
    }
    document = bench::loaded_document(std::move(folder));

    host = std::make_unique<Element>();
    if (!host->load_from_named_node(skin, u"Host")) return;
    view = std::make_unique<ContactsListView>(skin, owner, *document);
    keypad = std::make_unique<KeyboardContainer>(skin, owner);
    view->bind(*host);
    keypad->bind(*host);
    host->find_descendant(u"KeyboardContainer")->set_visible(false);
    keypad->open(true);
    draw(0.016);
    ready = true;
  }
  void draw(double seconds) {
    host->tick(seconds);
    host->set_horizontal(0, kW);
    host->set_vertical(0, kH);
    host->draw_element(frame, {0, 0});
  }
  // A tap at the centre of the element with the id.
  void tap(const char16_t* id) {
    Element* key = host->find_descendant(id);
    const int32_t x = key->x() + key->w() / 2;
    const int32_t y = key->y() + key->h() / 2;
    host->on_pen(PenEvent{x, y, 0, 0, true, false});
    host->on_pen(PenEvent{x, y, 0, 0, false, false});
  }
};

Page& page() {
  static Page* p = new Page;
  return *p;
}

// Two plain scans of the same names for a part starting with one of the
// letters of 5: the reference of the keystrokes below.
size_t plain_scans(const std::vector<std::pair<std::u16string, std::u16string>>& names) {
  auto under_5 = [](char16_t c) { return std::u16string_view(u"jklJKL").find(c) != std::u16string_view::npos; };
  size_t found = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& [first, last] : names) {
      if ((!first.empty() && under_5(first[0])) || (!last.empty() && under_5(last[0]))) ++found;
    }
  }
  return found;
}

std::vector<std::pair<std::u16string, std::u16string>> wide_names(const Page& p) {
  std::vector<std::pair<std::u16string, std::u16string>> names;
  for (const auto& [first, last] : p.names) names.emplace_back(from_utf8(first), from_utf8(last));
  return names;
}

// Each iteration is two keystrokes: 5 (the list narrows to the names with a
// part starting j, k or l) and back space (every contact again), each up to
// its redrawn frame; the two plain scans are timed in turns with them.
void BM_KeystrokeToFrame(benchmark::State& state) {
  Page& p = page();
  if (!p.ready) {
    state.SkipWithError("no test skin (build screens_tests)");
    return;
  }
  const auto names = wide_names(p);
  using Clock = std::chrono::steady_clock;
  double keys = 0, scans = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    p.tap(u"button5");
    p.draw(0.016);
    p.tap(u"button_backspace");
    p.draw(0.016);
    benchmark::DoNotOptimize(p.frame.target()->pixels());
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    keys += seconds;
    start = Clock::now();
    benchmark::DoNotOptimize(plain_scans(names));
    scans += std::chrono::duration<double>(Clock::now() - start).count();
  }
  const double n = double(state.iterations());
  state.counters["ms_per_key"] = keys / n / 2 * 1e3;
  state.counters["scan_ms"] = scans / n * 1e3;
  state.counters["x_scan"] = keys / scans;
  state.counters["shown"] = double(p.document->filtered().size());
}
BENCHMARK(BM_KeystrokeToFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// The reference alone.
void BM_PlainScanOfTheNames(benchmark::State& state) {
  const auto names = wide_names(page());
  for (auto _ : state) benchmark::DoNotOptimize(plain_scans(names));
}
BENCHMARK(BM_PlainScanOfTheNames)->Unit(benchmark::kMillisecond);

// One frame of the contacts list kept flinging, turning round near the ends.
void BM_ContactsFlingFrame(benchmark::State& state) {
  Page& p = page();
  if (!p.ready) {
    state.SkipWithError("no test skin (build screens_tests)");
    return;
  }
  p.keypad->close(false);
  ListElement& list = *p.view->list();
  for (auto _ : state) {
    if (list.velocity() > -200 && list.velocity() < 200) {
      list.set_velocity(list.first_index() > kContacts - 1000 ? 1000 : -1000);
    }
    p.draw(0.016);
    benchmark::DoNotOptimize(p.frame.target()->pixels());
  }
  p.keypad->open(true);
}
BENCHMARK(BM_ContactsFlingFrame);

// The reference: one full-screen copy of a 16-bit frame.
void BM_FullScreenMemcpy(benchmark::State& state) {
  std::vector<uint16_t> from(size_t(kW) * kH, 0x1234);
  std::vector<uint16_t> to(size_t(kW) * kH);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), to.size() * sizeof(uint16_t));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FullScreenMemcpy);

}  // namespace
}  // namespace teldora
