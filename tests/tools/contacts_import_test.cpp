// teldora-contacts moving cards in and out (import, export) and looking
// them up for scripts and mail clients (find, email).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/process.h"
#include "tests/support/temp_env.h"

namespace teldora {
namespace {

namespace fsys = std::filesystem;

using testing::slurp;

// The text after the last newline counts as a line only when it is not empty, so "a\nb\n" gives
// two lines and an empty output gives none. The counts of contacts and report rows below rest on
// this.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The first field of each line.
std::vector<std::string> first_fields(const std::string& text) {
  std::vector<std::string> out;
  // A line without a tab is returned whole, since find gives npos and substr then takes
  // everything.
  for (const std::string& line : lines_of(text)) out.push_back(line.substr(0, line.find('\t')));
  return out;
}

// CRLF line ends, a UID and an X- property with a parameter: details that would show a card being
// rewritten instead of copied, because the tests compare whole files with this string.
const std::string kAnna =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:anna-1\r\nN:Lindqvist;Anna;;;\r\nFN:Anna Lindqvist\r\n"
    "TEL;TYPE=CELL:+46 70-123 45 67\r\nEMAIL:anna@example.org\r\nX-CUSTOM;X-P=1:kept\r\nEND:VCARD\r\n";
// The card without a UID. It also brings accents, an ß and two addresses for the find and email
// tests.
const std::string kJose =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:García;José;;;\r\nFN:José García\r\nORG:Café Sol\r\n"
    "ADR;TYPE=HOME:;;Hauptstraße 5;Köln;;50667;Germany\r\nEMAIL;TYPE=WORK:jose@cafe.example\r\n"
    "EMAIL;TYPE=HOME:pepe@home.example\r\nEND:VCARD\r\n";
// Bare LF line ends, version 2.1 and no FN line, so the name "Jürgen Müller" that the tests expect
// can only come from the N line.
const std::string kOld =
    "BEGIN:VCARD\nVERSION:2.1\nUID:old-3\nN:Müller;Jürgen\nTEL;HOME:030 / 555 0199\nEND:VCARD\n";

// Each step is a process of its own, so what one step leaves for the next is in files: the cards
// in the folder and the trash under the environment's data directory.
class MovingCards : public ::testing::Test {
 public:
  struct Run {
    int exit_code = -1;
    std::string out;
    std::string err;
  };
  // An empty book stands for the fixture's own folder. The --folder option goes in front of the
  // subcommand, so callers pass only the subcommand and its arguments. Every run uses the same two
  // output files, which is why their contents are copied into the Run before the next call.
  Run tool(std::vector<std::string> args, const fsys::path& book = {}) {
    args.insert(args.begin(), {"--folder", (book.empty() ? folder : book).string()});
    Run r;
    const fsys::path out = env.path("stdout.txt"), err = env.path("stderr.txt");
    r.exit_code = testing::run_program_io(std::string(TELDORA_BIN_DIR) + "/teldora-contacts", args, out.string(),
                                          err.string());
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
  }
  fsys::path write(const std::string& name, const std::string& bytes) {
    const fsys::path path = env.path(name);
    // The stream is a temporary, closed at the end of this statement, so the bytes are on file
    // before a tool run opens the path. Binary mode keeps the CRLF and LF ends as given.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // A set puts the names in order, so two folders can be compared although directory iteration has
  // no fixed order.
  std::set<std::string> card_files(const fsys::path& book) const {
    std::set<std::string> names;
    for (const auto& e : fsys::directory_iterator(book)) names.insert(e.path().filename().string());
    return names;
  }
  // Looks for the last name as a whole field of the list, with a tab on both sides, and returns
  // the first field of the first such line. The result is empty when no contact matches.
  std::string id_of(const std::string& last_name) {
    for (const std::string& line : lines_of(tool({"list"}).out)) {
      if (line.find("\t" + last_name + "\t") != std::string::npos) return line.substr(0, line.find('\t'));
    }
    return {};
  }

  void SetUp() override { fsys::create_directories(folder); }

  // Must stay declared before folder, whose initializer calls env.path().
  testing::TempEnv env;
  fsys::path folder = env.path("book");
};

TEST_F(MovingCards, ImportSplitsAnExportKeepingEveryCardsBytes) {
  // The line in front of the first BEGIN belongs to no card and must end up in none of the files.
  const fsys::path file = write("export.vcf", "PRODID-ish junk\r\n" + kAnna + kJose + kOld);
  Run imported = tool({"import", file.string()});
  ASSERT_EQ(imported.exit_code, 0) << imported.err;
  const std::vector<std::string> report = lines_of(imported.out);
  ASSERT_EQ(report.size(), 3u) << imported.out;
  EXPECT_EQ(report[0], "added\tanna-1.vcf\tAnna Lindqvist");
  // The new UID is not known beforehand, so only the start of the row is compared. That prefix is
  // 15 characters long with its tab, which is the offset where the file name is cut out below.
  EXPECT_EQ(report[1].rfind("added, new UID\t", 0), 0u) << report[1];
  EXPECT_EQ(report[2], "added\told-3.vcf\tJürgen Müller");

  EXPECT_EQ(slurp(folder / "anna-1.vcf"), kAnna);
  EXPECT_EQ(slurp(folder / "old-3.vcf"), kOld);
  // The card without a UID got one, before its END line, and nothing else.
  const std::string jose_file = report[1].substr(15, report[1].find('\t', 15) - 15);
  const std::string jose = slurp(folder / jose_file);
  // Taking the 4 characters of ".vcf" off the file name leaves the UID, as the file is named after
  // it.
  const std::string uid = jose_file.substr(0, jose_file.size() - 4);
  std::string expected = kJose;
  expected.insert(expected.find("END:VCARD"), "UID:" + uid + "\r\n");
  EXPECT_EQ(jose, expected);
  EXPECT_EQ(lines_of(tool({"list"}).out).size(), 3u);

  // Once more: every UID is there already.
  Run again = tool({"import", file.string()});
  // Skipped cards are reported but do not make the import fail.
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(first_fields(again.out), (std::vector<std::string>{"skipped", "added, new UID", "skipped"}))
      << "a card without UID is a new card each time";
  EXPECT_NE(again.err.find("its UID anna-1 is already in the address book (anna-1.vcf); skipped"), std::string::npos)
      << again.err;

  // --replace: the card is replaced in its file and keeps its ID.
  const std::string anna_id = id_of("Lindqvist");
  std::string changed = kAnna;
  // Only the value of the X- property changes. The UID stays anna-1, and that is what finds the
  // card to replace, not the name of the imported file.
  changed.replace(changed.find("kept"), 4, "new");
  Run replaced = tool({"import", "--replace", write("anna.vcf", changed).string()});
  EXPECT_EQ(replaced.exit_code, 0) << replaced.err;
  EXPECT_EQ(replaced.out, "replaced\tanna-1.vcf\tAnna Lindqvist\n");
  EXPECT_EQ(slurp(folder / "anna-1.vcf"), changed);
  EXPECT_EQ(id_of("Lindqvist"), anna_id);
}

TEST_F(MovingCards, ImportErrors) {
  Run missing = tool({"import", env.path("nothing.vcf").string()});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.err.find("cannot read"), std::string::npos) << missing.err;
  Run empty = tool({"import", write("notes.txt", "no cards here\n").string()});
  EXPECT_EQ(empty.exit_code, 1);
  EXPECT_NE(empty.err.find("holds no vCard"), std::string::npos) << empty.err;
  EXPECT_EQ(tool({"import"}).exit_code, 1);
  // None of the failed imports may leave a file behind.
  EXPECT_TRUE(card_files(folder).empty());
}

// An export dropped straight into the folder: its first card is a contact,
// the others are not lost (a write keeps them, a delete is refused), and
// import splits it in place.
TEST_F(MovingCards, AnExportInTheFolderIsKeptWholeUntilSplit) {
  const std::string all = kAnna + kJose + kOld;
  // Written past the tool, as a user copying a file would do it.
  std::ofstream(folder / "phone-export.vcf", std::ios::binary) << all;
  Run list = tool({"list"});
  EXPECT_EQ(lines_of(list.out).size(), 1u);
  EXPECT_NE(list.err.find("phone-export.vcf holds 3 cards; only the first is a contact"), std::string::npos)
      << list.err;

  const std::string id = id_of("Lindqvist");
  ASSERT_FALSE(id.empty());
  Run deleted = tool({"delete", id});
  EXPECT_EQ(deleted.exit_code, 1);
  EXPECT_NE(deleted.err.find("holds 3 cards"), std::string::npos) << deleted.err;
  EXPECT_EQ(slurp(folder / "phone-export.vcf"), all);

  // Nor is the file replaced by an import of its first card.
  Run replace = tool({"import", "--replace", write("anna.vcf", kAnna).string()});
  EXPECT_EQ(replace.exit_code, 1);
  EXPECT_NE(replace.err.find("is the first card of 3 in phone-export.vcf; not replaced"), std::string::npos)
      << replace.err;
  EXPECT_EQ(slurp(folder / "phone-export.vcf"), all);

  EXPECT_EQ(tool({"set", id, "JobTitle", "Pilot"}).exit_code, 0);
  const std::string edited = slurp(folder / "phone-export.vcf");
  EXPECT_NE(edited.find("TITLE:Pilot"), std::string::npos);
  // Searching for both cards joined also proves that nothing was put between them.
  EXPECT_NE(edited.find(kJose + kOld), std::string::npos) << "the other cards stay as they were";

  Run split = tool({"import", (folder / "phone-export.vcf").string()});
  EXPECT_EQ(split.exit_code, 0) << split.err;
  // Anna's UID is in the folder already, but only in the file being split, so she counts as added
  // and not as skipped.
  EXPECT_EQ(first_fields(split.out), (std::vector<std::string>{"added", "added, new UID", "added"}));
  EXPECT_FALSE(fsys::exists(folder / "phone-export.vcf"));
  EXPECT_TRUE(fsys::exists(env.path("data/Trash/files/phone-export.vcf")));
  EXPECT_EQ(card_files(folder).size(), 3u);
  EXPECT_EQ(lines_of(tool({"list"}).out).size(), 3u);
}

// Split in place, no card takes the name of the file it came from (which
// then goes to the trash); a card left out keeps the file where it is.
TEST_F(MovingCards, SplittingInPlaceNeverWritesOverTheFile) {
  // The file bears the very name that Anna's card would get from its UID, which is the clash this
  // test is about.
  std::ofstream(folder / "anna-1.vcf", std::ios::binary) << kAnna + kOld;
  Run split = tool({"import", (folder / "anna-1.vcf").string()});
  EXPECT_EQ(split.exit_code, 0) << split.err;
  EXPECT_EQ(first_fields(split.out), (std::vector<std::string>{"added", "added"}));
  EXPECT_EQ(slurp(env.path("data/Trash/files/anna-1.vcf")), kAnna + kOld);
  EXPECT_EQ(card_files(folder).size(), 2u);
  EXPECT_FALSE(fsys::exists(folder / "anna-1.vcf"));
  std::string stream = tool({"export"}).out;
  // Both cards come out byte for byte, so Anna's was written under another name rather than lost.
  EXPECT_EQ(stream, kAnna + kOld);

  // old-3 is there now: a second export holding it is not trashed.
  std::ofstream(folder / "more.vcf", std::ios::binary) << kOld + kJose;
  Run partly = tool({"import", (folder / "more.vcf").string()});
  // One skipped card is enough to keep the file, even though the other card was added from it.
  EXPECT_EQ(first_fields(partly.out), (std::vector<std::string>{"skipped", "added, new UID"}));
  EXPECT_NE(partly.err.find("kept more.vcf"), std::string::npos) << partly.err;
  EXPECT_TRUE(fsys::exists(folder / "more.vcf"));
}

TEST_F(MovingCards, ExportIsOneStreamThatImportsBack) {
  ASSERT_EQ(tool({"import", write("in.vcf", kAnna + kOld).string()}).exit_code, 0);
  Run all = tool({"export"});
  ASSERT_EQ(all.exit_code, 0) << all.err;
  // In the list's order (by last name): Lindqvist, Müller.
  EXPECT_EQ(all.out, kAnna + kOld);

  Run one = tool({"export", id_of("Müller")});
  EXPECT_EQ(one.out, kOld);
  // The known ID comes first on purpose: its card must not be written before the second ID turns
  // out to be unknown.
  Run unknown = tool({"export", id_of("Müller"), "999"});
  EXPECT_EQ(unknown.exit_code, 1);
  EXPECT_EQ(unknown.out, "") << "nothing half written";

  const fsys::path other = env.path("other");
  fsys::create_directories(other);
  // The exported stream goes into an empty second folder. Both cards have UIDs, so they must get
  // the same file names there, with the same bytes.
  ASSERT_EQ(tool({"import", write("all.vcf", all.out).string()}, other).exit_code, 0);
  EXPECT_EQ(card_files(other), card_files(folder));
  for (const std::string& name : card_files(folder)) EXPECT_EQ(slurp(other / name), slurp(folder / name)) << name;
}

TEST_F(MovingCards, FindIgnoresCaseAndAccents) {
  ASSERT_EQ(tool({"import", write("in.vcf", kAnna + kJose + kOld).string()}).exit_code, 0);
  const std::string anna = id_of("Lindqvist"), jose = id_of("García"), old = id_of("Müller");
  struct Case {
    const char* query;
    std::vector<std::string> ids;
    const char* shown;  // the kind and value shown for the first
  };
  // The queries cover folded case and accents, ß matched by "ss", a phone number typed with a
  // leading 0 instead of +46, and numbers with other separators. "example" hits two contacts in
  // the list's order, García before Lindqvist. "anna garcia" finds nobody, because its words match
  // two different contacts and no single one holds both.
  const Case cases[] = {
      {"jose", {jose}, "name\tJosé García"},
      {"MULLER", {old}, "name\tJürgen Müller"},
      {"cafe", {jose}, "name\tCafé Sol"},
      {"hauptstrasse koln", {jose}, "Address\tHauptstraße 5, Köln, 50667, Germany"},
      {"0701234567", {anna}, "Mobile\t+46 70-123 45 67"},
      {"555-0199", {old}, "HomeTel\t030 / 555 0199"},
      {"example", {jose, anna}, "Email1\tjose@cafe.example"},
      {"anna garcia", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    Run found = tool({"find", c.query});
    // No match is exit code 1, so a script can tell it from a hit without reading the output.
    EXPECT_EQ(found.exit_code, c.ids.empty() ? 1 : 0) << found.err;
    EXPECT_EQ(first_fields(found.out), c.ids);
    if (!c.ids.empty()) {
      const std::string line = lines_of(found.out)[0];
      // Compares only the end of the line, since the fields in front hold the ID, which differs
      // from case to case.
      EXPECT_EQ(line.substr(line.size() - std::string(c.shown).size()), c.shown) << line;
    }
  }
  EXPECT_EQ(tool({"find", "  "}).exit_code, 1);
}

// The query command mutt, neomutt and aerc call: a line for people, then
// address <TAB> name <TAB> other.
TEST_F(MovingCards, EmailQueryForMailClients) {
  ASSERT_EQ(tool({"import", write("in.vcf", kAnna + kJose + kOld).string()}).exit_code, 0);
  Run jose = tool({"email", "JOSE"});
  EXPECT_EQ(jose.exit_code, 0) << jose.err;
  // One contact with two addresses gives two rows, each repeating the name and the organisation.
  EXPECT_EQ(jose.out,
            "teldora-contacts: 2 addresses\n"
            "jose@cafe.example\tJosé García\tCafé Sol\n"
            "pepe@home.example\tJosé García\tCafé Sol\n");
  Run by_address = tool({"email", "anna@"});
  // Anna has no ORG line, so the third field is empty but its tab is still written.
  EXPECT_EQ(by_address.out, "teldora-contacts: 1 address\nanna@example.org\tAnna Lindqvist\t\n");
  Run none = tool({"email", "jürgen"});  // a contact without an address
  EXPECT_EQ(none.exit_code, 1);
  // The line for people is printed even when the query fails.
  EXPECT_EQ(none.out, "teldora-contacts: 0 addresses\n");
}

}  // namespace
}  // namespace teldora
