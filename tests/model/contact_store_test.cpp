/*
 * Runs the contact store against real folders of card files, and against a folder in memory where
 * order or a comparison matters. A test writes cards, loads them to get their identifiers, and
 * then changes files directly or through the store. Where changes are to be heard, the store first
 * logs on to a headless window, whose messages are handed back to the store until the listener has
 * logged the expected events. Identifiers and favorites are kept in a book outside the contacts
 * folder, and deleted cards go to a trash, so both are redirected to temporary places. The photo
 * tests need no store and check scaling and placing on their own.
 */
#include "model/contact_store.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include "gfx/bitmap16.h"
#include "model/contact_store_listener.h"
#include "model/document.h"
#include "model/favorites_file.h"
#include "model/photo_fit.h"
#include "model/vcard.h"
#include "model/vcard_mapping.h"
#include "model_fixture.h"
#include "platform/clock.h"
#include "platform/image_decode.h"
#include "platform/settings_store.h"
#include "platform/window.h"

namespace teldora::test {
namespace {

namespace stdfs = std::filesystem;

// Logs favorites as well as contact events, and puts the identifier into "added" lines because
// tests read it back from there.
struct Events : ContactStoreListener {
  void on_contact_added(Contact c) override { log.push_back("added " + std::to_string(c.id) + " " + to_utf8(c.first_name)); }
  void on_load_progress(int, int) override {}
  void on_contact_changed(uint32_t id) override { log.push_back("changed " + std::to_string(id)); }
  void on_contact_removed(uint32_t id) override { log.push_back("removed " + std::to_string(id)); }
  void on_favorites_changed() override { log.push_back("favorites"); }
  std::vector<std::string> log;
};

// Keeps cards, books and trash apart in temporary folders. The listener is shared by all stores a
// test opens, so tests clear its log between steps.
class VdirTest : public ::testing::Test {
 public:
  void SetUp() override {
    dir = temp_path("vdir");
    books = temp_path("data/teldora/books");
    data = temp_path("data");
    // Remains of a run that was broken off would bring old identifiers and trashed names into this
    // one.
    stdfs::remove_all(dir);
    stdfs::remove_all(data);
    stdfs::create_directories(dir);
    // The trash is $XDG_DATA_HOME/Trash.
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied into a string before setenv, which may make the pointer from getenv invalid. The
    // optional keeps "not set" apart from "set to nothing", so that TearDown can restore either.
    old_data_home = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("XDG_DATA_HOME", data.c_str(), 1);
  }
  void TearDown() override {
    stdfs::remove_all(dir);
    stdfs::remove_all(data);
    if (old_data_home) setenv("XDG_DATA_HOME", old_data_home->c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
  }
  std::unique_ptr<ContactStore> open_store(const std::string& folder = {}) {
    return std::make_unique<ContactStore>(make_posix_contact_folder(from_utf8(folder.empty() ? dir : folder),
                                                                    from_utf8(books)),
                                          events);
  }
  std::string book_of(const std::string& folder) {
    // The book's name is derived from the resolved path, so the folder has to exist when this is
    // called, or canonical throws.
    return books + "/" + to_utf8(book_key(from_utf8(stdfs::canonical(folder).string())));
  }
  std::vector<std::string> files_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : stdfs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // A directory iterator gives names in no fixed order; sorting makes the result comparable with
    // a list.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::map<std::string, uint32_t> ids_by_first(ContactStore& store) {
    std::vector<Contact> all;
    store.load_all(all);
    std::map<std::string, uint32_t> ids;
    // Cards with equal first names overwrite each other here, so tests give their cards different
    // ones.
    for (const Contact& c : all) ids[to_utf8(c.first_name)] = c.id;
    return ids;
  }
  // Waits for the window's messages and hands them to the store until the
  // listener has heard `count` events, or two seconds pass.
  void deliver(Window& window, ContactStore& store, size_t count) {
    // Works in two steps. The first waits for the wanted number of events; the second goes on
    // until 150 ms pass without a message, so a change reported twice shows up as an extra log
    // line in the caller's comparison.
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
  std::string books;
  std::string data;
  std::optional<std::string> old_data_home;
  Events events;
};

TEST_F(VdirTest, IdentifiersSurviveRestartsRenamesAndDeletions) {
  // Six entries are put into the folder but three contacts are expected: the hidden file, the text
  // file and the folder named sub.vcf are no cards.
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
  // Zero stands for "no identifier" and must not be given to a card.
  EXPECT_EQ(distinct.count(0), 0u);

  // A sync tool renames a card and another program rewrites one.
  stdfs::rename(dir + "/a.vcf", dir + "/renamed-by-sync.vcf");
  write_file(dir + "/b.vcf", card("uid-b", "Ben", "Bee", "", "TEL:1\r\n"));
  stdfs::remove(dir + "/c.vcf");
  {
    auto store = open_store();
    std::map<std::string, uint32_t> again = ids_by_first(*store);
    // Ann's file has a new name, so her identifier must have been found by the UID inside the
    // card.
    EXPECT_EQ(again["Ann"], first["Ann"]);
    EXPECT_EQ(again["Ben"], first["Ben"]);
    EXPECT_EQ(again.count("Cy"), 0u);
    // A new card never gets a deleted card's identifier.
    Contact fresh;
    fresh.first_name = u"Dee";
    ASSERT_TRUE(store->create_contact(fresh));
    // Cy's card is gone by now, yet the comparison runs over the old list with Cy in it: his
    // number must stay retired.
    for (auto& [name, id] : first) EXPECT_NE(fresh.id, id);
    std::u16string file = store->file_of(fresh.id);
    EXPECT_TRUE(file.empty());  // known only once its change message is handled
  }
  // The new file is named after its UID and holds a 3.0 card.
  int cards = 0;
  for (const auto& entry : stdfs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    // A created card's name is a UID of 36 characters plus ".vcf", 40 in all. The names written by
    // this test are shorter, "renamed-by-sync.vcf" having 19, so only the new card passes.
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
  // In name order the files are one, other, three, two. A key is the letter U with the UID, or F
  // with the file name where an earlier file already has that UID.
  write_file(dir + "/one.vcf", card("same", "One", "X"));
  write_file(dir + "/two.vcf", card("same", "Two", "X"));
  write_file(dir + "/three.vcf", card("same", "Three", "X"));
  write_file(dir + "/other.vcf", card("other", "Other", "X"));
  auto store = open_store();
  auto ids = ids_by_first(*store);
  EXPECT_NE(ids["One"], ids["Two"]);
  EXPECT_NE(ids["One"], ids["Three"]);
  EXPECT_NE(ids["Two"], ids["Three"]);
  EXPECT_NE(ids["One"], 0u);
  EXPECT_NE(ids["Two"], 0u);
  EXPECT_NE(ids["Three"], 0u);
  // The first file in name order keeps the UID; the later ones are known
  // by their names.
  EXPECT_EQ(store->key_of(ids["One"]), "Usame");
  EXPECT_EQ(store->key_of(ids["Three"]), "Fthree.vcf");
  EXPECT_EQ(store->key_of(ids["Two"]), "Ftwo.vcf");
  EXPECT_EQ(store->key_of(ids["Other"]), "Uother");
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
  // The rename makes the finished card appear at once, so a single addition is expected.
  stdfs::rename(dir + "/.new.tmp", dir + "/n.vcf");
  deliver(*window, *store, 1);
  ASSERT_EQ(events.log.size(), 1u);
  EXPECT_EQ(events.log[0].rfind("added ", 0), 0u);
  EXPECT_NE(events.log[0].find(" Nia"), std::string::npos);
  // Cuts the identifier out of the log line: in "added 2 Nia" it starts at position 6 and ends
  // before the next space, which gives "2".
  const std::string nia = events.log[0].substr(6, events.log[0].find(' ', 6) - 6);
  events.log.clear();

  // change, written in place in several pieces (one message)
  {
    // Opening with "wb" empties the file, and the pause leaves it with ten bytes for a while. The
    // store must not take this half-written state for the card, and the one expected event shows
    // that it waits for the rest.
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
  // The message must also have moved the store's own record to the new name, or later reads would
  // look for the old file.
  EXPECT_EQ(store->file_of(uint32_t(std::stoul(ann))), u"a-renamed.vcf");
  events.log.clear();

  // delete
  stdfs::remove(dir + "/n.vcf");
  deliver(*window, *store, 1);
  EXPECT_EQ(events.log, (std::vector<std::string>{"removed " + nia}));
  events.log.clear();

  // Teldora's own update comes back the same way, once.
  Contact c;
  // An identifier is enough for read, which fills in the rest from the card.
  c.id = uint32_t(std::stoul(ann));
  ASSERT_TRUE(store->read(c));
  Contact edited = c;
  edited.set_value(FieldKind::Mobile, u"+1 555");
  ASSERT_TRUE(store->update_contact(c, edited));
  deliver(*window, *store, 1);
  // One line shows that the update is reported once, through the watch, and not a second time by
  // the call itself.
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
  Contact base;
  // The base has nothing but the identifier, so the edit consists of the first name and the job
  // title set below.
  base.id = id;
  Contact big = base;
  big.first_name = u"New";
  big.set_value(FieldKind::JobTitle, std::u16string(8 * 1024 * 1024, u'x'));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child does not leave this loop, so it cannot reach the fixture's clean-up and delete the
    // folder under the parent.
    for (;;) store->update_contact(base, big);
  }
  sleep_ms(30);
  kill(child, SIGKILL);
  int status = 0;
  // Waiting for the child makes sure that nothing writes any more when the file is read, and
  // leaves no zombie process.
  waitpid(child, &status, 0);
  std::string now = read_file(dir + "/k.vcf");
  const bool old_one = now == old_text;
  // The first name stands near the start and could be read from a cut-off file too. The size,
  // above the 8 MiB of the job title alone, shows that the new card is complete.
  const bool new_one = read_vcard(parse_vcard(now)).contact.first_name == u"New" && now.size() > 8 * 1024 * 1024;
  EXPECT_TRUE(old_one || new_one) << now.size();
}

TEST_F(VdirTest, MalformedCardsLoadAndAreNotRewritten) {
  const std::string broken = "BEGIN:VCARD\nN:Half;Card\nTEL;TYPE=\"x:1\nTE";
  write_file(dir + "/broken.vcf", broken);
  // The length is given because the data starts with a zero byte, at which a plain C string would
  // end.
  write_file(dir + "/binary.vcf", std::string("\0\xff\xfe\x01", 4));
  auto store = open_store();
  std::vector<Contact> all;
  store->load_all(all);
  // Even the four binary bytes give a contact: a file with the right ending stays visible however
  // bad its content is.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(read_file(dir + "/broken.vcf"), broken);
  for (const Contact& c : all) EXPECT_NE(c.id, 0u);
}

// The contacts come in the order of their file names compared unit by unit,
// whatever their lengths, shared beginnings, letter case and characters
// outside the ASCII range or the BMP.
TEST_F(VdirTest, ContactsComeInFileNameOrder) {
  auto memory = std::make_unique<MemoryContactFolder>();
  const std::u16string pieces[] = {u"a",  u"ab", u"abc",      u"abcd", u"abcde", u"abcdefgh", u"ab c", u"B",
                                   u"\u00e9", u"\u00e9a", u"\U0001F600", u"\U0001F600a", u"\uFFFDz", u"0", u"00", u"~"};
  std::vector<std::u16string> stems;
  // Six rounds over the 16 pieces, the first without a number: i = 1 gives "ab" and i = 17 gives
  // "ab1". As 16 is not a multiple of 3, each piece meets both spellings of the extension.
  for (int i = 0; i < 96; ++i) {
    const std::u16string stem = pieces[i % 16] + (i >= 16 ? from_utf8(std::to_string(i / 16)) : u"");
    stems.push_back(stem);
    memory->put(stem + (i % 3 == 0 ? u".VCF" : u".vcf"),
                "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:u" + std::to_string(i) + "\r\nN:;" + to_utf8(stem) +
                    ";;;\r\nEND:VCARD\r\n");
  }
  ContactStore store(std::move(memory), events);
  std::vector<Contact> all;
  store.load_all(all);
  std::vector<std::u16string> names;
  for (size_t i = 0; i < stems.size(); ++i) names.push_back(stems[i] + (i % 3 == 0 ? u".VCF" : u".vcf"));
  // Compares 16-bit units over the whole name, extension included. So "ab c.VCF" comes before
  // "ab.vcf", as a space is less than a dot, and U+1F600 comes before U+FFFD, because its first
  // unit is 0xD83D.
  std::sort(names.begin(), names.end());
  ASSERT_EQ(all.size(), names.size());
  for (size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(i);
    // The first name was set to the stem, so stem plus extension tells which file a contact came
    // from.
    EXPECT_EQ(all[i].first_name + (names[i].ends_with(u".VCF") ? u".VCF" : u".vcf"), names[i]);
  }
}

// A big folder is read by several threads: what it loads is what the same
// cards give read one by one from memory, in the same order with the same
// identifiers, and what is no card or cannot be read is left out as alone.
TEST_F(VdirTest, BigFoldersLoadTheSameAsCardByCard) {
  auto memory = std::make_unique<MemoryContactFolder>();
  for (int i = 0; i < 1500; ++i) {
    std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:u" + std::to_string(i) + "\r\nN:Last" + std::to_string(i) +
                       ";First" + std::to_string(i) + ";;;\r\nTEL;TYPE=CELL:+1 555 " + std::to_string(i) +
                       "\r\nEND:VCARD\r\n";
    // Takes 16 of the 1500 cards, 0, 97 and so on up to 1455. They have no UID and no end line, so
    // the identifiers of such cards are compared as well.
    if (i % 97 == 0) card = "BEGIN:VCARD\r\nN:Half;Card" + std::to_string(i);  // no UID: known by name
    const std::string name = "c" + std::to_string(i) + ".vcf";
    write_file(dir + "/" + name, card);
    memory->put(from_utf8(name), card);
  }
  // A link to a card is a card; a folder, a link to one, a FIFO and a hidden
  // file are not read as one.
  stdfs::create_symlink(dir + "/c5.vcf", dir + "/linked.vcf");
  // Memory has no links, so it gets the content instead. The UID is the one of c5.vcf, which comes
  // first in name order, so the link is a duplicate in both stores.
  memory->put(u"linked.vcf", read_file(dir + "/c5.vcf"));
  stdfs::create_directories(dir + "/folder.vcf");
  stdfs::create_directory_symlink(dir + "/folder.vcf", dir + "/folder-link.vcf");
  // Opening a FIFO for reading normally blocks until there is a writer, so a load that tried it in
  // the plain way would hang here.
  ASSERT_EQ(::mkfifo((dir + "/pipe.vcf").c_str(), 0600), 0);
  write_file(dir + "/.hidden.vcf", "BEGIN:VCARD\r\nN:Hidden;;;;\r\nEND:VCARD\r\n");

  auto store = open_store();
  std::vector<Contact> from_disk;
  store->load_all(from_disk);
  ContactStore one_by_one(std::move(memory), events);
  std::vector<Contact> from_memory;
  one_by_one.load_all(from_memory);

  ASSERT_EQ(from_disk.size(), from_memory.size());
  // The 1500 cards and the link to c5.vcf; the other special entries add nothing.
  EXPECT_EQ(from_disk.size(), 1501u);
  for (size_t i = 0; i < from_disk.size(); ++i) {
    SCOPED_TRACE(i);
    // Both books start empty, so equal identifiers mean that numbers were given in the same order,
    // whichever thread read a card first.
    EXPECT_EQ(from_disk[i].id, from_memory[i].id);
    EXPECT_EQ(from_disk[i].first_name, from_memory[i].first_name);
    EXPECT_EQ(from_disk[i].last_name, from_memory[i].last_name);
    ASSERT_EQ(from_disk[i].fields.size(), from_memory[i].fields.size());
    for (size_t f = 0; f < from_disk[i].fields.size(); ++f) EXPECT_EQ(from_disk[i].fields[f].value, from_memory[i].fields[f].value);
  }
  // The pipe is reported as skipped, while the folder, the link to a folder and the hidden file
  // are passed over without a word.
  ASSERT_EQ(store->skipped_cards().size(), 1u);
  EXPECT_EQ(store->skipped_cards()[0].name, u"pipe.vcf");
}

TEST_F(VdirTest, BookKeepsIdentifiersOutsideTheContactsFolder) {
  write_file(dir + "/a.vcf", card("uid-a", "Ann", "A"));
  write_file(dir + "/b.vcf", card("uid-b", "Ben", "B"));
  std::map<std::string, uint32_t> first;
  {
    auto store = open_store();
    first = ids_by_first(*store);
    Contact fresh;
    fresh.first_name = u"Dee";
    ASSERT_TRUE(store->create_contact(fresh));
    // create_contact has filled in the identifier. Kept with the others, it lets the reload
    // through the link below be compared as a whole map.
    first["Dee"] = fresh.id;
  }
  // Nothing but the cards in the user's folder: no index, no lock file.
  std::vector<std::string> names = files_in(dir);
  ASSERT_EQ(names.size(), 3u);
  for (const std::string& name : names) EXPECT_EQ(name.substr(name.size() - 4), ".vcf") << name;
  const std::string book = book_of(dir);
  EXPECT_TRUE(stdfs::exists(book + "/contact-ids"));
  EXPECT_EQ(read_file(book + "/folder"), stdfs::canonical(dir).string() + "\n");
  // Exactly the owner's read, write and search rights, and none for group or others.
  EXPECT_EQ(stdfs::status(book).permissions() & stdfs::perms::all, stdfs::perms::owner_all);

  // The same folder through a link and a trailing slash is the same book.
  const std::string link = temp_path("vdir-link");
  stdfs::remove(link);
  stdfs::create_directory_symlink(dir, link);
  {
    auto store = open_store(link + "/");
    EXPECT_EQ(ids_by_first(*store), first);
  }
  stdfs::remove(link);
  // Another folder is another book: its identifiers start afresh.
  const std::string other = temp_path("vdir-other");
  stdfs::remove_all(other);
  stdfs::create_directories(other);
  write_file(other + "/z.vcf", card("uid-z", "Zed", "Z"));
  EXPECT_NE(book_of(other), book);
  {
    auto store = open_store(other);
    // Numbering begins at 1 in a new book, although the first folder's book has already given out
    // that number.
    EXPECT_EQ(ids_by_first(*store)["Zed"], 1u);
  }
  EXPECT_EQ(files_in(other), (std::vector<std::string>{"z.vcf"}));
  stdfs::remove_all(other);
}

TEST_F(VdirTest, IndexOfEarlierVersionsIsAdoptedOnceAndLeftAsItIs) {
  write_file(dir + "/a.vcf", card("uid-a", "Ann", "A"));
  write_file(dir + "/b.vcf", card("uid-b", "Ben", "B"));
  // Each entry is an identifier and a key, here 42 and the letter U with the UID "uid-a". The next
  // line gives the first number that is free, so Ann keeps 42 and Ben gets 50 or more.
  const std::string old_index = "teldora-contact-ids 1\nnext 50\n42 Uuid-a\n";
  write_file(dir + "/.teldora-ids", old_index);
  // favorites.dat of those days sat beside the books.
  stdfs::create_directories(books);
  const std::string old_favorites = data + "/teldora/favorites.dat";
  write_file(old_favorites, "count=1\nf0=42\n");
  {
    auto store = open_store();
    auto ids = ids_by_first(*store);
    EXPECT_EQ(ids["Ann"], 42u);
    EXPECT_GE(ids["Ben"], 50u);
  }
  EXPECT_EQ(read_file(dir + "/.teldora-ids"), old_index);
  EXPECT_EQ(read_file(book_of(dir) + "/favorites.dat"), "count=1\nf0=42\n");
  // The favorites were moved into the book, not copied. The index in the contacts folder, in
  // contrast, stays as it was.
  EXPECT_FALSE(stdfs::exists(old_favorites));
  // Adopted once: the book has the word from now on.
  write_file(dir + "/.teldora-ids", "teldora-contact-ids 1\nnext 9\n7 Uuid-a\n");
  auto store = open_store();
  // The index now says 7 for the same card, so 42 shows that it was not read a second time.
  EXPECT_EQ(ids_by_first(*store)["Ann"], 42u);
}

TEST_F(VdirTest, WatchHearsTheFolderAgainAfterItIsReplaced) {
  write_file(dir + "/a.vcf", card("uid-a", "Ann", "A"));
  auto window = make_headless_window(ScreenMetrics{});
  auto store = open_store();
  const uint32_t ann = ids_by_first(*store)["Ann"];
  ASSERT_TRUE(store->logon(*window));

  // A sync tool moves the folder away and writes a new one in its place.
  stdfs::rename(dir, dir + ".old");
  stdfs::create_directories(dir);
  write_file(dir + "/n.vcf", card("uid-n", "Nia", "N"));
  // Two events are expected, Ann's removal and Nia's arrival. The test does not fix their order,
  // which is why it looks them up in a set.
  deliver(*window, *store, 2);
  std::set<std::string> seen(events.log.begin(), events.log.end());
  EXPECT_EQ(seen.count("removed " + std::to_string(ann)), 1u);
  // The new card could be found by reading the folder again and also be reported by the new watch;
  // it must be announced once all the same.
  EXPECT_EQ(std::count_if(events.log.begin(), events.log.end(),
                          [](const std::string& e) { return e.find(" Nia") != std::string::npos; }),
            1);
  events.log.clear();

  // The new folder is watched: a card written now arrives too.
  write_file(dir + "/m.vcf", card("uid-m", "Mo", "M"));
  deliver(*window, *store, 1);
  ASSERT_EQ(events.log.size(), 1u);
  EXPECT_EQ(events.log[0].rfind("added ", 0), 0u);
  EXPECT_NE(events.log[0].find(" Mo"), std::string::npos);
  // The store is closed before the folder that was moved away is deleted.
  store.reset();
  stdfs::remove_all(dir + ".old");
}

TEST_F(VdirTest, FavoritesFileOfTheBookIsWatched) {
  write_file(dir + "/a.vcf", card("uid-a", "Ann", "A"));
  auto window = make_headless_window(ScreenMetrics{});
  auto store = open_store();
  ids_by_first(*store);
  ASSERT_TRUE(store->logon(*window));
  // As the command-line tool writes it; the lock file is no news.
  ASSERT_TRUE(update_favorites_file(store->folder().book_path() + u"/favorites.dat",
                                    [](std::vector<int32_t>& ids) { ids.push_back(1); }));
  deliver(*window, *store, 1);
  // Saving the favorites also touches a lock file in the same book, and one event shows that this
  // is not taken for a second change.
  EXPECT_EQ(events.log, (std::vector<std::string>{"favorites"}));
}

TEST_F(VdirTest, NamesAreExactLetterCaseIsNoFallBack) {
  const std::string anna = card("uid-anna", "Anna", "Upper");
  write_file(dir + "/Anna.vcf", anna);
  write_file(dir + "/anna.vcf", card("uid-other", "Other", "Lower"));
  auto store = open_store();
  auto ids = ids_by_first(*store);
  // The test needs a file system that keeps Anna.vcf and anna.vcf apart; otherwise it stops here.
  ASSERT_EQ(ids.size(), 2u);
  const uint32_t other = ids["Other"];
  ASSERT_EQ(store->file_of(other), u"anna.vcf");
  // Its card goes away before the store has heard of it.
  stdfs::remove(dir + "/anna.vcf");

  Contact c;
  c.id = other;
  // The store has not logged on, so it still connects this identifier with anna.vcf. Each call
  // below must fail, as a search that ignored letter case would end up at Anna's card and read,
  // change or trash it.
  EXPECT_FALSE(store->read(c));
  Contact edited = c;
  edited.first_name = u"Edited";
  EXPECT_FALSE(store->update_contact(c, edited));
  EXPECT_FALSE(store->set_photo(other, "\x89PNG"));
  EXPECT_FALSE(store->load_photo(other, 48, 48));
  EXPECT_FALSE(store->delete_contact(other));
  EXPECT_EQ(read_file(dir + "/Anna.vcf"), anna);
  EXPECT_EQ(files_in(dir), (std::vector<std::string>{"Anna.vcf"}));
  EXPECT_FALSE(stdfs::exists(data + "/Trash/files/Anna.vcf"));
}

// The .trashinfo of a trashed file, as key → value.
std::map<std::string, std::string> trash_info(const std::string& path) {
  std::map<std::string, std::string> info;
  std::string text = read_file(path);
  // rfind with position 0 tests whether the text begins with the header.
  EXPECT_EQ(text.rfind("[Trash Info]\n", 0), 0u) << text;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    std::string line = text.substr(pos, end - pos);
    // When the last line has no newline, end is npos; moving to the end of the text then finishes
    // the loop.
    pos = end == std::string::npos ? text.size() : end + 1;
    size_t eq = line.find('=');
    // Split at the first equals sign, so a value may contain more of them. The header line has
    // none and is passed over.
    if (eq != std::string::npos) info[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return info;
}

// Checks the form and not the values: a d in the shape accepts any digit, and every other
// character must match as it stands, so month 99 would pass. The cast is there because isdigit is
// undefined for negative char values.
bool is_local_date_time(const std::string& text) {
  // YYYY-MM-DDThh:mm:ss
  const char* shape = "dddd-dd-ddTdd:dd:dd";
  if (text.size() != std::strlen(shape)) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != shape[i]) return false;
  }
  return true;
}

TEST_F(VdirTest, DeletedCardsGoToTheTrash) {
  const std::string name = "J\xC3\xB6rg M\xC3\xBCller.vcf";
  const std::string text = card("uid-j", "J\xC3\xB6rg", "M\xC3\xBCller");
  write_file(dir + "/" + name, text);
  auto window = make_headless_window(ScreenMetrics{});
  auto store = open_store();
  const uint32_t id = ids_by_first(*store)["J\xC3\xB6rg"];
  ASSERT_TRUE(store->logon(*window));

  FolderOutcome removed = store->delete_contact(id);
  ASSERT_TRUE(removed) << removed.error;
  // The Document hears of it through the watch, as of any deletion.
  deliver(*window, *store, 1);
  EXPECT_EQ(events.log, (std::vector<std::string>{"removed " + std::to_string(id)}));
  EXPECT_FALSE(stdfs::exists(dir + "/" + name));
  const std::string trash = data + "/Trash";
  EXPECT_EQ(read_file(trash + "/files/" + name), text);
  for (const char* folder : {"", "/files", "/info"}) {
    EXPECT_EQ(stdfs::status(trash + folder).permissions() & stdfs::perms::all, stdfs::perms::owner_all) << folder;
  }
  auto info = trash_info(trash + "/info/" + name + ".trashinfo");
  // The path is percent-encoded byte by byte: the space becomes %20 and the two bytes of the
  // letter ö become %C3%B6, while the slashes stay.
  EXPECT_EQ(info["Path"], stdfs::canonical(dir).string() + "/J%C3%B6rg%20M%C3%BCller.vcf");
  EXPECT_TRUE(is_local_date_time(info["DeletionDate"])) << info["DeletionDate"];

  // A card of the same name trashed later gets a name of its own.
  write_file(dir + "/" + name, card("uid-j2", "J\xC3\xB6rg", "Zwei"));
  // Clearing after the write loses nothing, since events reach the log when deliver handles the
  // messages.
  events.log.clear();
  deliver(*window, *store, 1);
  const uint32_t second = ids_by_first(*store)["J\xC3\xB6rg"];
  ASSERT_TRUE(store->delete_contact(second));
  // The number goes before the extension, so the second file is still a .vcf.
  EXPECT_TRUE(stdfs::exists(trash + "/files/J\xC3\xB6rg M\xC3\xBCller.2.vcf"));
  // Both records name the same original path, as the two cards lay in the same place one after the
  // other; only the names in the trash differ.
  EXPECT_EQ(trash_info(trash + "/info/J\xC3\xB6rg M\xC3\xBCller.2.vcf.trashinfo")["Path"], info["Path"]);
  EXPECT_EQ(read_file(trash + "/files/" + name), text);
}

TEST_F(VdirTest, CardStaysWhenNoTrashTakesIt) {
  write_file(dir + "/a.vcf", card("uid-a", "Ann", "A"));
  auto store = open_store();
  const uint32_t id = ids_by_first(*store)["Ann"];
  // Something that is no folder where the trash's files belong.
  stdfs::create_directories(data + "/Trash");
  // A plain file in this place keeps the trash from making its folder, so the move has to fail
  // before the card is touched.
  write_file(data + "/Trash/files", "not a folder");
  FolderOutcome removed = store->delete_contact(id);
  EXPECT_FALSE(removed);
  EXPECT_NE(removed.error.find("Trash/files"), std::string::npos) << removed.error;
  EXPECT_TRUE(stdfs::exists(dir + "/a.vcf"));
}

TEST_F(VdirTest, CardOnAnotherFileSystemGoesToThatFileSystemsTrash) {
  // /dev/shm is a memory file system on most systems: not the home trash's.
  const std::string shm = "/dev/shm";
  stdfs::create_directories(data);
  struct stat home_st {}, shm_st {};
  // Equal device numbers mean one file system, and then there is nothing to test. The data folder
  // was created above so that stat finds it.
  if (::stat(data.c_str(), &home_st) != 0 || ::stat(shm.c_str(), &shm_st) != 0 || home_st.st_dev == shm_st.st_dev ||
      ::access(shm.c_str(), W_OK) != 0) {
    GTEST_SKIP() << "no second writable file system";
  }
  const std::string folder = shm + "/teldora-store-test-" + std::to_string(getpid());
  stdfs::create_directories(folder);
  const std::string name = "trash-test-" + std::to_string(getpid()) + ".vcf";
  write_file(folder + "/" + name, card("uid-s", "Sam", "S"));
  const std::string own_trash = shm + "/.Trash-" + std::to_string(geteuid());
  // Remembered for the clean-up: a trash that was there before belongs to the user, and only the
  // test's own two files may be taken out of it.
  const bool had_trash = stdfs::exists(own_trash);
  // If there is a shared .Trash at the top, the card may have gone there, so the checks on the
  // user's own trash are left out.
  const bool shared_trash = stdfs::exists(shm + "/.Trash");
  {
    auto store = open_store(folder);
    const uint32_t id = ids_by_first(*store)["Sam"];
    FolderOutcome removed = store->delete_contact(id);
    EXPECT_TRUE(removed) << removed.error;
  }
  EXPECT_FALSE(stdfs::exists(folder + "/" + name));
  if (!shared_trash) {
    // Path= is relative to the top directory of that file system.
    EXPECT_TRUE(stdfs::exists(own_trash + "/files/" + name));
    // Cutting off "/dev/shm" and its slash, nine characters, leaves the path as seen from the top
    // of that file system.
    const std::string top_relative = folder.substr(shm.size() + 1) + "/" + name;
    auto info = trash_info(own_trash + "/info/" + name + ".trashinfo");
    const bool relative = info["Path"] == top_relative;
    // (/dev/shm may be a folder of a larger memory file system.)
    EXPECT_TRUE(relative || info["Path"].find(top_relative) != std::string::npos) << info["Path"];
    EXPECT_EQ(stdfs::status(own_trash).permissions() & stdfs::perms::all, stdfs::perms::owner_all);
  }
  stdfs::remove(own_trash + "/files/" + name);
  stdfs::remove(own_trash + "/info/" + name + ".trashinfo");
  if (!had_trash) stdfs::remove_all(own_trash);
  stdfs::remove_all(folder);
}

TEST_F(VdirTest, FavoritesBelongToTheirAddressBook) {
  set_settings_store(make_memory_settings_store());
  // In both folders the first card gets identifier 1.
  const std::string other = temp_path("vdir-second");
  stdfs::remove_all(other);
  stdfs::create_directories(other);
  write_file(dir + "/a.vcf", card("uid-a", "Ann", "A"));
  write_file(other + "/b.vcf", card("uid-b", "Ben", "B"));
  // Opens a document on the folder, pins its first contact if asked, and returns the favorites'
  // names. The document is gone when the call ends, so the next call sees what was saved.
  auto favorites_of = [](const std::string& folder, bool pin_first) {
    Document doc(DocumentSetup::from_settings(from_utf8(folder), from_utf8(folder + "/no-calls.db")));
    doc.load();
    if (pin_first && !doc.sorted().empty()) doc.add_favorite(doc.sorted()[0]->contact.id);
    std::vector<std::string> names;
    for (const ContactEntry* e : doc.favorites()) names.push_back(to_utf8(e->contact.first_name));
    return names;
  };
  EXPECT_EQ(favorites_of(dir, true), (std::vector<std::string>{"Ann"}));
  // With one list for both folders, the 1 pinned for Ann would show up here as Ben, who has the
  // same identifier in his own book.
  EXPECT_EQ(favorites_of(other, false), (std::vector<std::string>{}));
  EXPECT_EQ(favorites_of(dir, false), (std::vector<std::string>{"Ann"}));
  EXPECT_TRUE(stdfs::exists(book_of(dir) + "/favorites.dat"));
  EXPECT_EQ(files_in(dir), (std::vector<std::string>{"a.vcf"}));
  EXPECT_EQ(files_in(other), (std::vector<std::string>{"b.vcf"}));
  stdfs::remove_all(other);
}

TEST(PhotoFit, Rule) {
  struct Case {
    int w, h, box_w, box_h;
    PhotoFit fit;
  };
  // Each result is width, height, x and y. 640x480 is scaled until the short side fills the box:
  // 64x48, with x = (48 - 64) / 2 = -8. A tall photo keeps y at 0, so its top stays visible. 20x10
  // is smaller than the box both ways and is centred unscaled at 14, 19. 48x20 reaches the box on
  // one side and is enlarged to 115x48; x is -33.5, cut to -33. A zero side gives all zeros.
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
  // The 2x2 image lands one pixel in from each edge, (4 - 2) / 2 = 1, with its pixels taken row by
  // row, and the rest is filled with the key colour.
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
  // The first two bytes are those of a JPEG, but no image follows. Such data and an empty string
  // must give a null photo, not a blank one.
  EXPECT_FALSE(make_contact_photo(std::string("\xFF\xD8 not really a jpeg"), 48, 48));
  EXPECT_FALSE(make_contact_photo(std::string(), 48, 48));
}

}  // namespace
// A card file that becomes an export of several cards while Teldora runs:
// the store learns it from the change, and the contact is not deleted with
// the other cards; once the file is one card again it is.
TEST_F(VdirTest, AFileOfSeveralCardsIsNotDeletedWithItsFirstContact) {
  write_file(dir + "/a.vcf", card("uid-a", "Ann", "A"));
  auto window = make_headless_window(ScreenMetrics{});
  auto store = open_store();
  const uint32_t ann = ids_by_first(*store)["Ann"];
  ASSERT_TRUE(store->logon(*window));
  EXPECT_TRUE(store->multi_card_files().empty());

  // Ann's card comes first with her old UID, so the file still stands for the same contact and
  // identifier.
  const std::string several = card("uid-a", "Ann", "A") + card("uid-b", "Ben", "B") + card("uid-c", "Cy", "C");
  write_file(dir + "/a.vcf", several);
  deliver(*window, *store, 1);
  ASSERT_EQ(store->multi_card_files().size(), 1u);
  EXPECT_EQ(store->multi_card_files()[0].name, u"a.vcf");
  EXPECT_EQ(store->multi_card_files()[0].cards, 3u);
  // Deleting moves the whole file, so Ben and Cy would go to the trash with Ann. The refusal has
  // to say how many cards the file holds.
  FolderOutcome refused = store->delete_contact(ann);
  EXPECT_FALSE(refused);
  EXPECT_NE(refused.error.find("holds 3 cards"), std::string::npos) << refused.error;
  EXPECT_EQ(read_file(dir + "/a.vcf"), several);

  events.log.clear();
  write_file(dir + "/a.vcf", card("uid-a", "Ann", "A"));
  deliver(*window, *store, 1);
  EXPECT_TRUE(store->multi_card_files().empty());
  // The count has to follow the file back down to one card, or the contact could not be deleted
  // for as long as the store is open.
  EXPECT_TRUE(store->delete_contact(ann));
}

}  // namespace teldora::test
