// The photo flow through the real zenity dialog on a private X server: the
// dialog opens, a person (xdotool) types the picture's path and presses
// Return, and the picture lands in the card. Skipped where zenity, xdotool
// or the X server is missing.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "actions/photo_chooser.h"
#include "model/contact_store.h"
#include "model/vcard.h"
#include "model/vcard_mapping.h"
#include "platform/file_chooser.h"
#include "tests/actions/actions_fixture.h"
#include "tests/support/process.h"

namespace teldora::test {
namespace {

std::string on_path(const char* program) {
  const char* path = getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::filesystem::path candidate = std::filesystem::path(dirs.substr(start, end - start)) / program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return {};
}

class ZenityTest : public ActionsTest {
 public:
  void TearDown() override {
    set_file_chooser(std::make_unique<AnsweringFileChooser>());
    ActionsTest::TearDown();
  }
};

TEST_F(ZenityTest, APictureChosenInTheDialogLandsInTheCard) {
  const std::string zenity = on_path("zenity"), xdotool = on_path("xdotool");
  const char* display = getenv("DISPLAY");
  if (zenity.empty() || xdotool.empty() || !display || !*display)
    GTEST_SKIP() << "needs zenity, xdotool and an X server";
  std::string image = "\xFF\xD8\xFF\xE0 not really a JPEG, stored all the same";
  image.resize(5000, 'x');
  const std::filesystem::path picture = env.path("Pictures/anna at the lake.jpg");
  write_bytes(picture, image);
  start_document({{u"anna.vcf", vcard("3.0", "anna", "Anna")}});
  set_file_chooser(make_zenity_file_chooser());

  // The person at the dialog: waits for it, types the path (the file
  // chooser's location field opens on '/'), presses Return.
  int person = -1;
  std::thread answer([&] {
    person = testing::run_program(xdotool, {"search", "--sync", "--onlyvisible", "--name", "SelectPhoto",
                                            "windowfocus", "--sync", "%1"});
    if (person != 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    person = testing::run_program(xdotool, {"type", "--delay", "100", picture.string()});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    if (person == 0) person = testing::run_program(xdotool, {"key", "Return"});
  });
  const actions::PhotoOutcome outcome = actions::set_photo(*document, id_of(u"anna.vcf"));
  answer.join();
  ASSERT_EQ(person, 0) << "xdotool could not answer the dialog";
  EXPECT_EQ(outcome, actions::PhotoOutcome::stored);
  std::string stored;
  ASSERT_TRUE(vcard_photo(parse_vcard(folder->read(u"anna.vcf", ContactStore::kMaxCardBytes).value_or("")),
                          stored));
  EXPECT_EQ(stored, image);
}

}  // namespace
}  // namespace teldora::test
