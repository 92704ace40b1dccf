#pragma once
// What the screens tests share: the element types and the headless box font,
// the compiled test skin, a Document over an in-memory folder of made-up
// cards, and the host tree "Host" of data/lists.tskin laid out at 240 × 300.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gfx/loaded_skin.h"
#include "gfx/render_surface.h"
#include "model/document.h"
#include "platform/call_log_source.h"
#include "platform/contact_folder.h"
#include "ui/element.h"

namespace teldora::test {

// The compiled skin of data/lists.tskin (loaded once, at 96 dpi), with every
// element type registered.
LoadedSkin& screens_skin();

struct Card {
  std::string first;
  std::string last;
  std::string company;
};

// A minimal vCard 3.0 text.
std::string vcard(const std::string& uid, const Card& card);

class ScreensTest : public ::testing::Test {
 public:
  static constexpr int kWidth = 240;
  static constexpr int kHeight = 300;

  void TearDown() override;

  // A Document over these cards, loaded, with the keypad map of keyboard
  // (key=value lines; empty: the program's own data/keyboard.txt).
  void start(const std::vector<Card>& cards, const std::string& keyboard = kLatinKeys,
             int sorting = 1);
  // The host tree built from the node, laid out at 240 × 300.
  void build_host(const char16_t* node = u"Host");
  // One frame: ticks and draws the host tree.
  void frame(double seconds = 0.02);
  // Another program writes the card (replacing it when the name exists);
  // the folder's change reaches the Document as the window would hand it.
  void put_card(size_t number, const Card& card);
  void pump();

  static const std::string kLatinKeys;

  MemoryContactFolder* folder = nullptr;
  // The call log the Document reads; start() begins it with these entries
  // (newest first).
  std::vector<CallLogEntry> initial_calls;
  MemoryCallLog* calls = nullptr;
  std::unique_ptr<Document> document;
  std::unique_ptr<Element> host;
  RenderSurface surface{Point{kWidth, kHeight}};
  std::string keyboard_file;
  std::vector<Message> queue;
};

}  // namespace teldora::test
