// The Document's lists beside plain references, each pair timed in turns in
// the same iterations (so that a busy machine slows both alike) and
// reported as a ratio:
//   first digit:    set_filter_string of one digit from no filter / a plain
//                   scan of the same names for a part under that digit
//   further digit:  each further digit of 5, 56, 564, 5642 / the same scan
//   per contact:    the first digit's cost per contact at 1,000 and at
//                   100,000 contacts, one after the other
//   sort:           set_sorting / std::sort of one key of the same entries
//   change:         the reaction to one changed card, in place and moving
//                   half the book, at 10,000 and 100,000 contacts
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/loaded_document.h"
#include "model/contact_store.h"
#include "model/document.h"
#include "platform/call_log_source.h"
#include "platform/contact_folder.h"
#include "platform/settings_store.h"
#include "platform/utf.h"

namespace teldora {
namespace {

using Clock = std::chrono::steady_clock;

double seconds_of(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Made-up names from syllables: many distinct prefixes, as a real book has;
// a quarter of the contacts work for a company.
std::string card(int i, std::mt19937& random, const std::string& last_override = {}) {
  static const char* syllables[] = {"an", "be", "ko", "ma", "ri", "jo", "lu", "sa", "te", "vi",
                                    "ne", "da", "ha", "ki", "po", "ge", "fe", "wi", "yo", "zu"};
  auto word = [&](int parts) {
    std::string text;
    for (int k = 0; k < parts; ++k) text += syllables[random() % 20];
    text[0] = char(text[0] - 'a' + 'A');
    return text;
  };
  const std::string first = word(2);
  const std::string last = last_override.empty() ? word(3) : last_override;
  const std::string company = random() % 4 == 0 ? word(2) + " Ltd" : "";
  std::string text = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:bench-" + std::to_string(i) + "\r\nN:" + last + ";" + first +
                     ";;;\r\nFN:" + first + " " + last + "\r\n";
  if (!company.empty()) text += "ORG:" + company + "\r\n";
  text += "TEL;TYPE=CELL:+49 170 " + std::to_string(1000000 + i) + "\r\nEND:VCARD\r\n";
  return text;
}

std::u16string card_name(int i) { return from_utf8("c" + std::to_string(i) + ".vcf"); }

struct Book {
  std::unique_ptr<Document> document;
  std::vector<std::string> cards;  // as stored
};

Book& book(int count) {
  static std::map<int, Book> made;
  if (auto it = made.find(count); it != made.end()) return it->second;
  static bool settings = false;
  if (!settings) set_settings_store(make_memory_settings_store());
  settings = true;
  // One Document at a time: the others are dropped.
  made.clear();
  Book& b = made[count];
  std::mt19937 random(7);
  auto folder = std::make_unique<MemoryContactFolder>();
  for (int i = 0; i < count; ++i) {
    b.cards.push_back(card(i, random));
    folder->put(card_name(i), b.cards.back());
  }
  b.document = bench::loaded_document(std::move(folder));
  return b;
}

// The reference of the filter: each name part's first character looked
// up among the letters of 5, over the same entries.
size_t plain_scan(const Document& document) {
  const std::u16string_view letters = u"jklJKL";
  auto under = [&](const std::u16string& name) {
    return !name.empty() && letters.find(name[0]) != std::u16string_view::npos;
  };
  size_t found = 0;
  for (const ContactEntry* e : document.sorted()) {
    found += under(e->contact.first_name) || under(e->contact.last_name) || under(e->contact.company);
  }
  return found;
}

// Times measured and reference in turns; the iteration time is measured's.
template <typename Measured, typename Reference>
void in_turns(benchmark::State& state, Measured measured, Reference reference) {
  double mine = 0, theirs = 0;
  for (auto _ : state) {
    const double seconds = measured();
    state.SetIterationTime(seconds);
    mine += seconds;
    theirs += reference();
  }
  const double n = double(state.iterations());
  state.counters["ref_ms"] = theirs / n * 1e3;
  state.counters["x_ref"] = mine / theirs;
}

double time_scan(const Document& document) {
  const auto start = Clock::now();
  benchmark::DoNotOptimize(plain_scan(document));
  return seconds_of(start);
}

void BM_FilterFirstDigit(benchmark::State& state) {
  Document& doc = *book(int(state.range(0))).document;
  in_turns(
      state,
      [&] {
        doc.set_filter_string(u"");
        const auto start = Clock::now();
        doc.set_filter_string(u"5");
        return seconds_of(start);
      },
      [&] { return time_scan(doc); });
  state.counters["shown"] = double(doc.filtered().size());
  doc.set_filter_string(u"");
}
BENCHMARK(BM_FilterFirstDigit)->Arg(1000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The time of one further digit, the mean of 56, 564 and 5642 after 5.
void BM_FilterFurtherDigit(benchmark::State& state) {
  Document& doc = *book(int(state.range(0))).document;
  in_turns(
      state,
      [&] {
        doc.set_filter_string(u"");
        doc.set_filter_string(u"5");
        const auto start = Clock::now();
        for (const char16_t* typed : {u"56", u"564", u"5642"}) doc.set_filter_string(typed);
        return seconds_of(start) / 3;
      },
      [&] { return time_scan(doc); });
  state.counters["shown"] = double(doc.filtered().size());
  doc.set_filter_string(u"");
}
BENCHMARK(BM_FilterFurtherDigit)->Arg(1000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The first digit's cost per contact at 100,000 against 1,000, each the
// best of many turns (a small book's digit takes microseconds).
void BM_FilterCostPerContact(benchmark::State& state) {
  auto per_contact = [](int count, int turns) {
    Document& doc = *book(count).document;
    double best = 1e9;
    for (int t = 0; t < turns; ++t) {
      doc.set_filter_string(u"");
      const auto start = Clock::now();
      doc.set_filter_string(u"5");
      best = std::min(best, seconds_of(start));
    }
    doc.set_filter_string(u"");
    return best / count;
  };
  double small = 0, big = 0;
  for (auto _ : state) {
    small = per_contact(1000, 400);
    big = per_contact(100000, 20);
    state.SetIterationTime(big * 100000);
  }
  state.counters["ns_1k"] = small * 1e9;
  state.counters["ns_100k"] = big * 1e9;
  state.counters["x_1k"] = big / small;
}
BENCHMARK(BM_FilterCostPerContact)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SetSorting(benchmark::State& state) {
  Document& doc = *book(int(state.range(0))).document;
  std::vector<const std::u16string*> keys;
  int order = 0;
  in_turns(
      state,
      [&] {
        order = (order + 1) % 3;
        const auto start = Clock::now();
        doc.set_sorting(order);
        return seconds_of(start);
      },
      [&] {
        // One key of the same entries, shuffled as the other orders leave them.
        keys.clear();
        for (const ContactEntry* e : doc.sorted()) keys.push_back(&e->first_key);
        std::shuffle(keys.begin(), keys.end(), std::mt19937(3));
        const auto start = Clock::now();
        std::sort(keys.begin(), keys.end(), [](auto* a, auto* b) { return *a < *b; });
        benchmark::DoNotOptimize(keys.data());
        return seconds_of(start);
      });
  doc.set_sorting(1);
}
BENCHMARK(BM_SetSorting)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

// One card changed in the folder and the store's message handled: its
// phone number only (the card keeps its place), or its last name between
// its own and one that sorts first (it moves across half the book).
void BM_ContactChanged(benchmark::State& state) {
  const int count = int(state.range(0));
  const bool moving = state.range(1) != 0;
  Book& b = book(count);
  Document& doc = *b.document;
  auto& folder = static_cast<MemoryContactFolder&>(doc.store().folder());
  std::vector<Message> queue;
  doc.store().logon([&queue](Message m) { queue.push_back(std::move(m)); });
  // The contact in the middle of the order.
  const ContactEntry* middle = doc.sorted()[doc.sorted().size() / 2];
  const std::string n = "\nN:" + to_utf8(middle->contact.last_name) + ";" + to_utf8(middle->contact.first_name) + ";";
  size_t i = 0;
  while (i + 1 < b.cards.size() && b.cards[i].find(n) == std::string::npos) ++i;
  std::string texts[2] = {b.cards[i], b.cards[i]};
  if (moving) {
    texts[1].replace(texts[1].find("\nN:"), 3, "\nN:Aaron");
  } else {
    texts[1].replace(texts[1].find("+49 170"), 7, "+49 171");
  }
  int turn = 0;
  for (auto _ : state) {
    folder.put(card_name(int(i)), texts[turn++ % 2]);
    for (const Message& m : queue) doc.store().handle_message(m);
    queue.clear();
  }
  folder.put(card_name(int(i)), texts[0]);
  for (const Message& m : queue) doc.store().handle_message(m);
  doc.store().logon([](Message) {});
}
BENCHMARK(BM_ContactChanged)
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->ArgNames({"contacts", "moving"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace teldora
