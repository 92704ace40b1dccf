// Reading one large card beside a plain pass over the same bytes, in one run:
//   V21Photo:    a 2.1 base64 photo whose lines are not indented and end at a
//                blank line, as phones write it
//   V30Photo:    the same photo folded the 3.0 way (lines start with a blank)
//   V21QpNote:   a 2.1 quoted-printable note of soft line breaks
// at 1, 4 and 16 MB each. per_MB is the time per MB of card; x_count is the
// parse's time over std::count of the card's line ends, timed in the same
// benchmark. Both stay flat across the sizes when reading is linear.
// Reference_Count is that std::count on its own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>

#include "model/vcard.h"

namespace teldora {
namespace {

constexpr size_t kMB = size_t(1) << 20;

enum Form { kV21Photo, kV30Photo, kV21QpNote };

std::string random_bytes(size_t size) {
  std::mt19937 random(7);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = char(random());
  return bytes;
}

std::string base64(const std::string& bytes) {
  static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    uint32_t v = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) | uint8_t(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out.push_back(table[(v >> shift) & 63]);
  }
  return out;  // the tail that would need padding is left off
}

// A card of about `size` bytes in the given form.
std::string big_card(Form form, size_t size) {
  std::string card = "BEGIN:VCARD\r\nVERSION:";
  card += form == kV30Photo ? "3.0" : "2.1";
  card += "\r\nN:Large;Photo;;;\r\nTEL;CELL:+49 170 1234567\r\n";
  if (form == kV21QpNote) {
    card += "NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:";
    const std::string line = "Caf=C3=A9 au lait, cr=C3=A8me br=C3=BBl=C3=A9e, na=C3=AFve r=C3=A9sum=C3=A9 ";
    while (card.size() < size) card += line + "=\r\n";
    card += "end\r\n";
  } else {
    const std::string data = base64(random_bytes(size / 4 * 3));
    card += form == kV30Photo ? "PHOTO;ENCODING=b;TYPE=JPEG:" : "PHOTO;ENCODING=BASE64;TYPE=JPEG:\r\n";
    for (size_t pos = 0; pos < data.size(); pos += 76) {
      if (form == kV30Photo && pos > 0) card += ' ';
      card.append(data, pos, 76);
      card += "\r\n";
    }
    if (form == kV21Photo) card += "\r\n";
  }
  return card + "EMAIL;INTERNET:large@example.com\r\nEND:VCARD\r\n";
}

size_t count_line_ends(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }

void BM_Parse(benchmark::State& state, Form form) {
  const std::string text = big_card(form, size_t(state.range(0)) * kMB);
  using Clock = std::chrono::steady_clock;
  // The reference: the best of a few passes of std::count over the card.
  Clock::duration reference = Clock::duration::max();
  for (int i = 0; i < 5; ++i) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(count_line_ends(text));
    reference = std::min(reference, Clock::now() - start);
  }
  Clock::duration parsing{};
  for (auto _ : state) {
    const auto start = Clock::now();
    {
      VCardText card = parse_vcard(text);
      benchmark::DoNotOptimize(card.properties.size());
    }
    parsing += Clock::now() - start;
  }
  const double mb = double(text.size()) / double(kMB);
  state.counters["per_MB"] = benchmark::Counter(mb, benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
  state.counters["x_count"] = double(parsing.count()) / double(state.iterations()) /
                              double(std::max<Clock::rep>(reference.count(), 1));
}
BENCHMARK_CAPTURE(BM_Parse, V21Photo, kV21Photo)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Parse, V30Photo, kV30Photo)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Parse, V21QpNote, kV21QpNote)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

void BM_Reference_Count(benchmark::State& state) {
  const std::string text = big_card(kV21Photo, size_t(state.range(0)) * kMB);
  for (auto _ : state) benchmark::DoNotOptimize(count_line_ends(text));
  state.counters["per_MB"] = benchmark::Counter(double(text.size()) / double(kMB),
                                                benchmark::Counter::kIsIterationInvariantRate |
                                                    benchmark::Counter::kInvert);
}
BENCHMARK(BM_Reference_Count)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace teldora
