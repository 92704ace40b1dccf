#include "model/contact_store.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include "gfx/bitmap16.h"
#include "model/contact_store_listener.h"
#include "model/photo_fit.h"
#include "model/vcard.h"
#include "model/vcard_mapping.h"
#include "model_fixture.h"
#include "platform/clock.h"
#include "platform/image_decode.h"
#include "platform/window.h"

namespace teldora::test {
namespace {

namespace stdfs = std::filesystem;

struct Events : ContactStoreListener {
  void on_contact_added(Contact c) override { log.push_back("added " + std::to_string(c.id) + " " + to_utf8(c.first_name)); }
  void on_load_progress(int, int) override {}
  void on_contact_changed(uint32_t id) override { log.push_back("changed " + std::to_string(id)); }
  void on_contact_removed(uint32_t id) override { log.push_back("removed " + std::to_string(id)); }
  std::vector<std::string> log;
};

class VdirTest : public ::testing::Test {
 public:
  void SetUp() override {
    dir = temp_path("vdir");
    stdfs::remove_all(dir);
    stdfs::create_directories(dir);
  }
  void TearDown() override { stdfs::remove_all(dir); }
  std::unique_ptr<ContactStore> open_store() {
    return std::make_unique<ContactStore>(make_posix_contact_folder(from_utf8(dir)), events);
  }
  std::map<std::string, uint32_t> ids_by_first(ContactStore& store) {
    std::vector<Contact> all;
    store.load_all(all);
    std::map<std::string, uint32_t> ids;
    for (const Contact& c : all) ids[to_utf8(c.first_name)] = c.id;
    return ids;
  }
  // Waits for the window's messages and hands them to the store until the
  // listener has heard `count` events, or two seconds pass.
  void deliver(Window& window, ContactStore& store, size_t count) {
    uint32_t until = tick_count() + 2000;
    while (events.log.size() < count && tick_count() < until) {
      Message m;
      if (window.wait_for(m, 50)) store.handle_message(m);
    }
    // Anything late would be a second message for the same change.
    Message m;
    while (window.wait_for(m, 150)) store.handle_message(m);
  }
  std::string dir;
  Events events;
};

TEST_F(VdirTest, IdentifiersSurviveRestartsRenamesAndDeletions) {
  write_file(dir + "/a.vcf", card("uid-a", "Ann", "A"));
  write_file(dir + "/b.vcf", card("uid-b", "Ben", "B"));
  write_file(dir + "/c.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nN:C;Cy\r\nEND:VCARD\r\n");  // no UID
  write_file(dir + "/.hidden.vcf", card("h", "Hidden", "H"));
  write_file(dir + "/notes.txt", "x");
  stdfs::create_directories(dir + "/sub.vcf");
  std::map<std::string, uint32_t> first;
  {
    auto store = open_store();
    first = ids_by_first(*store);
  }
  ASSERT_EQ(first.size(), 3u);
  std::set<uint32_t> distinct;
  for (auto& [name, id] : first) distinct.insert(id);
  EXPECT_EQ(distinct.size(), 3u);
  EXPECT_EQ(distinct.count(0), 0u);

  // A sync tool renames a card and another program rewrites one.
  stdfs::rename(dir + "/a.vcf", dir + "/renamed-by-sync.vcf");
  write_file(dir + "/b.vcf", card("uid-b", "Ben", "Bee", "", "TEL:1\r\n"));
  stdfs::remove(dir + "/c.vcf");
  {
    auto store = open_store();
    std::map<std::string, uint32_t> again = ids_by_first(*store);
    EXPECT_EQ(again["Ann"], first["Ann"]);
    EXPECT_EQ(again["Ben"], first["Ben"]);
    EXPECT_EQ(again.count("Cy"), 0u);
    // A new card never gets a deleted card's identifier.
    Contact fresh;
    fresh.first_name = u"Dee";
    ASSERT_TRUE(store->create_contact(fresh));
    for (auto& [name, id] : first) EXPECT_NE(fresh.id, id);
    std::u16string file = store->file_of(fresh.id);
    EXPECT_TRUE(file.empty());  // known only once its change message is handled
  }
  // The new file is named after its UID and holds a 3.0 card.
  int cards = 0;
  for (const auto& entry : stdfs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (name.size() == 40 && name.substr(36) == ".vcf") {
      std::string text = read_file(entry.path().string());
      EXPECT_NE(text.find("VERSION:3.0\r\n"), std::string::npos);
      EXPECT_NE(text.find("UID:" + name.substr(0, 36) + "\r\n"), std::string::npos);
      ++cards;
    }
  }
  EXPECT_EQ(cards, 1);
}

TEST_F(VdirTest, DuplicateUidsGetTheirOwnIdentifiers) {
  write_file(dir + "/one.vcf", card("same", "One", "X"));
  write_file(dir + "/two.vcf", card("same", "Two", "X"));
  auto store = open_store();
  auto ids = ids_by_first(*store);
  EXPECT_NE(ids["One"], ids["Two"]);
  EXPECT_NE(ids["One"], 0u);
  EXPECT_NE(ids["Two"], 0u);
}

TEST_F(VdirTest, ChangesByAnotherProcessArriveWithTheirIdentifiers) {
  write_file(dir + "/a.vcf", card("uid-a", "Ann", "A"));
  auto window = make_headless_window(ScreenMetrics{});
  auto store = open_store();
  auto ids = ids_by_first(*store);
  ASSERT_TRUE(store->logon(*window));
  const std::string ann = std::to_string(ids["Ann"]);

  // create
  write_file(dir + "/.new.tmp", card("uid-n", "Nia", "N"));
  stdfs::rename(dir + "/.new.tmp", dir + "/n.vcf");
  deliver(*window, *store, 1);
  ASSERT_EQ(events.log.size(), 1u);
  EXPECT_EQ(events.log[0].rfind("added ", 0), 0u);
  EXPECT_NE(events.log[0].find(" Nia"), std::string::npos);
  const std::string nia = events.log[0].substr(6, events.log[0].find(' ', 6) - 6);
  events.log.clear();

  // change, written in place in several pieces (one message)
  {
    FILE* f = std::fopen((dir + "/a.vcf").c_str(), "wb");
    std::string text = card("uid-a", "Ann", "Changed");
    std::fwrite(text.data(), 1, 10, f);
    std::fflush(f);
    sleep_ms(20);
    std::fwrite(text.data() + 10, 1, text.size() - 10, f);
    std::fclose(f);
  }
  deliver(*window, *store, 1);
  EXPECT_EQ(events.log, (std::vector<std::string>{"changed " + ann}));
  events.log.clear();

  // rename
  stdfs::rename(dir + "/a.vcf", dir + "/a-renamed.vcf");
  deliver(*window, *store, 1);
  EXPECT_EQ(events.log, (std::vector<std::string>{"changed " + ann}));
  EXPECT_EQ(store->file_of(uint32_t(std::stoul(ann))), u"a-renamed.vcf");
  events.log.clear();

  // delete
  stdfs::remove(dir + "/n.vcf");
  deliver(*window, *store, 1);
  EXPECT_EQ(events.log, (std::vector<std::string>{"removed " + nia}));
  events.log.clear();

  // Teldora's own update comes back the same way, once.
  Contact c;
  c.id = uint32_t(std::stoul(ann));
  ASSERT_TRUE(store->read(c));
  c.set_value(FieldKind::Mobile, u"+1 555");
  ASSERT_TRUE(store->update_contact(c));
  deliver(*window, *store, 1);
  EXPECT_EQ(events.log, (std::vector<std::string>{"changed " + ann}));
  // No temporary file is left behind.
  for (const auto& entry : stdfs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    EXPECT_EQ(name.find("tmp"), std::string::npos) << name;
  }
}

TEST_F(VdirTest, KilledWriterLeavesTheOldFile) {
  const std::string old_text = card("uid-k", "Kept", "K");
  write_file(dir + "/k.vcf", old_text);
  auto store = open_store();
  auto ids = ids_by_first(*store);
  const uint32_t id = ids["Kept"];
  // A big new card takes a while to write; the writer is killed midway.
  Contact big;
  big.id = id;
  big.first_name = u"New";
  big.set_value(FieldKind::JobTitle, std::u16string(8 * 1024 * 1024, u'x'));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    for (;;) store->update_contact(big);
  }
  sleep_ms(30);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  std::string now = read_file(dir + "/k.vcf");
  const bool old_one = now == old_text;
  const bool new_one = read_vcard(parse_vcard(now)).contact.first_name == u"New" && now.size() > 8 * 1024 * 1024;
  EXPECT_TRUE(old_one || new_one) << now.size();
}

TEST_F(VdirTest, MalformedCardsLoadAndAreNotRewritten) {
  const std::string broken = "BEGIN:VCARD\nN:Half;Card\nTEL;TYPE=\"x:1\nTE";
  write_file(dir + "/broken.vcf", broken);
  write_file(dir + "/binary.vcf", std::string("\0\xff\xfe\x01", 4));
  auto store = open_store();
  std::vector<Contact> all;
  store->load_all(all);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(read_file(dir + "/broken.vcf"), broken);
  for (const Contact& c : all) EXPECT_NE(c.id, 0u);
}

TEST(PhotoFit, Rule) {
  struct Case {
    int w, h, box_w, box_h;
    PhotoFit fit;
  };
  const Case cases[] = {
      {640, 480, 48, 48, {64, 48, -8, 0}},
      {480, 640, 48, 48, {48, 64, 0, 0}},
      {20, 10, 48, 48, {20, 10, 14, 19}},
      {48, 20, 48, 48, {115, 48, -33, 0}},
      {50, 50, 48, 48, {48, 48, 0, 0}},
      {0, 10, 48, 48, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    PhotoFit f = fit_photo(c.w, c.h, c.box_w, c.box_h);
    EXPECT_EQ(f.width, c.fit.width);
    EXPECT_EQ(f.height, c.fit.height);
    EXPECT_EQ(f.x, c.fit.x);
    EXPECT_EQ(f.y, c.fit.y);
  }
}

TEST(PhotoFit, SmallPhotoIsCentredOnTheKeyColour) {
  DecodedImage image;
  image.width = image.full_width = 2;
  image.height = image.full_height = 2;
  image.pixels = {0x001F, 0x07E0, 0xF800, 0xFFFF};
  std::shared_ptr<Bitmap16> box = make_contact_photo(image, 4, 4);
  ASSERT_TRUE(box);
  const uint16_t K = 0xF81F;
  const uint16_t expected[4][4] = {{K, K, K, K}, {K, 0x001F, 0x07E0, K}, {K, 0xF800, 0xFFFF, K}, {K, K, K, K}};
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(box->at(x, y), expected[y][x]) << x << "," << y;
  }
}

TEST(PhotoFit, CardPhotosDecode) {
  for (const char* file : {"syncevolution--Google-CardDAV.vcf", "thunderbird--v4-uri-png.vcf"}) {
    SCOPED_TRACE(file);
    std::string bytes;
    ASSERT_TRUE(vcard_photo(parse_vcard(read_file(std::string(TELDORA_TESTDATA_DIR) + "/vcards/" + file)), bytes));
    std::shared_ptr<Bitmap16> photo = make_contact_photo(bytes, 48, 48);
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->width(), 48);
    EXPECT_EQ(photo->height(), 48);
  }
  EXPECT_FALSE(make_contact_photo(std::string("\xFF\xD8 not really a jpeg"), 48, 48));
  EXPECT_FALSE(make_contact_photo(std::string(), 48, 48));
}

}  // namespace
}  // namespace teldora::test
