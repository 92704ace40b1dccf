// teldora-demo-data run whole: it writes a demo only into an empty folder
// and a new database, renews only what it made itself, and never touches
// anything else.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/temp_env.h"

namespace teldora {
namespace {

namespace fsys = std::filesystem;

// Binary mode keeps CRLF line ends as they are, so the results can be compared byte for byte. A
// file that can't be opened reads as an empty string.
std::string read_all(const fsys::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct DemoRun {
  int exit_code = -1;
  std::string err;
};

// Stderr goes to a file in the test's own environment and is read back once the program has ended,
// so a failed check can print it.
DemoRun run_demo(const testing::TempEnv& env, const std::vector<std::string>& args) {
  const std::string err_path = env.path("demo-stderr.txt").string();
  DemoRun r;
  r.exit_code = testing::run_program((fsys::path(TELDORA_BIN_DIR) / "teldora-demo-data").string(), args, err_path);
  r.err = read_all(err_path);
  return r;
}

// Looks at the folder itself, not below it, and adds one for each name ending in exactly ".vcf".
// The folder must exist, since directory_iterator throws otherwise.
size_t count_cards(const fsys::path& folder) {
  size_t n = 0;
  for (const auto& entry : fsys::directory_iterator(folder)) n += entry.path().extension() == ".vcf";
  return n;
}

const char kUserCard[] = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:mine\r\nFN:Mine\r\nN:Mine;;;;\r\nEND:VCARD\r\n";

TEST(DemoData, WritesCardsAndCallsOnlyWhereTold) {
  testing::TempEnv env;
  // The layout of a real profile: GNOME Calls' history two folders above the
  // contacts folder must never be created, let alone replaced.
  const fsys::path contacts = env.path("data/teldora/contacts");
  // contacts is data/teldora/contacts, so two folders up is data, and the history would be
  // data/calls/records.db.
  const fsys::path real_history = env.path("data/calls/records.db");
  DemoRun r = run_demo(env, {contacts.string(), "--contacts", "12"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(count_cards(contacts), 12u);
  EXPECT_FALSE(fsys::exists(real_history));

  const fsys::path db = env.path("demo/records.db");
  r = run_demo(env, {env.path("other").string(), "--contacts", "3", "--database", db.string(), "--calls", "5"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(fsys::exists(db));

  // Calls without a database to put them in are refused before anything is written: even the
  // contacts folder must not appear.
  r = run_demo(env, {env.path("third").string(), "--calls", "5"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("--database"), std::string::npos) << r.err;
  EXPECT_FALSE(fsys::exists(env.path("third")));
}

TEST(DemoData, RefusesRealDataAndLeavesItAsItWas) {
  struct Case {
    const char* name;
    bool user_card;   // the folder holds a card of the user's
    bool demo_first;  // a demo was written there before
    bool real_db;     // the database is someone's own file
    bool replace;
    // Part of the expected stderr text, which tells the reasons for refusal apart, as the exit
    // code is 1 in every row.
    const char* says;
  };
  const Case cases[] = {
      {"a folder with the user's card", true, false, false, false, "holds 1 cards"},
      {"the same, even with --replace", true, false, false, true, "is not a demo card"},
      {"a demo with the user's card added", true, true, false, true, "is not a demo card"},
      {"a demo without --replace", false, true, false, false, "--replace"},
      {"an existing real call history", false, false, true, false, "exists"},
      {"a real call history with --replace", false, false, true, true, "not a demo database"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new environment for each row, so no cards or database carry over from the row before.
    testing::TempEnv env;
    const fsys::path folder = env.path("book");
    const fsys::path db = env.path("calls/records.db");
    fsys::create_directories(folder);
    if (c.demo_first) {
      // Written without --database, so the database still doesn't exist when the run under test
      // starts.
      ASSERT_EQ(run_demo(env, {folder.string(), "--contacts", "4"}).exit_code, 0);
    }
    if (c.user_card) std::ofstream(folder / "mine.vcf", std::ios::binary) << kUserCard;
    if (c.real_db) {
      fsys::create_directories(db.parent_path());
      // The temporary stream closes at the end of the statement, so the whole text is on disk
      // before the program starts.
      std::ofstream(db, std::ios::binary) << "SQLite format 3 — the user's own history";
    }
    const size_t cards_before = count_cards(folder);
    const std::string db_before = c.real_db ? read_all(db) : std::string();

    std::vector<std::string> args{folder.string(), "--contacts", "5", "--database", db.string()};
    if (c.replace) args.push_back("--replace");
    DemoRun r = run_demo(env, args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    // With "a demo without --replace", 4 cards must stay 4 although 5 were asked for. In the
    // real_db rows the folder must stay empty, so a refused database also stops the cards.
    EXPECT_EQ(count_cards(folder), cards_before);
    if (c.user_card) {
      EXPECT_EQ(read_all(folder / "mine.vcf"), kUserCard);
    }
    if (c.real_db) {
      EXPECT_EQ(read_all(db), db_before);
    } else {
      EXPECT_FALSE(fsys::exists(db));
    }
  }
}

TEST(DemoData, ReplaceRenewsItsOwnDemo) {
  testing::TempEnv env;
  const fsys::path folder = env.path("book");
  const fsys::path db = env.path("calls/records.db");
  ASSERT_EQ(run_demo(env, {folder.string(), "--contacts", "8", "--database", db.string()}).exit_code, 0);
  // Without --replace even the program's own demo is refused.
  EXPECT_EQ(run_demo(env, {folder.string(), "--contacts", "8", "--database", db.string()}).exit_code, 1);
  DemoRun r = run_demo(env, {folder.string(), "--contacts", "3", "--database", db.string(), "--replace"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Exactly 3, so the 8 earlier cards were removed and not merely added to or partly overwritten.
  EXPECT_EQ(count_cards(folder), 3u);
  EXPECT_TRUE(fsys::exists(db));
}

}  // namespace
}  // namespace teldora
