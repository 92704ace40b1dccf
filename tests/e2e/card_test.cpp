// The contact card and its editors run whole through scripts over an
// address book the test writes, with the shipped skin at 240 x 320: the
// rows of a contact, edit mode, removing a field, the name editor, the
// field chooser, changes another program makes while the card shows,
// deleting the contact, and a write that fails. Where to tap comes from the
// texts listing and the element dump; only the buttons at the right end of
// a field row are found from the row's value (they sit level with it at the
// screen's right edge).

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/scripted_program.h"

namespace teldora {
namespace {

namespace fsys = std::filesystem;
using namespace e2e;

constexpr int kWidth = 240;

// Ann has a number of each of the two phone groups' kinds and an e-mail.
const char kAnn[] =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ann\r\nN:Lee;Ann;;;\r\nFN:Ann Lee\r\nORG:Northwind\r\n"
    "TEL;TYPE=CELL:+49 170 5551234\r\nTEL;TYPE=HOME:030 1234567\r\nEMAIL:ann@example.org\r\n"
    "NOTE:kept as it is\r\nEND:VCARD\r\n";
const char kBen[] = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ben\r\nN:Adams;Ben;;;\r\nFN:Ben Adams\r\nEND:VCARD\r\n";

// The button at the right end of the field row showing this value.
std::string tap_row_end(const Listed* big) { return big ? tap_at(kWidth - 24, big->y + 18) : "# no row\n"; }

// The pencil at the head's right end, level with the first name (edit mode).
std::string tap_head_end(const Listed* first) { return first ? tap_at(kWidth - 24, first->y + 10) : "# no head\n"; }
// The list dragged up to its end, where edit mode's buttons row is.
constexpr char kScrollToEnd[] = "down 120 300\nmove 120 220\nmove 120 140\nmove 120 60\nup 120 60\nwait 1500\nidle\n";

// The editors' back button sits where the card's own is, in the same bar.
std::string tap_back(const Snapshot& card) { return tap(card.element("cancel")); }

constexpr char kLook[] = "texts\ndump\n";
// Ann's card, opened by her number as a later start would ask.
constexpr char kAnnsCard[] = "wait 1000\nidle\ncmdline open:01705551234\nidle\n";

class CardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program = env.path("program");
    install_program(env, program, {"splash", "default", "night"}, "240x320@96");
    fsys::create_directories(folder());
    put("ann.vcf", kAnn);
    put("ben.vcf", kBen);
  }

  fsys::path folder() const { return env.path("data/teldora/contacts"); }
  void put(const std::string& name, const std::string& text) {
    // As sync tools do: a temporary file renamed into the folder.
    const fsys::path temporary = env.path("data/card.part");
    std::ofstream(temporary, std::ios::binary) << text;
    fsys::rename(temporary, folder() / name);
  }
  std::string ann() const { return slurp(folder() / "ann.vcf"); }

  // Runs the script; during_run (when given) gets the output's path while
  // the program runs.
  Outcome run(const std::string& script, const std::function<void(const fsys::path&)>& during_run = {},
             const std::function<void()>& child_setup = {}) {
    return run_script(env, program, script, during_run, child_setup);
  }

  // Waits until the output holds n snapshots (n dumps have begun).
  static void wait_for_snapshots(const fsys::path& out, size_t n) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < give_up) {
      const std::string text = slurp(out);
      size_t dumps = 0;
      for (size_t at = text.find("\n{"); at != std::string::npos; at = text.find("\n{", at + 1)) ++dumps;
      if (dumps >= n) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  // Ann's card in view mode, seen first.
  Snapshot look_at_ann() {
    const Outcome r = run(std::string(kAnnsCard) + kLook);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r.seen.empty() ? Snapshot{} : r.seen[0];
  }

  testing::TempEnv env;
  fsys::path program;
};

TEST_F(CardTest, FieldsComeInKindOrderGroupedWithTheirCaptions) {
  const Snapshot card = look_at_ann();
  EXPECT_EQ(card.texts_of("firstname"), std::vector<std::string>{"Ann"});
  EXPECT_EQ(card.texts_of("lastname"), std::vector<std::string>{"Lee"});
  EXPECT_EQ(card.texts_of("company"), std::vector<std::string>{"Northwind"});
  EXPECT_EQ(card.texts_of("big"),
            (std::vector<std::string>{"+49 170 5551234", "030 1234567", "ann@example.org"}));
  EXPECT_EQ(card.texts_of("small"), (std::vector<std::string>{"Mobile", "Home", "E-mail"}));
  // Mobile and HomeTel share a group (a line between them), the e-mail
  // starts its own (a wider gap).
  std::vector<int> ys;
  for (const Listed& l : card.texts)
    if (l.id == "big") ys.push_back(l.y);
  ASSERT_EQ(ys.size(), 3u);
  EXPECT_LT(ys[1] - ys[0], ys[2] - ys[1]);
  EXPECT_FALSE(card.shows("NewField")) << "no edit rows in view mode";
}

TEST_F(CardTest, TheStarAddsAndRemovesTheFavourite) {
  const Snapshot view = look_at_ann();
  // The star sits where edit mode's pencil does, at the head's right end.
  const std::string star = tap_head_end(view.text("firstname", "Ann"));
  const std::string favourites = "cmdline favorites\nidle\n" + std::string(kLook);
  const Outcome r = run(std::string(kAnnsCard) + star + favourites + "cmdline open:01705551234\nidle\n" + star +
                        favourites);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(r.seen.size(), 2u) << r.out;
  EXPECT_EQ(r.seen[0].texts_of("big"), std::vector<std::string>{"Lee[s: Ann]"});
  EXPECT_TRUE(r.seen[1].texts_of("big").empty()) << r.out;
}

TEST_F(CardTest, ANewContactIsMadeAndOpensInEditMode) {
  const std::string menu = "wait 1000\nidle\nkey SOFT_LEFT\nidle\n";
  const Outcome shown = run(menu + kLook);
  ASSERT_EQ(shown.exit_code, 0) << shown.err;
  const Listed* entry = shown.seen.empty() ? nullptr : shown.seen[0].text("#text", "New contact");
  ASSERT_TRUE(entry) << shown.out;
  const Outcome r = run(menu + tap(entry) + "wait 500\nidle\n" + kLook);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(r.seen.size(), 1u);
  EXPECT_TRUE(r.seen[0].shows("Add photo") && r.seen[0].shows("Add a field")) << r.out;
  EXPECT_TRUE(r.seen[0].texts_of("big").empty());
  EXPECT_NE(r.log.find("MainForm: new contact "), std::string::npos) << r.log;
  // The program ended with the card still empty: the card went with it.
  size_t cards = 0;
  for (const auto& file : fsys::directory_iterator(folder())) cards += file.path().extension() == ".vcf";
  EXPECT_EQ(cards, 2u);
}

TEST_F(CardTest, EditModeAddsItsTwoRowsAndTakesThemAway) {
  const Snapshot view = look_at_ann();
  const Listed* toggle = view.element("edit_mode");
  ASSERT_TRUE(toggle);
  // Escape (back) leaves edit mode first, then the card.
  const Outcome r = run(std::string(kAnnsCard) + tap(toggle) + kLook + tap(toggle) + kLook + tap(toggle) +
                        "key Esc\nidle\n" + kLook + "key Esc\nidle\n" + kLook);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(r.seen.size(), 4u) << r.out;
  const Snapshot& edit = r.seen[0];
  EXPECT_TRUE(edit.shows("Add a field") && edit.shows("Delete contact")) << r.out;
  EXPECT_TRUE(edit.shows("Add photo")) << "the photo button in the head";
  EXPECT_EQ(edit.texts_of("big").size(), 3u);
  const Snapshot& back = r.seen[1];
  EXPECT_FALSE(back.shows("Add a field") || back.shows("Delete contact") || back.shows("Add photo"));
  EXPECT_EQ(back.texts_of("big"), view.texts_of("big"));
  EXPECT_FALSE(r.seen[2].shows("Add a field")) << r.out;
  EXPECT_TRUE(r.seen[2].shows("Northwind"));
  EXPECT_TRUE(r.seen[3].shows("Contacts")) << "the main form: " << r.out;
}

TEST_F(CardTest, RemovingTheLastFieldOfAGroupTakesItsRowsAndOnlyItsProperty) {
  const Snapshot view = look_at_ann();
  const Listed* toggle = view.element("edit_mode");
  const Listed* mail = view.text("big", "ann@example.org");
  ASSERT_TRUE(toggle && mail);
  // remove, then its confirmation at the same place.
  const Outcome r = run(std::string(kAnnsCard) + tap(toggle) + tap_row_end(mail) + tap_row_end(mail) +
                        "wait 500\nidle\n" + kLook);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(r.seen.size(), 1u) << r.out;
  EXPECT_EQ(r.seen[0].texts_of("big"), (std::vector<std::string>{"+49 170 5551234", "030 1234567"}));
  EXPECT_NE(r.log.find("ContactForm: rows patched: 2 removed, 0 inserted"), std::string::npos) << r.log;
  const std::string card = ann();
  EXPECT_EQ(card.find("EMAIL"), std::string::npos) << card;
  EXPECT_NE(card.find("TEL;TYPE=HOME:030 1234567"), std::string::npos) << card;
  EXPECT_NE(card.find("NOTE:kept as it is"), std::string::npos) << card;
}

TEST_F(CardTest, APressBesideTheConfirmationCancelsIt) {
  const Snapshot view = look_at_ann();
  const Listed* toggle = view.element("edit_mode");
  const Listed* mail = view.text("big", "ann@example.org");
  ASSERT_TRUE(toggle && mail);
  // The press on the value is taken by the confirmation's going: no editor
  // opens, and the next tap at the confirmation's place only asks again.
  const Outcome r = run(std::string(kAnnsCard) + tap(toggle) + tap_row_end(mail) + tap(mail) + kLook +
                        tap_row_end(mail) + "wait 300\nidle\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.log.find("EditFieldForm: open"), std::string::npos) << r.log;
  EXPECT_EQ(r.log.find("ContactForm: remove"), std::string::npos) << r.log;
  EXPECT_NE(ann().find("EMAIL:ann@example.org"), std::string::npos);
}

TEST_F(CardTest, ChangesByAnotherProgramArePatchedIntoTheRows) {
  std::string card(kAnn);
  struct Step {
    const char* name;
    std::string from, to;
    std::vector<std::string> rows;
    const char* patched;
  };
  const std::vector<Step> steps = {
      {"a web page added", "NOTE:", "URL:https://example.org\r\nNOTE:",
       {"+49 170 5551234", "030 1234567", "ann@example.org", "https://example.org"},
       "0 removed, 2 inserted, 0 changed"},
      {"the home number changed", "030 1234567", "030 7654321",
       {"+49 170 5551234", "030 7654321", "ann@example.org", "https://example.org"},
       "0 removed, 0 inserted, 1 changed"},
      {"the mobile number removed", "TEL;TYPE=CELL:+49 170 5551234\r\n", "",
       {"030 7654321", "ann@example.org", "https://example.org"}, "2 removed, 0 inserted, 0 changed"},
  };
  std::string script = kAnnsCard;
  for (size_t i = 0; i <= steps.size(); ++i) script += std::string(kLook) + "wait 1500\nidle\n";
  const Outcome r = run(script, [&](const fsys::path& out) {
    for (size_t i = 0; i < steps.size(); ++i) {
      wait_for_snapshots(out, i + 1);
      const size_t at = card.find(steps[i].from);
      ASSERT_NE(at, std::string::npos);
      card.replace(at, steps[i].from.size(), steps[i].to);
      put("ann.vcf", card);
    }
  });
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(r.seen.size(), steps.size() + 1) << r.out;
  size_t from = 0;
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(steps[i].name);
    EXPECT_EQ(r.seen[i + 1].texts_of("big"), steps[i].rows);
    // Only the rows of the changed field moved (the mobile number's removal
    // takes its row and the line below it; the home number then leads the
    // group).
    const size_t patched = r.log.find(std::string("ContactForm: rows patched: ") + steps[i].patched, from);
    EXPECT_NE(patched, std::string::npos) << r.log;
    if (patched != std::string::npos) from = patched;
  }
  EXPECT_EQ(r.log.find("ContactForm: open", r.log.find("ContactForm: open") + 1), std::string::npos)
      << "the card was never rebuilt";
}

TEST_F(CardTest, ANameEditedWhileAnotherProgramRewritesTheCardKeepsBothChanges) {
  const Snapshot view = look_at_ann();
  const Listed* toggle = view.element("edit_mode");
  ASSERT_TRUE(toggle);
  std::string script = std::string(kAnnsCard) + tap(toggle) + tap_head_end(view.text("firstname", "Ann")) + kLook + "wait 1500\nidle\n" +
                       "type ie\nwait 200\nidle\n" + kLook;
  const Outcome r = run(script + tap_back(view) + "wait 500\nidle\n" + kLook, [&](const fsys::path& out) {
    wait_for_snapshots(out, 1);
    // Meanwhile the home number changes elsewhere, and so does the company.
    std::string card(kAnn);
    card.replace(card.find("030 1234567"), 11, "030 7654321");
    card.replace(card.find("Northwind"), 9, "Southwind");
    put("ann.vcf", card);
  });
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(r.seen.size(), 3u) << r.out;
  // The untouched company followed the other program, the typed name did
  // not move.
  EXPECT_TRUE(r.seen[1].shows("Annie")) << r.out;
  EXPECT_TRUE(r.seen[1].shows("Southwind")) << r.out;
  const std::string card = ann();
  EXPECT_NE(card.find("N:Lee;Annie;"), std::string::npos) << card;
  EXPECT_NE(card.find("030 7654321"), std::string::npos) << "the other program's number stays: " << card;
  EXPECT_NE(card.find("ORG:Southwind"), std::string::npos) << card;
  EXPECT_EQ(r.seen[2].texts_of("firstname"), std::vector<std::string>{"Annie"});
}

TEST_F(CardTest, TheFieldChooserOffersTheMissingKindsAndItsFieldIsWritten) {
  const Snapshot view = look_at_ann();
  const Listed* toggle = view.element("edit_mode");
  ASSERT_TRUE(toggle);
  const std::string at_end = std::string(kAnnsCard) + tap(toggle) + kScrollToEnd;
  const Outcome edit = run(at_end + kLook);
  ASSERT_EQ(edit.exit_code, 0) << edit.err;
  const Listed* add = edit.seen.empty() ? nullptr : edit.seen[0].text("#text", "Add a field");
  ASSERT_TRUE(add) << edit.out;

  const Outcome chooser = run(at_end + tap(add) + kLook);
  ASSERT_EQ(chooser.exit_code, 0) << chooser.err;
  ASSERT_EQ(chooser.seen.size(), 1u);
  const std::vector<std::string> kinds = chooser.seen[0].texts_of("big");
  ASSERT_FALSE(kinds.empty());
  EXPECT_EQ(kinds.front(), "Work") << "Mobile is Ann's already";
  for (const char* own : {"Mobile", "Home", "E-mail"})
    EXPECT_EQ(std::find(kinds.begin(), kinds.end(), own), kinds.end()) << own;
  const Listed* work = chooser.seen[0].text("big", "Work");
  ASSERT_TRUE(work);

  const Outcome r = run(at_end + tap(add) + tap(work) + kLook +
                        "type 030 999\n" + tap_back(view) + "wait 500\nidle\n" + kLook);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(r.seen.size(), 2u) << r.out;
  EXPECT_EQ(r.seen[0].texts_of("caption"), std::vector<std::string>{"Work"});
  EXPECT_EQ(r.seen[1].texts_of("big"),
            (std::vector<std::string>{"+49 170 5551234", "030 999", "030 1234567", "ann@example.org"}));
  EXPECT_NE(ann().find("TEL;TYPE=WORK,VOICE:030 999"), std::string::npos) << ann();
}

TEST_F(CardTest, DeletingTheShownContactElsewhereClosesTheCardAndItsEditors) {
  const Snapshot view = look_at_ann();
  const Listed* toggle = view.element("edit_mode");
  const Listed* home = view.text("big", "030 1234567");
  ASSERT_TRUE(toggle && home);
  const Outcome found = run(std::string(kAnnsCard) + tap(toggle) + kScrollToEnd + kLook);
  const Listed* add = found.seen.empty() ? nullptr : found.seen[0].text("#text", "Add a field");
  ASSERT_TRUE(add) << found.out;
  struct Case {
    const char* name;
    std::string open;
  };
  const std::vector<Case> cases = {
      {"the card", ""},
      {"the field editor", tap(toggle) + tap(home)},
      {"the name editor", tap(toggle) + tap_head_end(view.text("firstname", "Ann"))},
      {"the field chooser", tap(toggle) + kScrollToEnd + tap(add)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put("ann.vcf", kAnn);
    const Outcome r = run(std::string(kAnnsCard) + c.open + kLook + "wait 1500\nidle\n" + kLook,
                          [&](const fsys::path& out) {
                            wait_for_snapshots(out, 1);
                            fsys::remove(folder() / "ann.vcf");
                          });
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_EQ(r.seen.size(), 2u) << r.out;
    EXPECT_FALSE(r.seen[0].shows("Contacts")) << r.out;
    EXPECT_TRUE(r.seen[1].shows("Contacts")) << "the main form is back: " << r.out;
    EXPECT_FALSE(fsys::exists(folder() / "ann.vcf")) << "nothing wrote the card again";
    EXPECT_NE(r.log.find("ContactForm: close "), std::string::npos);
  }
}

TEST_F(CardTest, AFieldEditedWhileAnotherProgramRemovesItKeepsTheTypedValue) {
  const Snapshot view = look_at_ann();
  const Listed* toggle = view.element("edit_mode");
  const Listed* home = view.text("big", "030 1234567");
  ASSERT_TRUE(toggle && home);
  const std::string script = std::string(kAnnsCard) + tap(toggle) + tap(home) + kLook + "wait 1500\nidle\n" +
                             "type 9\nwait 200\nidle\n" + tap_back(view) + "wait 500\nidle\n" + kLook;
  std::string changed(kAnn);
  changed.erase(changed.find("TEL;TYPE=HOME:030 1234567\r\n"), 27);
  changed.replace(changed.find("+49 170 5551234"), 15, "+49 170 5550000");
  const Outcome r = run(script, [&](const fsys::path& out) {
    wait_for_snapshots(out, 1);
    put("ann.vcf", changed);
  });
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(r.seen.size(), 2u) << r.out;
  const std::string card = ann();
  EXPECT_NE(card.find(":030 12345679\r\n"), std::string::npos) << "the typed number is kept: " << card;
  EXPECT_NE(card.find("+49 170 5550000"), std::string::npos) << "and so is the other change: " << card;
  EXPECT_EQ(r.seen[1].texts_of("big"),
            (std::vector<std::string>{"+49 170 5550000", "030 12345679", "ann@example.org"}));
}

TEST_F(CardTest, AFieldNoProgramTakesIsSaidInAMessageBox) {
  // No xdg-open on the way: nothing can take a number or an address.
  fsys::create_directories(env.path("empty"));
  env.set("PATH", env.path("empty").string());
  const Snapshot view = look_at_ann();
  const Listed* mobile = view.text("big", "+49 170 5551234");
  const Listed* mail = view.text("big", "ann@example.org");
  ASSERT_TRUE(mobile && mail);
  const Outcome r = run(std::string(kAnnsCard) + tap(mobile) + tap_row_end(mobile) + tap(mail) + kLook);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string box = "message box: Teldora: No program on this computer can take this.\n";
  size_t boxes = 0;
  for (size_t at = r.err.find(box); at != std::string::npos; at = r.err.find(box, at + 1)) ++boxes;
  EXPECT_EQ(boxes, 3u) << r.err;
  EXPECT_NE(r.err.find(box + "ann@example.org"), std::string::npos) << r.err;
  ASSERT_EQ(r.seen.size(), 1u);
  EXPECT_TRUE(r.seen[0].shows("Northwind")) << "the card stays";
}

TEST_F(CardTest, DeletingAFavouriteFromItsCard) {
  // Ann is starred with the command-line tool, then opened from the
  // favourites tab.
  ASSERT_TRUE(e2e::star_with_cli(env, folder(), "Ann", "Lee"));

  const std::string favourites = "wait 1000\nidle\ncmdline favorites\nidle\n";
  const Outcome tab = run(favourites + kLook);
  ASSERT_EQ(tab.exit_code, 0) << tab.err;
  ASSERT_EQ(tab.seen.size(), 1u);
  const Listed* row = tab.seen[0].text("big", "Lee[s: Ann]");
  ASSERT_TRUE(row) << tab.out;
  const Outcome card = run(favourites + tap(row) + kLook);
  ASSERT_EQ(card.seen.size(), 1u);
  const Listed* toggle = card.seen[0].element("edit_mode");
  ASSERT_TRUE(toggle);
  const std::string at_end = favourites + tap(row) + tap(toggle) + kScrollToEnd;
  const Outcome edit = run(at_end + kLook);
  ASSERT_EQ(edit.seen.size(), 1u);
  const Listed* remove = edit.seen[0].text("#text", "Delete contact");
  ASSERT_TRUE(remove) << edit.out;
  const Outcome menu = run(at_end + tap(remove) + kLook);
  ASSERT_EQ(menu.seen.size(), 1u);
  const Listed* really = menu.seen[0].text("#text", "Delete");
  ASSERT_TRUE(really) << menu.out;

  const Outcome r = run(at_end + tap(remove) + tap(really) + "wait 1000\nidle\n" + kLook);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(r.seen.size(), 1u);
  EXPECT_FALSE(fsys::exists(folder() / "ann.vcf"));
  EXPECT_TRUE(r.seen[0].shows("Favorites") || r.seen[0].shows("Starred")) << r.out;
  EXPECT_TRUE(r.seen[0].texts_of("big").empty()) << "no favourite is left: " << r.out;
  EXPECT_NE(r.log.find("ContactForm: close "), std::string::npos) << r.log;
}

TEST_F(CardTest, AConfirmationIsDroppedWhenAnotherProgramShiftsTheRows) {
  const Snapshot view = look_at_ann();
  const Listed* toggle = view.element("edit_mode");
  const Listed* mail = view.text("big", "ann@example.org");
  ASSERT_TRUE(toggle && mail);
  // The e-mail's removal waits for its confirmation when a work number
  // arrives above it; the next tap at the confirmation's old place lands on
  // another row and removes nothing.
  const std::string script = std::string(kAnnsCard) + tap(toggle) + tap_row_end(mail) + kLook +
                             "wait 1500\nidle\n" + kLook + tap_row_end(mail) + "wait 500\nidle\n" + kLook;
  const Outcome r = run(script, [&](const fsys::path& out) {
    wait_for_snapshots(out, 1);
    std::string card(kAnn);
    card.replace(card.find("NOTE:"), 5, "TEL;TYPE=WORK:030 999\r\nNOTE:");
    put("ann.vcf", card);
  });
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(r.seen.size(), 3u) << r.out;
  EXPECT_EQ(r.seen[1].texts_of("big"),
            (std::vector<std::string>{"+49 170 5551234", "030 999", "030 1234567", "ann@example.org"}));
  EXPECT_EQ(r.log.find("ContactForm: remove"), std::string::npos) << r.log;
  const std::string card = ann();
  for (const char* kept : {"EMAIL:ann@example.org", "030 999", "030 1234567", "+49 170 5551234"})
    EXPECT_NE(card.find(kept), std::string::npos) << kept << "\n" << card;
  EXPECT_EQ(r.seen[2].texts_of("big").size(), 4u);
}

TEST_F(CardTest, AWriteThatFailsIsSaidInAMessageBox) {
  if (geteuid() == 0) GTEST_SKIP() << "a read-only folder does not stop root";
  const Snapshot view = look_at_ann();
  const Listed* toggle = view.element("edit_mode");
  const Listed* mail = view.text("big", "ann@example.org");
  ASSERT_TRUE(toggle && mail);
  const Outcome r = run(std::string(kAnnsCard) + tap(toggle) + "wait 200\n" + kLook + tap_row_end(mail) +
                            tap_row_end(mail) + "wait 500\nidle\n" + kLook,
                        [&](const fsys::path& out) {
                          wait_for_snapshots(out, 1);
                          fsys::permissions(folder(), fsys::perms::owner_read | fsys::perms::owner_exec);
                        });
  fsys::permissions(folder(), fsys::perms::owner_all);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("message box: Teldora: The change could not be saved.\n"), std::string::npos) << r.err;
  EXPECT_NE(ann().find("EMAIL:ann@example.org"), std::string::npos);
  ASSERT_EQ(r.seen.size(), 2u);
  EXPECT_EQ(r.seen[1].texts_of("big").size(), 3u) << "the card is as it was";
}

// The card in both modes and the three editors, in both shipped skins at
// every size they are laid out for: what they show lies on the screen, and
// each shot is kept in the test's folder to look at. The editors are
// reached by taps on what the card's dump and texts showed in a first run.
TEST_F(CardTest, TheCardAndItsEditorsShowWholeAtEverySize) {
  struct Size {
    const char* screen;
    int width, height, scale;
  };
  const Size sizes[] = {{"240x320@96", 240, 320, 1}, {"320x240@96", 320, 240, 1},
                        {"480x800@192", 480, 800, 2}, {"720x1440@288", 720, 1440, 2}};
  for (const char* skin : {"default", "night"}) {
    std::ofstream(env.path("config/teldora/registry.reg"))
        << "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Quarn\\Teldora]\n"
        << "\"Skin\"=\"" << skin << "\"\n";
    for (const Size& size : sizes) {
      const std::string name = std::string(skin) + "-" + size.screen;
      SCOPED_TRACE(name);
      env.set("TELDORA_SCREEN", size.screen);
      // The list dragged up to its end, where edit mode's last row is.
      const int x = size.width / 2;
      std::string to_end = "down " + std::to_string(x) + " " + std::to_string(size.height * 9 / 10) + "\n";
      for (int step = 1; step <= 4; ++step)
        to_end += "move " + std::to_string(x) + " " + std::to_string(size.height * (9 - 2 * step) / 10) + "\n";
      to_end += "up " + std::to_string(x) + " " + std::to_string(size.height / 10) + "\nwait 1500\nidle\n";

      const Outcome first = run(std::string(kAnnsCard) + kLook + "key SOFT_LEFT\nidle\n" + to_end + kLook);
      ASSERT_EQ(first.exit_code, 0) << first.err;
      ASSERT_EQ(first.seen.size(), 2u);
      const Snapshot& view = first.seen[0];
      const Snapshot& end = first.seen[1];
      const Listed* names = view.text("firstname", "Ann");
      const Listed* add = end.text("#text", "Add a field");
      ASSERT_TRUE(names && add && view.element("cancel") && !end.texts_of("big").empty()) << first.out;
      const Listed* field = nullptr;
      for (const Listed& l : end.texts)
        if (l.id == "big" && !field) field = &l;
      // The pencil at the head's right end, level with the first name.
      const std::string pencil = tap_at(size.width - 24 * size.scale, names->y + 10 * size.scale);
      const std::string back = tap_back(view);
      auto shot = [&](const char* what) { return "shot " + env.path(name + "-" + what + ".png").string() + "\n"; };
      const std::string script = std::string(kAnnsCard) + shot("card") + "key SOFT_LEFT\nidle\n" + shot("edit") +
                                 kLook + pencil + shot("names") + kLook + back + to_end + tap(add) +
                                 shot("chooser") + kLook + back + tap(field) + shot("field") + kLook + back;
      const Outcome r = run(script);
      ASSERT_EQ(r.exit_code, 0) << r.err;
      ASSERT_EQ(r.seen.size(), 4u) << r.out;
      const char* screens[] = {"edit mode", "name editor", "field chooser", "field editor"};
      for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(screens[i]);
        ASSERT_FALSE(r.seen[i].texts.empty());
        // Across the whole width; a list's last row may run on below.
        for (const Listed& l : r.seen[i].texts) {
          EXPECT_TRUE(l.x >= 0 && l.y >= 0 && l.x + l.w <= size.width && l.y < size.height)
              << l.id << " " << l.text << " at " << l.x << "," << l.y << " " << l.w << "x" << l.h;
        }
      }
      EXPECT_TRUE(r.seen[0].shows("Add photo"));
      EXPECT_EQ(r.seen[1].texts_of("#edit"), (std::vector<std::string>{"Ann", "Lee", "Northwind"}));
      EXPECT_TRUE(r.seen[2].shows("Work") && !r.seen[2].shows("Mobile")) << r.out;
      EXPECT_EQ(r.seen[3].texts_of("#edit"), std::vector<std::string>{field->text});
      EXPECT_EQ(ann(), kAnn) << "looking changes nothing";
    }
  }
}

TEST_F(CardTest, AWriteOnAFullDiskIsSaidInAMessageBox) {
  // Ann's card is 64 KB (a long note); files may grow to 16 KB at most, so
  // the rewritten card cannot be stored, as on a full disk.
  std::string card(kAnn);
  card.replace(card.find("kept as it is"), 13, std::string(64 * 1024, 'x'));
  put("ann.vcf", card);
  const Snapshot view = look_at_ann();
  const Listed* toggle = view.element("edit_mode");
  const Listed* mail = view.text("big", "ann@example.org");
  ASSERT_TRUE(toggle && mail);
  const Outcome r = run(std::string(kAnnsCard) + tap(toggle) + tap_row_end(mail) + tap_row_end(mail) +
                            "wait 500\nidle\n" + kLook,
                        {}, [] {
                          std::signal(SIGXFSZ, SIG_IGN);
                          const rlimit limit{16 * 1024, 16 * 1024};
                          setrlimit(RLIMIT_FSIZE, &limit);
                        });
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("message box: Teldora: The change could not be saved.\n"), std::string::npos) << r.err;
  EXPECT_EQ(ann(), card) << "the card is as it was";
  ASSERT_EQ(r.seen.size(), 1u);
  EXPECT_EQ(r.seen[0].texts_of("big").size(), 3u) << "and so is what it shows";
}

// The photo button hands the chosen file to the card byte for byte; with a
// photo the same button offers to choose another or remove it. A cancelled
// dialog and a file too large for a card change nothing.
TEST_F(CardTest, APhotoIsChosenIntoTheCardAndRemovedAgain) {
  // A 4 x 4 red PNG.
  static const char kPng[] =
      "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x04\x00\x00\x00\x04\x08\x02"
      "\x00\x00\x00\x26\x93\x09\x29\x00\x00\x00\x10\x49\x44\x41\x54\x78\x9c\x63\x38\xa1\xa1\x01\x47\x0c\xc4\x71"
      "\x00\xd1\x43\x11\x81\x48\xd2\xc1\xeb\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
  const fsys::path picture = env.path("red.png");
  std::ofstream(picture, std::ios::binary).write(kPng, sizeof kPng - 1);
  const fsys::path huge = env.path("huge.png");
  {
    std::ofstream out(huge, std::ios::binary);
    out.write(kPng, sizeof kPng - 1);
    out.seekp(17 * 1024 * 1024);
    out.put('\0');
  }
  const std::string before = ann();

  const Snapshot view = look_at_ann();
  const std::string edit = tap(view.element("edit_mode"));
  const Outcome shown = run(std::string(kAnnsCard) + edit + kLook);
  ASSERT_EQ(shown.exit_code, 0) << shown.err;
  ASSERT_FALSE(shown.seen.empty());
  const std::string add = tap(shown.seen[0].text("#text", "Add photo"));

  // Cancelled, then too large: the card file stays as it was.
  const Outcome refused = run(std::string(kAnnsCard) + edit + "answer cancel\n" + add + "answer " + huge.string() +
                              "\n" + add + "wait 300\nidle\n");
  ASSERT_EQ(refused.exit_code, 0) << refused.err;
  EXPECT_NE(refused.err.find("message box: Teldora: This picture is too large"), std::string::npos) << refused.err;
  EXPECT_EQ(ann(), before);

  // Chosen: the card file carries the picture, and the button now offers
  // the photo's menu.
  const Outcome chosen =
      run(std::string(kAnnsCard) + edit + "answer " + picture.string() + "\n" + add + "wait 500\nidle\n" + kLook);
  ASSERT_EQ(chosen.exit_code, 0) << chosen.err;
  const std::string with_photo = ann();
  EXPECT_NE(with_photo.find("PHOTO"), std::string::npos) << with_photo;
  EXPECT_NE(with_photo.find("NOTE:kept as it is"), std::string::npos) << "the rest of the card is kept";
  ASSERT_FALSE(chosen.seen.empty());
  const Listed* photo_button = chosen.seen[0].text("#text", "Photo");
  ASSERT_TRUE(photo_button) << chosen.out;

  // Removed through that menu: the card is as before the photo.
  const Outcome menu = run(std::string(kAnnsCard) + edit + tap(photo_button) + kLook);
  ASSERT_EQ(menu.exit_code, 0) << menu.err;
  ASSERT_FALSE(menu.seen.empty());
  const Listed* remove = menu.seen[0].text("#text", "Remove the photo");
  ASSERT_TRUE(remove) << menu.out;
  const Outcome removed =
      run(std::string(kAnnsCard) + edit + tap(photo_button) + tap(remove) + "wait 500\nidle\n" + kLook);
  ASSERT_EQ(removed.exit_code, 0) << removed.err;
  EXPECT_EQ(ann().find("PHOTO"), std::string::npos) << ann();
  ASSERT_FALSE(removed.seen.empty());
  EXPECT_TRUE(removed.seen[0].text("#text", "Add photo")) << removed.out;
}

}  // namespace
}  // namespace teldora
