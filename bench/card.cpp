// Opening the contact card of a contact whose card holds a 1 MiB photo, up
// to the card's first frame at 480 x 800 in the shipped skin, beside
// decoding and fitting that photo alone (what any card must do before it
// can show it). The ratio is printed and kept as the counter "open/decode".
//
// The photo is a PNG of noise, which does not compress, so the file is as
// large as its pixels make it; the card is read from an in-memory folder.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/loaded_document.h"
#include "bench/photo_bytes.h"
#include "foundation/paths.h"
#include "gfx/bitmap16.h"
#include "gfx/loaded_skin.h"
#include "gfx/render_surface.h"
#include "model/contact_store.h"
#include "model/document.h"
#include "model/photo_fit.h"
#include "platform/call_log_source.h"
#include "platform/contact_folder.h"
#include "platform/settings_store.h"
#include "platform/utf.h"
#include "platform/window.h"
#include "screens/contact_form.h"
#include "ui/element_types.h"

namespace teldora {
namespace {

constexpr int kW = 480;
constexpr int kH = 800;
constexpr int kDpi = 192;
constexpr size_t kPhotoBytes = 1024 * 1024;

// A PNG of noise of at least kPhotoBytes: square, grown until the file is
// that large.
std::string noise_png() {
  std::mt19937 random(11);
  std::string bytes;
  for (int side = 480; bytes.size() < kPhotoBytes && side < 2000; side += 16) {
    std::vector<uint16_t> pixels(size_t(side) * size_t(side));
    for (uint16_t& p : pixels) p = uint16_t(random());
    bytes = bench::png_bytes(pixels, side);
    if (bytes.empty()) break;
  }
  return bytes;
}

struct Bench {
  LoadedSkin skin;
  std::unique_ptr<Document> document;
  std::unique_ptr<ContactForm> card;
  std::string photo = noise_png();
  RenderSurface frame{Point{kW, kH}};
  std::string error;

  Bench() {
    register_element_types();
    if (photo.size() < kPhotoBytes) {
      error = "no photo";
      return;
    }
    if (!skin.load_skin(app_path() + u"/../bin/skins/bin/default.skin", kDpi)) {
      error = "no shipped skin (build the program)";
      return;
    }
    set_settings_store(make_memory_settings_store());
    auto folder = std::make_unique<MemoryContactFolder>();
    folder->put(u"ann.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ann\r\nN:Lee;Ann;;;\r\nFN:Ann Lee\r\n"
                            "TEL;TYPE=CELL:+49 170 5551234\r\nEMAIL:ann@example.org\r\nPHOTO;ENCODING=b;TYPE=PNG:" +
                                bench::base64_of(photo) + "\r\nEND:VCARD\r\n");
    document = bench::loaded_document(std::move(folder));
    if (document->sorted().size() != 1) {
      error = "the card was not read";
      return;
    }
    card = std::make_unique<ContactForm>(skin, *document);
  }

  // The card opened and drawn once.
  void open_to_frame() {
    card->open(*document->sorted().front(), false);
    card->set_horizontal(0, kW);
    card->set_vertical(0, kH);
    card->tick(0.016);
    card->set_horizontal(0, kW);
    card->set_vertical(0, kH);
    card->draw_element(frame, {0, 0});
    card->close();
  }
};

Bench& bench() {
  static Bench* b = new Bench;
  return *b;
}

void BM_OpenCardWithPhoto(benchmark::State& state) {
  Bench& b = bench();
  if (!b.error.empty()) {
    state.SkipWithError(b.error.c_str());
    return;
  }
  using Clock = std::chrono::steady_clock;
  const int box = ContactForm::kPhotoSize << b.skin.scale_shift();
  double open_sum = 0, decode_sum = 0, read_sum = 0;
  b.open_to_frame();
  if (!b.card->photo()) {
    state.SkipWithError("the card shows no photo");
    return;
  }
  for (auto _ : state) {
    const auto start = Clock::now();
    b.open_to_frame();
    const auto opened = Clock::now();
    std::shared_ptr<Bitmap16> alone = make_contact_photo(b.photo, box, box);
    const auto decoded = Clock::now();
    benchmark::DoNotOptimize(alone.get());
    const auto read = Clock::now();
    benchmark::DoNotOptimize(b.document->store().load_photo(b.document->sorted().front()->contact.id, box, box));
    read_sum += std::chrono::duration<double>(Clock::now() - read).count();
    const double open_s = std::chrono::duration<double>(opened - start).count();
    state.SetIterationTime(open_s);
    open_sum += open_s;
    decode_sum += std::chrono::duration<double>(decoded - opened).count();
  }
  if (state.iterations() == 0) return;
  const double n = double(state.iterations());
  state.counters["photo_bytes"] = double(b.photo.size());
  state.counters["open_ms"] = 1000 * open_sum / n;
  state.counters["decode_ms"] = 1000 * decode_sum / n;
  state.counters["open/decode"] = open_sum / decode_sum;
  // The photo as the store hands it over (the card read, the photo found
  // in it, decoded and fitted): what of the card's time is not its own.
  state.counters["store_ms"] = 1000 * read_sum / n;
  std::fprintf(stderr, "card with a %zu-byte photo: open to first frame %.2f ms, decoding the photo alone %.2f ms "
               "(ratio %.2f)\n", b.photo.size(), 1000 * open_sum / n, 1000 * decode_sum / n, open_sum / decode_sum);
}
BENCHMARK(BM_OpenCardWithPhoto)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
}  // namespace teldora
