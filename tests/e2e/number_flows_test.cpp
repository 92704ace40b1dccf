// Saving a phone number that a later start hands over ("open:NUMBER"), run
// whole through scripts over an address book the test writes, with the
// shipped skin at 240 x 320: into an existing contact through the selector
// and the field chooser, into a new contact, a known number opening its
// card; every command line first returning to the main form from whatever
// shows (an editor saving what was typed); a real second start doing the
// same; and a new contact left empty being deleted again.
//
// Where to tap is fixed below for this screen size; each step checks the
// screen it expects first, so a tap that misses shows as a wrong screen.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "tests/e2e/scripted_program.h"

namespace teldora {
namespace {

namespace fsys = std::filesystem;
using namespace e2e;

// Ann has a mobile number and an e-mail address, Ben a work number.
const char kAnn[] =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ann\r\nN:Lee;Ann;;;\r\nFN:Ann Lee\r\nORG:Northwind\r\n"
    "TEL;TYPE=CELL:+49 170 5551234\r\nEMAIL:ann@example.org\r\nNOTE:kept as it is\r\nEND:VCARD\r\n";
const char kBen[] =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:ben\r\nN:Adams;Ben;;;\r\nFN:Ben Adams\r\n"
    "TEL;TYPE=WORK:+1 212 5550100\r\nEND:VCARD\r\n";

constexpr char kUnknown[] = "+49 30 1234567";

constexpr char kStarted[] = "wait 1000\nidle\n";
constexpr char kLook[] = "texts\ndump\n";
// The menu button, and in the main menu its "NewContact".
constexpr char kMainMenu[] = "tap 210 20\nidle\n";
constexpr char kNewContact[] = "tap 112 98\nidle\nwait 300\nidle\n";
// The entries of "NewOrUpdateContact".
constexpr char kAddToNew[] = "tap 112 143\nidle\n";
constexpr char kAddToExisting[] = "tap 112 171\nidle\n";
// The field chooser's rows, first and second.
constexpr char kFirstKind[] = "tap 100 75\nidle\nwait 300\nidle\n";
constexpr char kSecondKind[] = "tap 100 120\nidle\nwait 300\nidle\n";
// The selector's first row once the keypad shows (the list above it).
constexpr char kFirstFound[] = "tap 100 55\nidle\n";
// The card's edit-mode switch, and the pencil of its head in edit mode.
constexpr char kEditMode[] = "tap 218 20\nidle\n";
constexpr char kEditNames[] = "tap 216 65\nidle\n";
// Back, as the keyboard's Escape arrives (while no text field shows), and
// an editor's back button, which saves.
constexpr char kBack[] = "key Backspace\nidle\n";
constexpr char kEditorBack[] = "tap 20 20\nidle\n";

std::string cmdline(const std::string& text) { return "cmdline " + text + "\nidle\nwait 300\nidle\n"; }

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// What a look shows of the main form's contacts page: the tabs and both
// contacts, with nothing over it.
bool main_form_alone(const Snapshot& s) {
  return s.text("label", "Contacts") && s.shows("Adams[s: Ben]") && !s.shows("Add to a new contact") &&
         s.texts_of("firstname").empty() && !s.shows("Choose a contact") && !s.shows("Add a field");
}
bool offers_number(const Snapshot& s) {
  return s.text("caption", kUnknown) && s.shows("Add to a new contact") && s.shows("Add to a contact");
}

class NumberFlowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program = env.path("program");
    install_program(env, program, {"splash", "default", "night"}, "240x320@96");
    fsys::create_directories(folder());
    std::ofstream(folder() / "ann.vcf", std::ios::binary) << kAnn;
    std::ofstream(folder() / "ben.vcf", std::ios::binary) << kBen;
  }

  fsys::path folder() const { return env.path("data/teldora/contacts"); }
  std::string card(const std::string& name) const { return slurp(folder() / name); }
  // The card files other than Ann's and Ben's.
  std::vector<fsys::path> new_cards() const {
    std::vector<fsys::path> out;
    for (const auto& f : fsys::directory_iterator(folder())) {
      const std::string name = f.path().filename().string();
      if (f.path().extension() == ".vcf" && name != "ann.vcf" && name != "ben.vcf") out.push_back(f.path());
    }
    return out;
  }

  Outcome run(const std::string& script, const std::function<void(const fsys::path&)>& during_run = {}) {
    return run_script(env, program, script, during_run);
  }

  testing::TempEnv env;
  fsys::path program;
};

TEST_F(NumberFlowsTest, AnUnknownNumberGoesIntoAnExistingContactAsTheChosenKind) {
  // A search on the main form first: the selector must start without it.
  const Outcome r = run(std::string(kStarted) + "key 2\nidle\n" + cmdline(std::string("open:") + kUnknown) +
                        kLook + kAddToExisting + kLook + "key 5\nidle\n" + kLook + kFirstFound + kLook +
                        kSecondKind + kLook);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(r.seen.size(), 5u) << r.out;

  EXPECT_TRUE(offers_number(r.look(0))) << r.out;

  const Snapshot& selector = r.look(1);
  EXPECT_TRUE(selector.shows("Choose a contact"));
  EXPECT_TRUE(selector.shows("Adams[s: Ben]")) << "the main form's search is gone";
  EXPECT_TRUE(selector.shows("Lee[s: Ann]"));

  const Snapshot& narrowed = r.look(2);
  EXPECT_TRUE(narrowed.shows("[h:L]ee[s: Ann]"));
  EXPECT_FALSE(narrowed.shows("Adams[s: Ben]"));

  // Ann has a mobile number: the chooser offers the other phone kinds only.
  const std::vector<std::string> kinds = r.look(3).texts_of("big");
  ASSERT_GE(kinds.size(), 2u) << r.out;
  EXPECT_EQ(kinds[0], "Work");
  EXPECT_EQ(kinds[1], "Home");
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "Mobile"), 0);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "E-mail"), 0);

  const Snapshot& shown = r.look(4);
  EXPECT_EQ(shown.texts_of("firstname"), std::vector<std::string>{"Ann"});
  EXPECT_EQ(shown.texts_of("big"),
            (std::vector<std::string>{"+49 170 5551234", kUnknown, "ann@example.org"}));
  EXPECT_EQ(shown.texts_of("small"), (std::vector<std::string>{"Mobile", "Home", "E-mail"}));

  // Every line of the card as it was, in its order, and one TEL more (the
  // store stamps the change with a REV).
  const std::vector<std::string> before = lines_of(kAnn), after = lines_of(card("ann.vcf"));
  std::vector<std::string> kept, added;
  size_t at = 0;
  for (const std::string& line : after) {
    if (at < before.size() && line == before[at]) {
      kept.push_back(line);
      ++at;
    } else {
      added.push_back(line);
    }
  }
  EXPECT_EQ(kept, before) << card("ann.vcf");
  ASSERT_EQ(added.size(), 2u) << card("ann.vcf");
  EXPECT_EQ(added[0], "TEL;TYPE=HOME,VOICE:+49 30 1234567\r");
  EXPECT_EQ(added[1].rfind("REV:", 0), 0u);
  EXPECT_TRUE(new_cards().empty());
}

TEST_F(NumberFlowsTest, BackFromTheSelectorTheKeypadAgreesWithTheList) {
  // The selector empties the shared filter; the main form's keypad must not
  // be left showing the digit typed before (which Call would dial) over
  // the whole list.
  const Outcome r = run(std::string(kStarted) + "key 2\nidle\n" + kLook + cmdline(std::string("open:") + kUnknown) +
                        kAddToExisting + kBack + kLook);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(r.seen.size(), 2u) << r.out;
  EXPECT_EQ(r.look(0).texts_of("text_button_call"), std::vector<std::string>{"2"}) << r.out;
  const Snapshot& back = r.look(1);
  EXPECT_TRUE(main_form_alone(back)) << r.out;
  EXPECT_TRUE(back.shows("Lee[s: Ann]")) << r.out;
  EXPECT_TRUE(back.texts_of("text_button_call").empty()) << r.out;
}

TEST_F(NumberFlowsTest, AnUnknownNumberGoesIntoANewContactOpenedForEditing) {
  const Outcome r = run(std::string(kStarted) + cmdline(std::string("open:") + kUnknown) + kAddToNew + kLook +
                        kFirstKind + kLook + kBack + kBack + kLook);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(r.seen.size(), 3u) << r.out;

  // Without a contact every phone kind is offered, and only those.
  const std::vector<std::string> kinds = r.look(0).texts_of("big");
  ASSERT_FALSE(kinds.empty()) << r.out;
  EXPECT_EQ(kinds[0], "Mobile");
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "E-mail"), 0);

  const Snapshot& made = r.look(1);
  EXPECT_EQ(made.texts_of("big"), std::vector<std::string>{kUnknown});
  EXPECT_EQ(made.texts_of("small"), std::vector<std::string>{"Mobile"});
  EXPECT_TRUE(made.shows("Add a field")) << "the card opens in edit mode";

  const std::vector<fsys::path> cards = new_cards();
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_NE(slurp(cards[0]).find("TEL;TYPE=CELL:+49 30 1234567\r\n"), std::string::npos) << slurp(cards[0]);
  // Left at once, it is kept: it holds the number.
  EXPECT_TRUE(main_form_alone(r.look(2))) << r.out;
  EXPECT_EQ(new_cards().size(), 1u);
  EXPECT_EQ(card("ann.vcf"), kAnn);
}

// Whatever shows when a command line arrives closes first; then the
// number's branch runs over the main form alone, and backing out of what it
// opened lands there.
struct StartingState {
  const char* name;
  std::string script;
  // Checked on Ann's file afterwards (empty: unchanged).
  std::string ann_contains;
};

struct NumberCase {
  const char* name;
  std::string command_line;
  // How to back out of what the branch opened.
  std::string back_out;
};

const StartingState kStates[] = {
    {"MainMenu", kMainMenu, ""},
    {"Card", cmdline("open:01705551234"), ""},
    {"NameEditorWithTypedText",
     cmdline("open:01705551234") + kEditMode + kEditNames + "type Marie\nidle\n", "N:Lee;AnnMarie;;;"},
    {"Selector", cmdline(std::string("open:") + kUnknown) + kAddToExisting, ""},
    {"NewOrUpdateContact", cmdline(std::string("open:") + kUnknown), ""},
    {"FieldChooser", cmdline(std::string("open:") + kUnknown) + kAddToNew, ""},
    // Left by the command line, the blank card goes as it would by back.
    {"BlankNewCard", std::string(kMainMenu) + kNewContact, ""},
};

const NumberCase kNumbers[] = {
    {"Known", "open:+1 212 5550100", kBack},
    {"Unknown", std::string("open:") + kUnknown, kBack},
    // Nothing after "open:": a new contact (left empty, so deleted again).
    {"Empty", "dial open:", std::string(kBack) + kBack},
};

class CommandLineReturnsTest : public NumberFlowsTest,
                               public ::testing::WithParamInterface<std::tuple<size_t, size_t>> {};

TEST_P(CommandLineReturnsTest, FromAnyScreenToTheMainFormFirst) {
  const StartingState& state = kStates[std::get<0>(GetParam())];
  const NumberCase& number = kNumbers[std::get<1>(GetParam())];
  const Outcome r =
      run(std::string(kStarted) + state.script + cmdline(number.command_line) + kLook + number.back_out + kLook);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(r.seen.size(), 2u) << r.out;
  const Snapshot& branch = r.look(0);
  const std::string name = number.name;
  if (name == "Known") {
    EXPECT_EQ(branch.texts_of("firstname"), std::vector<std::string>{"Ben"}) << r.out;
    EXPECT_FALSE(branch.shows("Add a field")) << "in view mode";
  } else if (name == "Unknown") {
    EXPECT_TRUE(offers_number(branch)) << r.out;
    EXPECT_EQ(std::count_if(branch.texts.begin(), branch.texts.end(),
                            [](const Listed& l) { return l.text == "Add to a new contact"; }),
              1);
    // Under the menu: the main form, not a card or the selector.
    EXPECT_TRUE(branch.text("label", "Contacts")) << r.out;
    EXPECT_TRUE(branch.texts_of("firstname").empty()) << r.out;
    EXPECT_FALSE(branch.shows("Choose a contact"));
  } else {
    EXPECT_TRUE(branch.shows("Add a field")) << "a new card in edit mode\n" << r.out;
    EXPECT_TRUE(branch.texts_of("big").empty()) << r.out;
  }
  EXPECT_TRUE(main_form_alone(r.look(1))) << r.out;
  if (state.ann_contains.empty()) EXPECT_EQ(card("ann.vcf"), kAnn);
  else EXPECT_NE(card("ann.vcf").find(state.ann_contains), std::string::npos) << card("ann.vcf");
  EXPECT_TRUE(new_cards().empty()) << "no card made, or the empty one deleted";
}

INSTANTIATE_TEST_SUITE_P(States, CommandLineReturnsTest,
                         ::testing::Combine(::testing::Range<size_t>(0, std::size(kStates)),
                                            ::testing::Range<size_t>(0, std::size(kNumbers))),
                         [](const ::testing::TestParamInfo<std::tuple<size_t, size_t>>& info) {
                           return std::string(kStates[std::get<0>(info.param)].name) + "_" +
                                  kNumbers[std::get<1>(info.param)].name;
                         });

TEST_F(NumberFlowsTest, ASecondStartTakesTheSamePath) {
  // The name editor shows with typed text when a second start hands over a
  // number; the first program saves the text and shows Ben's card alone.
  const std::string script = std::string(kStarted) + cmdline("open:01705551234") + kEditMode + kEditNames +
                             "type Marie\nidle\n" + kLook + "wait 3000\nidle\n" + kLook + kBack + kLook;
  int second_exit = -1;
  std::string second_err;
  const Outcome r = run(script, [&](const fsys::path& out) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (slurp(out).find("\n\t{") == std::string::npos && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // An ordinary start, without a script of its own.
    const fsys::path err = env.path("second_err.txt");
    second_exit = testing::run_program_io((program / "teldora").string(), {"open:+1", "212", "5550100"},
                                          env.path("second_out.txt").string(), err.string(),
                                          [] { unsetenv("TELDORA_SCRIPT"); });
    second_err = slurp(err);
  });
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(second_exit, 0) << second_err;
  ASSERT_EQ(r.seen.size(), 3u) << r.out;
  EXPECT_TRUE(r.look(0).shows("AnnMarie")) << r.out;
  EXPECT_EQ(r.look(1).texts_of("firstname"), std::vector<std::string>{"Ben"}) << r.out;
  EXPECT_TRUE(main_form_alone(r.look(2))) << r.out;
  EXPECT_NE(card("ann.vcf").find("N:Lee;AnnMarie;;;"), std::string::npos) << card("ann.vcf");
}

TEST_F(NumberFlowsTest, ANewContactLeftEmptyIsDeletedOneWithANameKept) {
  // Made and left at once: gone again, and nothing else with it.
  Outcome r = run(std::string(kStarted) + kMainMenu + kNewContact + kLook + kBack + kBack + kLook);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(r.seen.size(), 2u) << r.out;
  EXPECT_TRUE(r.look(0).shows("Add a field")) << r.out;
  EXPECT_TRUE(main_form_alone(r.look(1))) << r.out;
  EXPECT_TRUE(new_cards().empty());
  EXPECT_EQ(card("ann.vcf"), kAnn);
  EXPECT_EQ(card("ben.vcf"), kBen);
  EXPECT_NE(r.log.find("was left empty: deleted"), std::string::npos) << r.log;

  // Given a name (saved by the editor's back), it stays, also when left
  // right after.
  r = run(std::string(kStarted) + kMainMenu + kNewContact + kEditNames + "type Carla\nidle\n" + kEditorBack + kBack +
          kBack + "wait 300\nidle\n" + kLook);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(r.seen.size(), 1u) << r.out;
  EXPECT_TRUE(r.look(0).shows("Carla")) << r.out;
  const std::vector<fsys::path> cards = new_cards();
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_NE(slurp(cards[0]).find("FN:Carla"), std::string::npos) << slurp(cards[0]);
  fsys::remove(cards[0]);

  // A blank card that was there before is not this program's to delete:
  // opened (the nameless first row) and left, it stays.
  const char blank[] = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:blank\r\nN:;;;;\r\nFN:\r\nEND:VCARD\r\n";
  std::ofstream(folder() / "blank.vcf", std::ios::binary) << blank;
  r = run(std::string(kStarted) + "tap 100 55\nidle\n" + kLook + kBack + "wait 300\nidle\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(r.seen.size(), 1u) << r.out;
  EXPECT_TRUE(r.look(0).shows("Add photo") || r.look(0).element("edit_mode")) << "the blank card showed\n" << r.out;
  EXPECT_EQ(card("blank.vcf"), blank);
}

}  // namespace
}  // namespace teldora
