// Choosing a contact's photo: the dialog (answered here), the window's
// modes around it, and what reaches the card on disk: the file byte for
// byte in the card's own form, or nothing when the dialog is cancelled, the
// file is too large or unreadable, or the contact went meanwhile.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "actions/photo_chooser.h"
#include "model/contact_store.h"
#include "model/vcard.h"
#include "model/vcard_mapping.h"
#include "platform/file_chooser.h"
#include "platform/utf.h"
#include "shell/script_driver.h"
#include "tests/actions/actions_fixture.h"

namespace teldora::test {
namespace {

// The start of a PNG, then every byte value: a picture only by its name.
std::string picture_bytes(size_t size) {
  // These are 8 bytes; from index 8 on the values run 56, 63, 70 and so on. As 7 is odd, 256 steps
  // pass through all byte values, zero and line ends included, which a text conversion on the way
  // would damage.
  std::string bytes = "\x89PNG\r\n\x1a\n";
  while (bytes.size() < size) bytes.push_back(char(bytes.size() * 7 % 256));
  // Has an effect only for a size under 8, where the opening string is already too long.
  bytes.resize(size);
  return bytes;
}

FileChoice chosen(const std::filesystem::path& path) {
  FileChoice c;
  c.result = FileChoice::Result::chosen;
  c.path = from_utf8(path.string());
  c.dialog = "test";
  return c;
}

FileChoice cancelled() {
  FileChoice c;
  c.result = FileChoice::Result::cancelled;
  return c;
}

// Adds to the base fixture a file chooser that plays back prepared answers and records what it was
// asked, so no real dialog opens.
class PhotoTest : public ActionsTest {
 public:
  void SetUp() override {
    ActionsTest::SetUp();
    auto answering = std::make_unique<AnsweringFileChooser>();
    chooser = answering.get();
    set_file_chooser(std::move(answering));
  }
  void TearDown() override {
    // Drops the test's chooser, and with it a while_open that may still refer to locals of the
    // finished test. chooser must not be used after this.
    set_file_chooser(std::make_unique<AnsweringFileChooser>());
    ActionsTest::TearDown();
  }
  std::string card(const std::u16string& name) {
    // Reads from the folder and not through the Document, so a test sees what was really written.
    // "(gone)" cannot be mistaken for a card.
    return folder->read(name, ContactStore::kMaxCardBytes).value_or("(gone)");
  }
  // Not owned: set_file_chooser took the object, and this pointer is for setting answers and
  // reading requests.
  AnsweringFileChooser* chooser = nullptr;
};

// Stores one image in a card of each version and checks the property's spelling, the decoded
// bytes, the untouched phone line and the window mode around the dialog.
TEST_F(PhotoTest, TheChosenFileGoesIntoThePhotoInTheCardsOwnForm) {
  struct Case {
    const char* version;
    const char* photo_line;
  };
  const Case cases[] = {
      {"2.1", "PHOTO;ENCODING=BASE64;PNG:"},
      {"3.0", "PHOTO;ENCODING=b;TYPE=PNG:"},
      {"4.0", "PHOTO:data:image/png;base64,"},
  };
  // 10240 bytes are 3413 groups of three and one byte over, so the padded end of the Base64 is
  // exercised as well.
  const std::string image = picture_bytes(10 * 1024);
  write_bytes(env.path("anna.png"), image);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    start_document({{u"anna.vcf", vcard(c.version, "anna", "Anna", "TEL;TYPE=CELL:5551234\r\n")}});
    bool windowed_while_open = false;
    // Full screen is back by the time set_photo returns, so the mode can only be observed from
    // inside the dialog. The lambda refers to a local of this round and is replaced in the next
    // before it could run again.
    chooser->while_open = [&] { windowed_while_open = app->main_window().windowed(); };
    chooser->answers = {chosen(env.path("anna.png"))};
    EXPECT_EQ(actions::set_photo(*document, id_of(u"anna.vcf")), actions::PhotoOutcome::stored);
    EXPECT_TRUE(windowed_while_open) << "the dialog shows beside a window, not over the full screen";
    EXPECT_FALSE(app->main_window().windowed()) << "full screen again after the dialog";

    const std::string text = card(u"anna.vcf");
    EXPECT_NE(text.find(c.photo_line), std::string::npos) << text.substr(0, 300);
    std::string stored;
    // Reading back through the parser makes the comparison independent of how the long value is
    // broken into lines.
    ASSERT_TRUE(vcard_photo(parse_vcard(text), stored));
    EXPECT_EQ(stored, image) << "byte for byte";
    EXPECT_NE(text.find("TEL;TYPE=CELL:5551234"), std::string::npos) << "the rest of the card stays";
    // The old Document goes before start_document builds the next folder and points folder at it.
    document.reset();
  }
  // The dialog asked for pictures first, anything second.
  ASSERT_FALSE(chooser->requests.empty());
  const OpenFileRequest& asked = chooser->requests.back();
  EXPECT_EQ(asked.title, u"SelectPhoto");  // no language loaded: the key
  ASSERT_EQ(asked.filters.size(), 2u);
  EXPECT_EQ(asked.filters[0].mime_types, (std::vector<std::string>{"image/jpeg", "image/png"}));
  EXPECT_EQ(asked.filters[1].patterns, std::vector<std::string>{"*"});
}

// Whatever the reason a picture is not taken, the card must keep its bytes, the folder must see no
// write, and the window must be back in full screen.
TEST_F(PhotoTest, NothingChangesWhenTheFileCannotBeTakenWhole) {
  write_bytes(env.path("empty.png"), "");
  // One byte past the limit is enough to be refused as too large, an outcome kept apart from
  // failed.
  write_bytes(env.path("huge.png"), picture_bytes(actions::kMostPhotoBytes + 1));
  std::filesystem::create_directories(env.path("folder.png"));
  struct Case {
    const char* name;
    std::vector<FileChoice> answers;
    actions::PhotoOutcome outcome;
  };
  const Case cases[] = {
      {"cancelled", {cancelled()}, actions::PhotoOutcome::cancelled},
      {"no dialog could show", {}, actions::PhotoOutcome::cancelled},
      {"over 16 MiB", {chosen(env.path("huge.png"))}, actions::PhotoOutcome::too_large},
      {"missing", {chosen(env.path("missing.png"))}, actions::PhotoOutcome::failed},
      {"a folder", {chosen(env.path("folder.png"))}, actions::PhotoOutcome::failed},
      {"empty", {chosen(env.path("empty.png"))}, actions::PhotoOutcome::failed},
      // Its size is 0 and its first read fails: that must not pass for an
      // empty or a short file.
      {"a read error", {chosen("/proc/self/mem")}, actions::PhotoOutcome::failed},
  };
  // The card already has a photo, so a failure that cleared or replaced it would show up.
  const std::string before = vcard("3.0", "anna", "Anna", "PHOTO;ENCODING=b;TYPE=PNG:iVBORw0KGgoAAAAA\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start_document({{u"anna.vcf", before}});
    chooser->answers.assign(c.answers.begin(), c.answers.end());
    // Taken after the card was put in, so only writes by set_photo count. Comparing the text alone
    // would miss a rewrite with identical bytes.
    const int writes = folder->writes;
    EXPECT_EQ(actions::set_photo(*document, id_of(u"anna.vcf")), c.outcome);
    EXPECT_EQ(folder->writes, writes);
    EXPECT_EQ(card(u"anna.vcf"), before);
    EXPECT_FALSE(app->main_window().windowed());
    document.reset();
  }
}

// set_photo must work on the card as it stands when the dialog closes, not on a copy from before
// it opened.
TEST_F(PhotoTest, TheCardIsTakenAsItIsAfterTheDialog) {
  write_bytes(env.path("anna.png"), picture_bytes(100));
  start_document({{u"anna.vcf", vcard("3.0", "anna", "Anna")}, {u"ben.vcf", vcard("3.0", "ben", "Ben")}});
  // Both ids are fetched now because id_of could no longer find ben once its file is erased.
  const uint32_t anna = id_of(u"anna.vcf"), ben = id_of(u"ben.vcf");

  // Another program adds a number while the dialog shows: it stays.
  chooser->answers = {chosen(env.path("anna.png"))};
  // Pumping inside the callback lets the Document learn of the change before set_photo continues;
  // otherwise the message would still be waiting in the queue.
  chooser->while_open = [&] {
    folder->put(u"anna.vcf", vcard("3.0", "anna", "Anna", "TEL;TYPE=HOME:030 123\r\n"));
    pump();
  };
  EXPECT_EQ(actions::set_photo(*document, anna), actions::PhotoOutcome::stored);
  // Finding both the new number and the photo shows that neither change overwrote the other.
  EXPECT_NE(card(u"anna.vcf").find("TEL;TYPE=HOME:030 123"), std::string::npos);
  EXPECT_NE(card(u"anna.vcf").find("PHOTO;"), std::string::npos);

  // A contact deleted while the dialog shows is not brought back.
  chooser->answers = {chosen(env.path("anna.png"))};
  chooser->while_open = [&] {
    folder->erase(u"ben.vcf");
    pump();
  };
  EXPECT_EQ(actions::set_photo(*document, ben), actions::PhotoOutcome::gone);
  EXPECT_EQ(card(u"ben.vcf"), "(gone)");
  // Removal answers the same way for an id whose contact has gone.
  EXPECT_EQ(actions::remove_photo(*document, ben), actions::PhotoOutcome::gone);
}

// Removing is also a success when there is no photo, but then it must not touch the file.
TEST_F(PhotoTest, RemovingAPhotoLeavesACardWithoutOneAsItIs) {
  const std::string with = vcard("3.0", "anna", "Anna", "PHOTO;ENCODING=b;TYPE=PNG:iVBORw0KGgoAAAAA\r\n");
  const std::string without = vcard("3.0", "ben", "Ben");
  start_document({{u"anna.vcf", with}, {u"ben.vcf", without}});
  EXPECT_EQ(actions::remove_photo(*document, id_of(u"anna.vcf")), actions::PhotoOutcome::stored);
  EXPECT_EQ(card(u"anna.vcf").find("PHOTO"), std::string::npos);
  // Counted after the first removal, which did write. Both calls return stored, so only this
  // counter tells a real write from none.
  const int writes = folder->writes;
  EXPECT_EQ(actions::remove_photo(*document, id_of(u"ben.vcf")), actions::PhotoOutcome::stored);
  EXPECT_EQ(folder->writes, writes) << "nothing to remove: nothing written";
  EXPECT_EQ(card(u"ben.vcf"), without);
  EXPECT_TRUE(chooser->requests.empty()) << "removing asks for no file";
}

// With a script attached to the window, choose_picture takes the path from it and leaves the
// installed chooser alone.
TEST_F(PhotoTest, UnderAScriptItsAnswerStandsForTheDialog) {
  struct Case {
    const char* script;
    std::u16string path;
  };
  // The path is the rest of the line, inner blank included and line end excluded. "answer cancel"
  // and a bare "answer" both come out as an empty path, which is how choose_picture reports a
  // cancelled choice.
  const Case cases[] = {
      {"answer /home/anna/Pictures/anna b.jpg\n", u"/home/anna/Pictures/anna b.jpg"},
      {"answer cancel\n", u""},
      {"answer\n", u""},
      {"", u""},  // no answer: cancelled, never a real dialog
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::string error;
    auto commands = ScriptDriver::parse("script", c.script, error);
    ASSERT_TRUE(commands) << error;
    ScriptDriver driver(app->main_window(), *commands);
    app->main_window().set_script(&driver);
    // Runs the answer command ahead of the question, so the answer is already there when
    // choose_picture asks.
    driver.step();
    EXPECT_EQ(to_utf8(actions::choose_picture()), to_utf8(c.path));
    // driver is destroyed at the end of this round, so the window must let go of its pointer
    // first.
    app->main_window().set_script(nullptr);
  }
  EXPECT_TRUE(chooser->requests.empty());
}

}  // namespace
}  // namespace teldora::test
