/*
 * Runs contact screens without a real window. start() puts a Document over an in-memory folder,
 * call log and settings store. What the store sends lands in queue, and pump() hands it to the
 * Document, so a test decides when a change arrives. build_host() makes the element tree that
 * frame() ticks, lays out and draws. Call start() before put_card() or pump(), and build_host()
 * before frame(), because folder, document and host are null until then.
 */
#include "screens_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "gfx/font_engine.h"
#include "model/contact_store.h"
#include "platform/call_log_source.h"
#include "platform/settings_store.h"
#include "platform/utf.h"
#include "ui/element_factory.h"
#include "ui/element_types.h"

namespace teldora::test {

const std::string ScreensTest::kLatinKeys =
    "2=abcABC\n3=defDEF\n4=ghiGHI\n5=jklJKL\n6=mnoMNO\n7=pqrsPQRS\n8=tuvTUV\n9=wxyzWXYZ\n";

LoadedSkin& screens_skin() {
  static LoadedSkin* skin = [] {
    set_font_rasterizer(make_headless_rasterizer());
    for (const ElementType& t : element_types()) {
      // A type may already be registered by other code in the same test program; it is left as it
      // is.
      if (!ElementFactory::is_registered(t.type)) ElementFactory::register_type(t.type, t.constructor);
    }
    // Held by a static pointer and not deleted, so references to the skin stay valid until the
    // process ends.
    auto* loaded = new LoadedSkin;
    EXPECT_TRUE(loaded->load_skin(from_utf8(SCREENS_TEST_SKINS "/lists.skin"), 96));
    return loaded;
  }();
  return *skin;
}

std::string vcard(const std::string& uid, const Card& card) {
  std::string text = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nN:" + card.last + ";" + card.first +
                     ";;;\r\nFN:" + card.first + " " + card.last + "\r\n";
  if (!card.company.empty()) text += "ORG:" + card.company + "\r\n";
  return text + "END:VCARD\r\n";
}

void ScreensTest::start(const std::vector<Card>& cards, const std::string& keyboard, int sorting) {
  screens_skin();
  set_settings_store(make_memory_settings_store());
  DocumentSetup setup;
  if (keyboard.empty()) {
    setup.keyboard_path = from_utf8(TELDORA_SOURCE_DIR "/data/keyboard.txt");
  } else {
    // The process id keeps test programs running at the same time from overwriting each other's
    // keypad file.
    keyboard_file = ::testing::TempDir() + "/teldora-screens-" + std::to_string(getpid()) + "-keyboard.txt";
    std::ofstream(keyboard_file, std::ios::binary | std::ios::trunc) << keyboard;
    setup.keyboard_path = from_utf8(keyboard_file);
  }
  setup.favorites_path = from_utf8(::testing::TempDir() + "/teldora-screens-" + std::to_string(getpid()) +
                                   "-favorites.dat");
  auto memory = std::make_unique<MemoryContactFolder>();
  // The Document takes ownership below; this raw pointer lets put_card() write to the same folder
  // later, while the Document lives.
  folder = memory.get();
  for (size_t i = 0; i < cards.size(); ++i) {
    // cards[2] becomes c2.vcf with uid-2, the names put_card(2, ...) uses to replace it.
    folder->put(from_utf8("c" + std::to_string(i) + ".vcf"), vcard("uid-" + std::to_string(i), cards[i]));
  }
  setup.folder = std::move(memory);
  auto call_log = std::make_unique<MemoryCallLog>();
  call_log->entries = initial_calls;
  calls = call_log.get();
  setup.call_log = std::move(call_log);
  document = std::make_unique<Document>(std::move(setup));
  document->store().logon([this](Message m) { queue.push_back(std::move(m)); });
  document->load();
  if (sorting != document->sorting()) document->set_sorting(sorting);
}

void ScreensTest::build_host(const char16_t* node) {
  host = std::make_unique<Element>();
  ASSERT_TRUE(host->load_from_named_node(screens_skin(), node));
  host->set_horizontal(0, kWidth);
  host->set_vertical(0, kHeight);
}

void ScreensTest::frame(double seconds) {
  host->tick(seconds);
  host->set_horizontal(0, kWidth);
  host->set_vertical(0, kHeight);
  host->draw_element(surface, {0, 0});
}

void ScreensTest::put_card(size_t number, const Card& card) {
  folder->put(from_utf8("c" + std::to_string(number) + ".vcf"), vcard("uid-" + std::to_string(number), card));
  pump();
}

void ScreensTest::pump() {
  while (!queue.empty()) {
    // Copied and removed before handling, since handling may push to queue and would invalidate a
    // reference into it.
    Message m = queue.front();
    queue.erase(queue.begin());
    document->handle_store_message(m);
  }
}

void ScreensTest::TearDown() {
  host.reset();
  document.reset();
  if (!keyboard_file.empty()) std::remove(keyboard_file.c_str());
}

}  // namespace teldora::test
