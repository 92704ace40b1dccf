// Card files whose names are not UTF-8, and cards too large to read: each
// either is a contact like any other or stays out of the lists, never a row
// that nothing can be done with.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <set>

#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/registry.h"
#include "model/contact_store.h"
#include "model/contact_store_listener.h"
#include "model_fixture.h"
#include "platform/clock.h"
#include "platform/settings_store.h"
#include "platform/utf.h"
#include "platform/window.h"
#include "tests/support/temp_env.h"

namespace teldora::test {
namespace {

namespace stdfs = std::filesystem;

// Turns store events into text lines so that a test can compare the whole sequence with one
// vector. Load progress and favorites are dropped, so the length of the log is the number of
// contact events, which the wait in the change test relies on.
struct Heard : ContactStoreListener {
  void on_contact_added(Contact c) override { log.push_back("added " + to_utf8(c.first_name)); }
  void on_load_progress(int, int) override {}
  void on_contact_changed(uint32_t id) override { log.push_back("changed " + std::to_string(id)); }
  void on_contact_removed(uint32_t id) override { log.push_back("removed " + std::to_string(id)); }
  void on_favorites_changed() override {}
  std::vector<std::string> log;
};

// Holds the folder as a plain byte string and hands it over through from_host_bytes, as the names
// under test would not survive a UTF-8 conversion. env stands before dir because dir is computed
// from it, and heard belongs to the fixture so that it outlives the stores that report to it.
class CardNames : public ::testing::Test {
 public:
  void SetUp() override { stdfs::create_directories(dir); }
  std::unique_ptr<ContactStore> open_store() {
    return std::make_unique<ContactStore>(
        make_posix_contact_folder(from_host_bytes(dir), from_host_bytes(env.path("data/teldora/books").string())),
        heard);
  }
  // The contacts a load gives, by first name.
  std::map<std::string, uint32_t> load(ContactStore& store) {
    std::vector<Contact> all;
    store.load_all(all);
    std::map<std::string, uint32_t> ids;
    for (const Contact& c : all) {
      EXPECT_NE(c.id, 0u) << "a row without an identifier";
      // Two cards with the same first name would fall into one entry here; the size comparison
      // after the loop catches that.
      ids[to_utf8(c.first_name)] = c.id;
    }
    EXPECT_EQ(ids.size(), all.size());
    return ids;
  }
  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& entry : stdfs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
  }

  testing::TempEnv env;
  std::string dir = env.path("book").string();
  Heard heard;
};

// Names as a sync tool or an old system may leave them: Latin-1, cut short,
// a surrogate written as UTF-8, two that differ only in a byte that is not
// UTF-8, and a plain UTF-8 one beside them.
const struct {
  // The exact bytes of the name on disk. The two names built from \xE9 and \xE8 would become the
  // same text if each bad byte were replaced by one common character, and one card would then hide
  // the other.
  const char* file;
  const char* first;
} kNames[] = {
    {"J\xF6rg.vcf", "Joerg"},
    {"caf\xC3.vcf", "Cafe"},
    {"\xED\xA0\x80x.vcf", "Surrogate"},
    {"\xE9t\xE9.vcf", "Ete"},
    {"\xE8t\xE8.vcf", "Ete2"},
    {"Zo\xC3\xAB.vcf", "Zoe"},
};

TEST_F(CardNames, NamesThatAreNotUtf8ReadEditAndDeleteLikeAnyOther) {
  for (const auto& n : kNames) write_file(dir + "/" + n.file, card(std::string("uid-") + n.first, n.first, "X"));
  std::map<std::string, uint32_t> first_ids;
  {
    // The first store is gone before the second is opened, so equal identifiers afterwards can
    // only have come from what was written to the book.
    auto store = open_store();
    first_ids = load(*store);
  }
  ASSERT_EQ(first_ids.size(), std::size(kNames));
  auto store = open_store();
  const std::map<std::string, uint32_t> ids = load(*store);
  EXPECT_EQ(ids, first_ids);  // the book keeps them across runs

  for (const auto& n : kNames) {
    SCOPED_TRACE(n.first);
    const uint32_t id = ids.at(n.first);
    EXPECT_EQ(to_host_bytes(store->file_of(id)), n.file);
    EXPECT_EQ(to_host_bytes(store->folder().card_path(store->file_of(id))), dir + "/" + n.file);

    Contact c;
    c.id = id;
    ASSERT_TRUE(store->read(c));
    EXPECT_EQ(to_utf8(c.first_name), n.first);
    Contact edited = c;
    edited.set_value(FieldKind::Mobile, u"+49 30 1234");
    // The store gets the contact as read and as edited. The new number must then turn up in the
    // file with the original bytes in its name, which shows that the name made the way back to
    // disk unchanged.
    ASSERT_TRUE(store->update_contact(c, edited));
    EXPECT_NE(read_file(dir + "/" + n.file).find("TEL;TYPE=CELL:+49 30 1234"), std::string::npos);
  }
  EXPECT_EQ(files().size(), std::size(kNames));  // every change went into its own file

  const std::string trash = env.path("data/Trash").string();
  for (const auto& n : kNames) {
    SCOPED_TRACE(n.first);
    FolderOutcome removed = store->delete_contact(ids.at(n.first));
    ASSERT_TRUE(removed) << removed.error;
    EXPECT_FALSE(stdfs::exists(dir + "/" + n.file));
    // The trashed file keeps the same bytes in its name, and its content shows that it is the
    // right card and not a neighbour with a similar name.
    EXPECT_NE(read_file(trash + "/files/" + n.file).find(n.first), std::string::npos);
  }
  // The trash records the name's own bytes, percent-encoded.
  EXPECT_NE(read_file(trash + "/info/J\xF6rg.vcf.trashinfo").find("/J%F6rg.vcf\n"), std::string::npos);
}

TEST_F(CardNames, ChangeMessagesNameTheFileByItsBytes) {
  auto window = make_headless_window(ScreenMetrics{});
  auto store = open_store();
  load(*store);
  ASSERT_TRUE(store->logon(*window));
  // Waits for a total number of logged events, not of messages, so the log has to be cleared
  // between steps. Each wait is at most 50 ms long, and after two seconds the loop gives up and
  // leaves the failure to the comparison that follows.
  auto deliver = [&](size_t count) {
    const uint32_t until = tick_count() + 2000;
    while (heard.log.size() < count && tick_count() < until) {
      Message m;
      if (window->wait_for(m, 50)) store->handle_message(m);
    }
  };

  write_file(dir + "/.part", card("uid-j", "Joerg", "X"));
  // The card is written under a name without .vcf and then renamed, so it appears in the folder
  // complete and in one step.
  stdfs::rename(dir + "/.part", dir + "/J\xF6rg.vcf");
  deliver(1);
  ASSERT_EQ(heard.log, (std::vector<std::string>{"added Joerg"}));
  const uint32_t id = load(*store).at("Joerg");
  heard.log.clear();

  // The same card under a new name has to be heard as one change of the known identifier, not as a
  // removal and an addition.
  stdfs::rename(dir + "/J\xF6rg.vcf", dir + "/J\xF6rg M\xFCller.vcf");
  deliver(1);
  EXPECT_EQ(heard.log, (std::vector<std::string>{"changed " + std::to_string(id)}));
  EXPECT_EQ(to_host_bytes(store->file_of(id)), "J\xF6rg M\xFC" "ller.vcf");
  heard.log.clear();

  stdfs::remove(dir + "/J\xF6rg M\xFCller.vcf");
  deliver(1);
  EXPECT_EQ(heard.log, (std::vector<std::string>{"removed " + std::to_string(id)}));
}

TEST_F(CardNames, OversizeCardIsSkippedWithAWarningNamingIt) {
  set_settings_store(make_memory_settings_store());
  set_app_full_name_for_testing(u"/opt/x/teldora");
  ASSERT_TRUE(reg_write_dword(kMakerKey, u"Log", 1));

  write_file(dir + "/small.vcf", card("uid-s", "Small", "S"));
  write_file(dir + "/big\xFF.vcf", card("uid-b", "Big", "B"));
  stdfs::resize_file(dir + "/big\xFF.vcf", ContactStore::kMaxCardBytes + 1);  // sparse: cheap
  auto store = open_store();
  // Built by hand because this test has no window and does not log on. Passing it to
  // handle_message makes the store look at the file at once, with no waiting for the watch.
  const Message big_changed(msg::StoreChange{msg::StoreChange::Source::Cards, from_host_bytes("big\xFF.vcf")});
  EXPECT_EQ(load(*store).count("Small"), 1u);
  EXPECT_EQ(load(*store).size(), 1u);
  // Two loads have passed over the big card by now, and it must still be listed once, not once per
  // load.
  ASSERT_EQ(store->skipped_cards().size(), 1u);
  EXPECT_EQ(to_host_bytes(store->skipped_cards()[0].name), "big\xFF.vcf");
  EXPECT_EQ(store->skipped_cards()[0].reason, "larger than 32 MB");

  // A card that grows too large leaves the lists; one that shrinks joins them.
  write_file(dir + "/big\xFF.vcf", card("uid-b", "Big", "B"));
  store->handle_message(big_changed);
  // The store had no contact for this file while it was too large, so its return to a normal size
  // counts as an addition.
  EXPECT_EQ(heard.log, (std::vector<std::string>{"added Big"}));
  const uint32_t big = load(*store).at("Big");
  heard.log.clear();
  stdfs::resize_file(dir + "/big\xFF.vcf", ContactStore::kMaxCardBytes + 1);
  store->handle_message(big_changed);
  EXPECT_EQ(heard.log, (std::vector<std::string>{"removed " + std::to_string(big)}));
  EXPECT_EQ(store->file_of(big), u"");
  EXPECT_EQ(store->skipped_cards().size(), 1u);

  log().flush();
  const std::string text = read_file(env.path("tmp/teldora.txt").string());
  std::u16string wide;
  // Puts the log's 16-bit units together from pairs of bytes, low byte first, after stepping over
  // the first two bytes. The casts to uint8_t keep a byte above 0x7F from being sign-extended into
  // the high half, and the i + 1 test keeps an odd last byte from being read as a pair.
  for (size_t i = 2; i + 1 < text.size(); i += 2) wide += char16_t(uint8_t(text[i]) | uint8_t(text[i + 1]) << 8);
  EXPECT_NE(wide.find(u" ContactStore skipped the card big\\xFF.vcf: larger than 32 MB\n"), std::u16string::npos)
      << to_utf8(wide);
  // Leaves the tests that follow in this process a settings store without the Log value set above.
  set_settings_store(make_memory_settings_store());
  log();
}

}  // namespace
}  // namespace teldora::test
