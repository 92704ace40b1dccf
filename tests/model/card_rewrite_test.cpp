// Edits of a card that another program changes, deletes or links elsewhere
// while Teldora writes it.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "model/contact_store.h"
#include "model/contact_store_listener.h"
#include "model/vcard.h"
#include "model/vcard_mapping.h"
#include "model_fixture.h"

namespace teldora::test {
namespace {

namespace stdfs = std::filesystem;

// Gives each test a folder of cards with the books beside it under one root, and a hook that runs
// between the store's read of a card and its rename. A test plays the other program by setting
// before_replace.
class CardRewrite : public ::testing::Test {
 public:
  void SetUp() override {
    stdfs::remove_all(root);
    stdfs::create_directories(dir);
  }
  void TearDown() override { stdfs::remove_all(root); }

  // A store whose writes call before_replace just before their rename.
  std::unique_ptr<ContactStore> open_store() {
    auto hook = [this](std::u16string_view name) {
      // Counted before the callback runs, so the callback sees 1 at the first rename.
      ++replaces;
      if (before_replace) before_replace(to_utf8(name));
    };
    return std::make_unique<ContactStore>(
        make_posix_contact_folder(from_utf8(dir), from_utf8(root + "/books"), hook), quiet);
  }
  // The contact of a card file, loaded.
  Contact load(ContactStore& store, const std::string& first) {
    std::vector<Contact> all;
    store.load_all(all);
    for (const Contact& c : all) {
      if (to_utf8(c.first_name) == first) return c;
    }
    // Records a failure without stopping the test; the caller goes on with an empty contact.
    ADD_FAILURE() << "no contact " << first;
    return {};
  }
  // Parses the file itself and asks no store, so the checks see what is on disk and not what a
  // store remembers.
  Contact on_disk(const std::string& name) { return read_vcard(parse_vcard(read_file(dir + "/" + name))).contact; }

  std::string root = temp_path("rewrite");
  std::string dir = root + "/vdir";
  std::function<void(const std::string&)> before_replace;
  int replaces = 0;
  QuietStoreListener quiet;
};

// The editor's copy is old: another program changed the card since. Only
// what the editor changed is written; the rest stays as the other program
// left it.
TEST_F(CardRewrite, EditOfAnOldCopyKeepsWhatOthersChanged) {
  write_file(dir + "/a.vcf", card("uid-a", "Ann", "Able", "", "TEL;TYPE=CELL:111\r\nTEL;TYPE=HOME:222\r\n"));
  auto store = open_store();
  const Contact base = load(*store, "Ann");

  // Another program renames her, changes the mobile number and adds a note.
  write_file(dir + "/a.vcf", card("uid-a", "Anne", "Able", "", "TEL;TYPE=CELL:999\r\nTEL;TYPE=HOME:222\r\nNOTE:theirs\r\n"));

  Contact edited = base;
  edited.set_value(FieldKind::JobTitle, u"Boss");
  edited.set_value(FieldKind::HomeTel, u"");
  // What is written is the difference between base and edited. The mobile number is 111 in both,
  // so the 999 on disk stays; the home number goes from 222 to empty, so it is removed; the job
  // title is new, so it is added.
  ASSERT_TRUE(store->update_contact(base, edited));

  const std::string text = read_file(dir + "/a.vcf");
  const Contact now = on_disk("a.vcf");
  EXPECT_EQ(now.first_name, u"Anne");
  EXPECT_EQ(now.value(FieldKind::Mobile), u"999");
  EXPECT_EQ(now.value(FieldKind::JobTitle), u"Boss");
  EXPECT_EQ(now.value(FieldKind::HomeTel), u"");
  EXPECT_NE(text.find("NOTE:theirs\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("FN:"), std::string::npos) << "no name part was edited: " << text;

  // An edit that the card already holds writes nothing.
  const int written = replaces;
  Contact same = base;
  same.set_value(FieldKind::Mobile, u"999");
  // Compared with base this is an edit, 111 to 999, but the card already has 999. The count of
  // renames must therefore stand still.
  EXPECT_TRUE(store->update_contact(base, same));
  EXPECT_EQ(replaces, written);
}

// Another program acts on the card between Teldora's read and its rename.
TEST_F(CardRewrite, ChangesBetweenReadAndRename) {
  const std::string theirs =
      card("uid-b", "Bea", "Busy", "", "TEL;TYPE=CELL:111\r\nNOTE:edited elsewhere\r\n");
  struct Case {
    const char* what;
    // Runs inside the hook, when the new text is ready but not yet in place. It gets the full path
    // of the card.
    std::function<void(const std::string& path)> act;  // the other program, at every rename
    bool ok;
    const char* error;
    bool card_left;
  };
  // In the first two cases the card changes once, so a second attempt finds it quiet and succeeds.
  // In the last case each rewrite adds one more newline than the one before, so the file differs
  // in length at every attempt and the store has to give up in the end.
  const Case cases[] = {
      {"rewrites it in place once",
       [&](const std::string& path) {
         if (replaces == 1) write_file(path, theirs);
       },
       true, "", true},
      {"replaces it by a rename once",
       [&](const std::string& path) {
         if (replaces != 1) return;
         // The rename puts another file under the same name, where the case before it changes the
         // content of the same file. Both have to be noticed.
         write_file(path + ".new", theirs);
         stdfs::rename(path + ".new", path);
       },
       true, "", true},
      {"deletes it", [](const std::string& path) { stdfs::remove(path); }, false, "the card b.vcf no longer exists",
       false},
      {"rewrites it every time",
       [&](const std::string& path) { write_file(path, theirs + std::string(size_t(replaces), '\n')); }, false,
       "the card b.vcf kept changing while it was written; nothing was changed", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(dir + "/b.vcf", card("uid-b", "Bea", "Busy", "", "TEL;TYPE=CELL:111\r\n"));
    auto store = open_store();
    const Contact base = load(*store, "Bea");
    // Set back after the load and before the update, so that "once" in the cases means the first
    // rename of this update.
    replaces = 0;
    before_replace = [&](const std::string& name) { c.act(dir + "/" + name); };
    Contact edited = base;
    edited.set_value(FieldKind::JobTitle, u"Chief");
    FolderOutcome outcome = store->update_contact(base, edited);
    // The callback refers to the loop's case, so it is dropped as soon as the update is over.
    before_replace = nullptr;

    EXPECT_EQ(outcome.ok, c.ok);
    EXPECT_EQ(outcome.error, c.error);
    // gone tells a card that has vanished from one that could not be written: it is set for the
    // deletion and stays false when the store gives up on a card that keeps changing.
    EXPECT_EQ(outcome.gone, !c.card_left);
    ASSERT_EQ(stdfs::exists(dir + "/b.vcf"), c.card_left);
    for (const auto& entry : stdfs::directory_iterator(dir)) {
      EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << "temporary file left";
    }
    if (!c.card_left) continue;
    const std::string text = read_file(dir + "/b.vcf");
    EXPECT_NE(text.find("NOTE:edited elsewhere\r\n"), std::string::npos) << text;
    // On success the card carries the other program's note and the new title together. After
    // giving up it has the note but no title, so nothing was written halfway.
    EXPECT_EQ(on_disk("b.vcf").value(FieldKind::JobTitle), c.ok ? u"Chief" : u"") << text;
  }
}

// A card that is a symbolic link is read through, never written through.
TEST_F(CardRewrite, LinksAreReadButNotWritten) {
  const std::string outside = root + "/outside.vcf";
  const std::string outside_text = card("uid-o", "Otto", "Out");
  const std::string inside_text = card("uid-i", "Ida", "In");
  write_file(outside, outside_text);
  write_file(dir + "/ida.vcf", inside_text);
  struct Case {
    const char* target;
    std::string error;
  };
  // The error names the resolved target, so the expected text uses the canonical path; a temporary
  // folder that is itself reached through a link would otherwise not match.
  const Case cases[] = {
      {"../outside.vcf", "the card x.vcf is a link to " + stdfs::canonical(outside).string() +
                             ", outside the contacts folder; Teldora changes no file through a link"},
      {"ida.vcf", "the card x.vcf is a link to the card ida.vcf; Teldora changes a card only where it is a file of "
                  "its own"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    stdfs::remove(dir + "/x.vcf");
    stdfs::create_symlink(c.target, dir + "/x.vcf");
    auto store = open_store();
    std::vector<Contact> all;
    store->load_all(all);
    ASSERT_EQ(all.size(), 2u);
    Contact base;
    for (const Contact& contact : all) {
      // Found by file name, since in the second case the link and its target give two contacts
      // with the same first name.
      if (store->file_of(contact.id) == u"x.vcf") base = contact;
    }
    ASSERT_NE(base.id, 0u);
    EXPECT_FALSE(base.first_name.empty());  // read through the link

    Contact edited = base;
    edited.first_name = u"Changed";
    FolderOutcome outcome = store->update_contact(base, edited);
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(outcome.gone);
    EXPECT_EQ(outcome.error, c.error);
    // Removing a photo would rewrite the card too, so it is refused with the same words.
    EXPECT_EQ(store->remove_photo(base.id).error, c.error);

    // Unchanged targets alone would not prove enough: a rename over x.vcf would leave them as they
    // are and still turn the link into a file.
    EXPECT_TRUE(stdfs::is_symlink(dir + "/x.vcf"));
    EXPECT_EQ(read_file(outside), outside_text);
    EXPECT_EQ(read_file(dir + "/ida.vcf"), inside_text);
  }
}

}  // namespace
}  // namespace teldora::test
