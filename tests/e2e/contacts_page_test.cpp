// The contacts page of the shipped skin run whole through scripts, over an
// address book the test generates: the rows in order after start-up, the
// keypad's filter with its highlights, the alphabet ruler, a card that
// another program writes while Teldora runs, and a skin switch. The screen
// is 480 x 800 at 192 dpi. Where to tap comes from the texts listing, so
// the test knows nothing of the skin's metrics.

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/scripted_program.h"

namespace teldora {
namespace {

namespace fsys = std::filesystem;
using e2e::Listed;
using e2e::slurp;

constexpr int kWidth = 480;
constexpr char kScreen[] = "480x800@192";

struct Person {
  std::string first, last, company;
};

// Twelve surnames with three first names each, one company for the Clarks,
// and the five people whose name parts begin with what the keys 5 6 4 type
// (jkl, mno, ghi): "Joh", "Koh" and "Loh". No other name part or company
// begins that way.
std::vector<Person> generated_book() {
  std::vector<Person> book;
  for (const char* last : {"Adams", "Baker", "Clark", "Davis", "Evans", "Fischer", "Garcia",
                           "Hughes", "Moore", "Novak", "Price", "Reed"})
    for (const char* first : {"Anna", "Ben", "Carla"})
      book.push_back({first, last, std::string(last) == "Clark" ? "Northwind" : ""});
  book.push_back({"John", "Adams", ""});
  book.push_back({"Anna", "Kohl", ""});
  book.push_back({"John", "Kohl", ""});
  book.push_back({"Ben", "Lohmann", ""});
  book.push_back({"Johanna", "Reed", ""});
  return book;
}

std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// In the last-name order (the first start's): the surname, then the first
// name in the secondary look.
std::vector<std::string> sorted_rows(std::vector<Person> book) {
  std::sort(book.begin(), book.end(), [](const Person& a, const Person& b) {
    return std::pair(lower(a.last), lower(a.first)) < std::pair(lower(b.last), lower(b.first));
  });
  std::vector<std::string> rows;
  for (const Person& p : book) rows.push_back(p.last + "[s: " + p.first + "]");
  return rows;
}

std::string vcard(const std::string& uid, const Person& p) {
  std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nN:" + p.last + ";" + p.first +
                     ";;;\r\nFN:" + p.first + " " + p.last + "\r\n";
  if (!p.company.empty()) card += "ORG:" + p.company + "\r\n";
  return card + "END:VCARD\r\n";
}

// One texts listing, as lines.
struct Listing {
  std::vector<Listed> lines;

  std::vector<std::string> texts_of(const std::string& id) const {
    std::vector<std::string> out;
    for (const Listed& l : lines)
      if (l.id == id) out.push_back(l.text);
    return out;
  }
  // The ruler's labels: one capital letter each at the right edge.
  std::vector<std::string> ruler() const {
    std::vector<std::string> out;
    for (const Listed& l : lines)
      if (l.id.empty() && l.text.size() == 1 && std::isupper(static_cast<unsigned char>(l.text[0])) &&
          l.x >= kWidth * 8 / 10)
        out.push_back(l.text);
    return out;
  }
  const Listed* find(const std::string& id, const std::string& text) const {
    for (const Listed& l : lines)
      if (l.id == id && l.text == text) return &l;
    return nullptr;
  }
};

// The listings of a run's standard output; each begins with the contacts
// tab's caption, the first text of the main form.
std::vector<Listing> listings(const std::string& out) {
  std::vector<Listing> all;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    Listed l;
    if (!e2e::text_line(line, l)) continue;
    if (l.id == "label" && l.text == "Contacts") all.emplace_back();
    if (all.empty()) all.emplace_back();
    all.back().lines.push_back(l);
  }
  return all;
}

struct Outcome : e2e::Outcome {
  std::vector<Listing> listed;
};

class ContactsPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program = env.path("program");
    e2e::install_program(env, program, {"splash", "default", "night"}, kScreen);
    book = generated_book();
    fsys::create_directories(folder());
    for (size_t i = 0; i < book.size(); ++i)
      std::ofstream(folder() / ("p" + std::to_string(i) + ".vcf"), std::ios::binary)
          << vcard("p" + std::to_string(i), book[i]);
  }

  fsys::path folder() const { return env.path("data/teldora/contacts"); }

  // Starts the script; while_running gets the standard output's path and
  // runs until the program ends by itself.
  Outcome run(const std::string& script, const std::function<void(const fsys::path&)>& while_running = {}) {
    Outcome r{e2e::run_script(env, program, script, while_running), {}};
    r.listed = listings(r.out);
    return r;
  }

  testing::TempEnv env;
  fsys::path program;
  std::vector<Person> book;
};

// The colour of one pixel of a shot.
bool read_png(const std::string& path, int x, int y, int rgb[3]) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return false;
  const size_t i = (size_t(y) * image.width + size_t(x)) * 3;
  for (int c = 0; c < 3; ++c) rgb[c] = pixels[i + size_t(c)];
  return true;
}

// Until the main form shows the loaded book.
constexpr char kStarted[] = "wait 1000\nidle\n";

TEST_F(ContactsPageTest, StartUpShowsTheRowsInOrderWithTheRulerAndKeysChooseOne) {
  const Outcome r = run(std::string(kStarted) + "texts\nshot start.png\nkey Down\nkey Down\nkey Enter\nidle\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(r.listed.size(), 1u) << r.out;
  const Listing& first = r.listed[0];

  const std::vector<std::string> expected = sorted_rows(book);
  const std::vector<std::string> rows = first.texts_of("big");
  ASSERT_GE(rows.size(), 8u) << "a screen full of rows";
  EXPECT_EQ(rows, std::vector<std::string>(expected.begin(), expected.begin() + long(rows.size())));
  // The Clarks' second line is their company; nobody else has one.
  const size_t clarks = size_t(std::count_if(rows.begin(), rows.end(),
                                             [](const std::string& row) { return row.rfind("Clark[", 0) == 0; }));
  EXPECT_EQ(first.texts_of("small"), std::vector<std::string>(clarks, "Northwind"));
  // Every group letter once, in order, along the right edge; the hint
  // shows only while the pen is on the ruler.
  EXPECT_EQ(first.ruler(), (std::vector<std::string>{"A", "B", "C", "D", "E", "F", "G", "H", "K", "L",
                                                     "M", "N", "P", "R"}));
  int rgb[3] = {};
  ASSERT_TRUE(read_png(env.path("start.png").string(), 290, 440, rgb));
  EXPECT_GT(rgb[0] + rgb[1] + rgb[2], 600) << "a row's light ground, not the hint: " << rgb[0] << " "
                                           << rgb[1] << " " << rgb[2];

  // Down takes the highlight to the first row, then the second; Enter
  // chooses it.
  EXPECT_NE(r.log.find("MainForm: open contact "), std::string::npos) << r.log;
  EXPECT_NE(r.log.find(" Ben Adams = "), std::string::npos) << "its card opened: " << r.log;
}

TEST_F(ContactsPageTest, KeypadDigitsFilterTheRowsWithTheirHighlights) {
  // Where the keys are: the keypad opened by the talk key.
  const Outcome layout = run(std::string(kStarted) + "key CALL_MAKE\nidle\ntexts\n");
  ASSERT_EQ(layout.exit_code, 0) << layout.err;
  ASSERT_EQ(layout.listed.size(), 1u) << layout.out;
  const Listing& open = layout.listed[0];
  EXPECT_TRUE(open.ruler().empty()) << "the ruler is hidden while the keypad is open";
  const Listed* five = open.find("", "5");
  const Listed* six = open.find("", "6");
  const Listed* four = open.find("", "4");
  const Listed* contacts_tab = open.find("label", "Contacts");
  ASSERT_TRUE(five && six && four && contacts_tab) << layout.out;

  const Outcome r = run(std::string(kStarted) + "key CALL_MAKE\nidle\n" + e2e::tap(five) + e2e::tap(six) +
                    e2e::tap(four) + "texts\n" + e2e::tap(contacts_tab) + "texts\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(r.listed.size(), 2u) << r.out;
  const Listing& typed = r.listed[0];
  EXPECT_EQ(typed.texts_of("text_button_call"), std::vector<std::string>{"564"});
  // Both name parts are marked where both match.
  EXPECT_EQ(typed.texts_of("big"),
            (std::vector<std::string>{"Adams [h:Joh]n", "[h:Koh]l[s: Anna]", "[h:Koh]l [h:Joh]n",
                                      "[h:Loh]mann[s: Ben]", "Reed [h:Joh]anna"}));
  EXPECT_TRUE(typed.ruler().empty());

  // The contacts tab closes the keypad: the filter goes, the ruler is back.
  const Listing& closed = r.listed[1];
  EXPECT_TRUE(closed.texts_of("text_button_call").empty());
  const std::vector<std::string> rows = closed.texts_of("big");
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front(), "Adams[s: Anna]");
  EXPECT_EQ(closed.ruler().size(), 14u);
}

TEST_F(ContactsPageTest, DigitKeysOpenTheKeypadAndTypeIntoIt) {
  // Without a touch screen: the phone's digit keys alone find a contact.
  const Outcome r = run(std::string(kStarted) + "key 5\nkey 6\nkey 4\nidle\ntexts\nkey SOFT_RIGHT\nidle\ntexts\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(r.listed.size(), 2u) << r.out;
  const Listing& typed = r.listed[0];
  EXPECT_EQ(typed.texts_of("text_button_call"), std::vector<std::string>{"564"});
  EXPECT_EQ(typed.texts_of("big").size(), 5u);
  EXPECT_TRUE(typed.ruler().empty());
  // The soft key closes it again, and with it the filter.
  EXPECT_TRUE(r.listed[1].texts_of("text_button_call").empty());
  EXPECT_EQ(r.listed[1].ruler().size(), 14u);
}

TEST_F(ContactsPageTest, DraggingAlongTheRulerShowsTheLetterAndJumpsToIt) {
  const Outcome layout = run(std::string(kStarted) + "texts\n");
  ASSERT_EQ(layout.exit_code, 0) << layout.err;
  ASSERT_EQ(layout.listed.size(), 1u) << layout.out;
  const Listing& start = layout.listed[0];
  const Listed* a = start.find("", "A");
  const Listed* h = start.find("", "H");
  const Listed* m = start.find("", "M");
  ASSERT_TRUE(a && h && m) << layout.out;
  auto at = [](const char* op, const Listed* l) {
    return std::string(op) + " " + std::to_string(l->cx()) + " " + std::to_string(l->cy()) + "\n";
  };

  const Outcome r = run(std::string(kStarted) + at("down", a) + "wait 50\ntexts\n" + at("move", h) +
                    "wait 50\ntexts\n" + at("move", m) + "wait 50\ntexts\n" + at("up", m) +
                    "idle\ntexts\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(r.listed.size(), 4u) << r.out;
  // The hint follows the pen; the list stays until the pen is lifted.
  for (size_t i = 0; i < 3; ++i) {
    const char* letter = i == 0 ? "A" : i == 1 ? "H" : "M";
    SCOPED_TRACE(letter);
    EXPECT_EQ(r.listed[i].texts_of("#text"), std::vector<std::string>{letter});
    EXPECT_EQ(r.listed[i].texts_of("big").front(), "Adams[s: Anna]");
  }
  const Listing& lifted = r.listed[3];
  EXPECT_TRUE(lifted.texts_of("#text").empty()) << "the hint is gone";
  ASSERT_FALSE(lifted.texts_of("big").empty());
  EXPECT_EQ(lifted.texts_of("big").front(), "Moore[s: Anna]");
}

TEST_F(ContactsPageTest, CardWrittenByAnotherProgramAppearsAsARow) {
  const Outcome r = run(std::string(kStarted) + "texts\nwait 3000\nidle\ntexts\n", [this](const fsys::path& out) {
    // Once the first listing is out (its last line is the ruler's last
    // letter), a sync tool writes a card: into a temporary file, then
    // renamed into the folder.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (slurp(out).find("\tR\n") == std::string::npos && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const fsys::path temporary = env.path("data/quinn.vcf.part");
    std::ofstream(temporary, std::ios::binary) << vcard("quinn", {"Oscar", "Quinn", ""});
    fsys::rename(temporary, folder() / "quinn.vcf");
  });
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(r.listed.size(), 2u) << r.out;
  const std::vector<std::string> before = r.listed[0].texts_of("big");
  EXPECT_EQ(std::find(before.begin(), before.end(), "Quinn[s: Oscar]"), before.end());
  // The list shows the new row, and the ruler its letter.
  const std::vector<std::string> after = r.listed[1].texts_of("big");
  EXPECT_NE(std::find(after.begin(), after.end(), "Quinn[s: Oscar]"), after.end()) << r.out;
  const std::vector<std::string> letters = r.listed[1].ruler();
  EXPECT_NE(std::find(letters.begin(), letters.end(), "Q"), letters.end()) << r.out;
}

TEST_F(ContactsPageTest, SkinSwitchKeepsTheFavouritesTabAndItsRows) {
  // Anna Kohl is a favourite, starred with the command-line tool.
  ASSERT_TRUE(e2e::star_with_cli(env, folder(), "Anna", "Kohl"));

  // Key-only: the menu's last entries are Skin and Cancel, the skin menu's
  // Night and Cancel.
  const Outcome r = run(std::string(kStarted) + "cmdline favorites\nidle\ntexts\n"
                    "key SOFT_LEFT\nidle\nkey Up\nkey Up\nkey Enter\nidle\n"
                    "key Up\nkey Up\nkey Enter\nidle\ntexts\nshot night.png\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(r.listed.size(), 2u) << r.out;
  EXPECT_NE(r.log.find("MainForm: switched to Skin#night\n"), std::string::npos) << r.log;
  for (const Listing& l : r.listed) {
    // The favourite's row, in the contacts rows' looks; no contacts page.
    EXPECT_EQ(l.texts_of("big"), std::vector<std::string>{"Kohl[s: Anna]"});
    EXPECT_TRUE(l.ruler().empty());
  }
  const size_t switched = r.log.find("MainForm: switched to Skin#night\n");
  EXPECT_NE(r.log.find("MainForm: tab button_favorits\n", switched), std::string::npos);
  // Night's page ground below the row.
  int rgb[3] = {};
  ASSERT_TRUE(read_png(env.path("night.png").string(), 240, 700, rgb));
  EXPECT_LT(rgb[0] + rgb[1] + rgb[2], 3 * 48) << rgb[0] << " " << rgb[1] << " " << rgb[2];
  EXPECT_NE(slurp(env.path("config/teldora/registry.reg")).find("night"), std::string::npos);
}

}  // namespace
}  // namespace teldora
