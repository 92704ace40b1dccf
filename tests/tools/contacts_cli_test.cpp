// teldora-contacts run whole, on an address book in a temporary home.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/call_log_source.h"
#include "platform/utf.h"
#include "tests/support/file_bytes.h"
#include "tests/support/process.h"
#include "tests/support/temp_env.h"

namespace teldora {
namespace {

namespace fsys = std::filesystem;

// Starts teldora-contacts as a child process and checks its exit code, standard output and
// standard error against expected text. The fixture gives a test its own temporary home and an
// empty book folder; run captures one invocation, book puts the folder option in front of it, and
// add yields the id that later commands and expected rows are built from. Invocations share state
// only through files in that home and through the environment, which the child inherits. TempEnv
// restores the variables it changed, so a test sets TZ through it and not with setenv.
struct ToolRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

using testing::slurp;

class ContactsTool : public ::testing::Test {
 public:
  ToolRun run(const std::vector<std::string>& args, const std::function<void()>& child_setup = {}) {
    ToolRun r;
    // The same two files serve each run and are truncated when the next child starts, so their
    // contents are copied into the result before returning.
    const fsys::path out = env.path("stdout.txt"), err = env.path("stderr.txt");
    r.exit_code = testing::run_program_io(std::string(TELDORA_BIN_DIR) + "/teldora-contacts", args, out.string(),
                                          err.string(), child_setup);
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
  }
  // Runs with the address book folder of the test.
  ToolRun book(std::vector<std::string> args) {
    // The option goes before the command word, so {"list"} becomes --folder, the path, list. args
    // is a copy, and the caller's vector stays as it was.
    args.insert(args.begin(), {"--folder", folder.string()});
    return run(args);
  }
  // Takes first name, last name and company, then pairs of kind and value. The new contact's id is
  // the first output line without its line break; a failed add is reported but does not stop the
  // test.
  std::string add(const std::vector<std::string>& contact) {
    std::vector<std::string> args = {"add"};
    args.insert(args.end(), contact.begin(), contact.end());
    ToolRun r = book(args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r.out.substr(0, r.out.find('\n'));
  }
  // Replaces the whole settings file, so a second call drops the setting written by the first. The
  // value is written unescaped and must hold no quote or backslash.
  void set_setting(const std::string& name, const std::string& value) {
    fsys::create_directories(env.path("config/teldora"));
    std::ofstream(env.path("config/teldora/registry.reg"))
        << "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Quarn\\Teldora]\n\"" << name
        << "\"=\"" << value << "\"\n";
  }

  testing::TempEnv env;
  // Initialised from env, so it has to be declared after it.
  fsys::path folder = env.path("book");

  void SetUp() override { fsys::create_directories(folder); }
};

TEST_F(ContactsTool, HelpVersionAndUsage) {
  ToolRun help = run({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("usage: teldora-contacts"), std::string::npos);
  EXPECT_NE(help.out.find("HomeTel"), std::string::npos);  // the kinds are listed
  EXPECT_EQ(help.err, "");

  ToolRun version = run({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "teldora-contacts " TELDORA_VERSION "\n");

  // Without arguments the usage text moves to standard error and the exit code is 1, where --help
  // prints it on standard output with 0.
  ToolRun none = run({});
  EXPECT_EQ(none.exit_code, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_NE(none.err.find("usage: teldora-contacts"), std::string::npos);
}

// A folder or call log the user named must exist; it is never made up.
TEST_F(ContactsTool, MissingFoldersAndCallLogsAreErrors) {
  const std::string missing = env.path("no-such-book").string();
  ToolRun named = run({"--folder", missing, "list"});
  EXPECT_EQ(named.exit_code, 1);
  EXPECT_NE(named.err.find("no such contacts folder: " + missing), std::string::npos) << named.err;
  EXPECT_FALSE(fsys::exists(missing));

  set_setting("ContactsFolder", missing);
  ToolRun setting = run({"list"});
  EXPECT_EQ(setting.exit_code, 1);
  EXPECT_NE(setting.err.find("no such contacts folder: " + missing), std::string::npos) << setting.err;
  EXPECT_FALSE(fsys::exists(missing));

  // The default folder is made by the first card written into it.
  fsys::remove(env.path("config/teldora/registry.reg"));
  // With the settings file gone the default folder applies. Listing it while it does not exist
  // succeeds and must not create it.
  ToolRun fallback = run({"list"});
  EXPECT_EQ(fallback.exit_code, 0) << fallback.err;
  EXPECT_FALSE(fsys::exists(env.path("data/teldora/contacts")));
  ToolRun added = run({"add", "Ann", "A", ""});
  EXPECT_EQ(added.exit_code, 0) << added.err;
  EXPECT_TRUE(fsys::is_directory(env.path("data/teldora/contacts")));
  // added.out is the id and a line break; dropping the last character leaves the id that opens the
  // row.
  EXPECT_EQ(run({"list"}).out, added.out.substr(0, added.out.size() - 1) + "\tAnn\tA\t\t0,0,0\n");

  const std::string log = env.path("no-such.db").string();
  ToolRun calls = book({"recents", "--calllog", log});
  EXPECT_EQ(calls.exit_code, 1);
  EXPECT_NE(calls.err.find("no such call log: " + log), std::string::npos) << calls.err;
}

TEST_F(ContactsTool, KindsInAnyLetterCase) {
  // The pair Last, Smyth comes after the positional Smith and wins, as the output of show
  // confirms. Kinds are printed in their own spelling, whatever case they were typed in.
  const std::string id = add({"John", "Smith", "", "mobile", "0170 1234567", "HOMETEL", "030 123", "Last", "Smyth"});
  ToolRun set = book({"set", id, "jobTitle", "Boss"});
  EXPECT_EQ(set.exit_code, 0) << set.err;
  ToolRun show = book({"show", id});
  EXPECT_EQ(show.out, "first\tJohn\nlast\tSmyth\ncompany\t\nMobile\t0170 1234567\nHomeTel\t030 123\nJobTitle\tBoss\n");

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"add", "A", "B", "", "Pager", "1"}, {"set", id, "Unknown", "x"}}) {
    SCOPED_TRACE(args[0]);
    ToolRun bad = book(args);
    EXPECT_EQ(bad.exit_code, 1);
    // The kind is the last argument but one in both commands: Pager in the add, Unknown in the
    // set.
    EXPECT_NE(bad.err.find("unknown kind: " + args[args.size() - 2]), std::string::npos) << bad.err;
  }
}

// Letters are typed on the same keypad as digits.
TEST_F(ContactsTool, FilterTakesLettersAndDigits) {
  const std::string john = add({"John", "Smith", ""});
  const std::string anna = add({"Anna", "Klein", ""});
  add({"Kim", "Ash", ""});
  struct Case {
    const char* filter;
    std::string expected;
  };
  // On a keypad J, O, H, N are 5, 6, 4, 6, so the first two filters are the same search. The
  // numbers ending a row count matched characters per name: "a kl" matches one in Anna and two in
  // Klein, giving 1,2,0. Whole outputs are compared, so Kim Ash must not appear.
  const Case cases[] = {
      {"5646", john + "\tJohn\tSmith\t\t4,0,0\n"},
      {"JOHN", john + "\tJohn\tSmith\t\t4,0,0\n"},
      {"a kl", anna + "\tAnna\tKlein\t\t1,2,0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    ToolRun r = book({"list", "--filter", c.filter});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, c.expected);
  }
}

TEST_F(ContactsTool, RecentsNewestFirstInLocalTime) {
  const std::string bob = add({"Bob", "Home", "", "HomeTel", "030 7654321"});
  auto at = [](const char* iso) {
    int64_t t = 0;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be used
    // in a lambda that returns one.
    EXPECT_TRUE(parse_iso8601_utc(iso, t));
    return t;
  };
  auto entry = [&](const char16_t* number, int kind, const char* start, int seconds) {
    CallLogEntry e;
    e.number = number;
    e.has_number = number[0] != 0;
    e.kind = kind;
    e.start = at(start);
    // Times count 100-nanosecond ticks, so 75 seconds add 750000000. The cast keeps calls of 215
    // seconds or more from overflowing int.
    e.end = e.start + int64_t(seconds) * 10000000;
    return e;
  };
  const std::string db = env.path("records.db").string();
  // Written oldest first and expected back in reverse; the leading 0, 1, 2 of the rows follow the
  // order of writing.
  ASSERT_TRUE(write_calls_database(from_utf8(db), {entry(u"7654321", 1, "2026-07-01T10:00:00Z", 75),
                                                   entry(u"", 0, "2026-12-01T10:00:00Z", 0),
                                                   entry(u"555", 2, "2026-12-02T23:30:00Z", 5)}));
  // One hour ahead of UTC in winter, two in summer, with the rule spelled out in the value. 10:00
  // in July becomes 12:00, and 23:30 on 2 December becomes 00:30 on the 3rd, so the date must
  // change too.
  env.set("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
  ToolRun r = book({"recents", "--calllog", db});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "2\t2026-12-03 00:30:00\toutgoing\t555\t\t\t0\t5\n"
            "1\t2026-12-01 11:00:00\tmissed\t\tUnknown caller\t\t0\t0\n"
            "0\t2026-07-01 12:00:00\tincoming\t7654321\tBob Home\tHomeTel\t" + bob + "\t75\n");
}

// What a card or a caller holds reaches the terminal only as escapes: no
// escape sequence, no NUL cutting a line short, no tab or line break
// splitting a record.
TEST_F(ContactsTool, ControlCharactersOfCardsAndCallersAreEscaped) {
  // The NUL is appended as a character, since a literal converted to std::string would end there.
  // The adjacent literals are split because a hex escape swallows the hex digits after it: C after
  // \xAE and 1 after \x9B would become part of the escape.
  std::ofstream(folder / "evil.vcf", std::ios::binary)
      << std::string("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:evil\r\nN:\x1B[2J\x1B]2\x07;Eve") + '\0' +
             "x;;;\r\n"
             "ORG:A\tB\xE2\x80\xAE" "C\xC2\x9B" "1m\\\\\\n\x7F\r\n"  // tab, RLO, CSI, \\, \n, DEL
             "TEL;TYPE=CELL:+1 555\x1B[0m\r\nEND:VCARD\r\n";
  const std::string eve = "\tEve\\x00x\t\\x1B[2J\\x1B]2\\x07\tA\\x09B\\u{202E}C\\u{9B}1m\\\\\\x0A\\x7F";
  ToolRun list = book({"list"});
  EXPECT_EQ(list.out, "1" + eve + "\t0,0,0\n");
  ToolRun show = book({"show", "1"});
  EXPECT_EQ(show.out,
            "first\tEve\\x00x\nlast\t\\x1B[2J\\x1B]2\\x07\n"
            "company\tA\\x09B\\u{202E}C\\u{9B}1m\\\\\\x0A\\x7F\nMobile\t+1 555\\x1B[0m\n");
  ASSERT_EQ(book({"favorite", "1"}).exit_code, 0);
  EXPECT_EQ(book({"favorites"}).out, "1" + eve + "\n");

  CallLogEntry call;
  call.number = std::u16string(u"\x1B]0;owned\x07" u"0170") + u'\0' + u"\u202E99";
  call.has_number = true;
  call.kind = 2;
  ASSERT_TRUE(parse_iso8601_utc("2026-07-01T10:00:00Z", call.start));
  call.end = call.start;
  const std::string db = env.path("records.db").string();
  ASSERT_TRUE(write_calls_database(from_utf8(db), {call}));
  env.set("TZ", "UTC0");
  EXPECT_EQ(book({"recents", "--calllog", db}).out,
            "0\t2026-07-01 10:00:00\toutgoing\t\\x1B]0;owned\\x070170\\x00\\u{202E}99\t\t\t0\t0\n");

  // Messages quote what they were given the same way.
  ToolRun unknown = book({"show", "\x1B[2J"});
  EXPECT_EQ(unknown.err, "teldora-contacts: unknown contact: \\x1B[2J\n");
}

// A card too large to read is named on standard error and listed nowhere.
TEST_F(ContactsTool, OversizeCardIsNamedOnStandardError) {
  add({"Ann", "Small", ""});
  const fsys::path big = folder / "\x1B[2Jbig\xFF.vcf";
  std::ofstream(big) << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Big;Bo\r\nEND:VCARD\r\n";
  // One byte over 32 MB. The card's text stays valid at the front, so only the size can keep Bo
  // out of the list.
  fsys::resize_file(big, (32u << 20) + 1);  // sparse
  ToolRun r = book({"list"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out.find("Bo"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\tAnn\tSmall\t"), std::string::npos) << r.out;
  // Empty output would pass this check as well, since both sides are then npos; the check for
  // Ann's row rules that out.
  EXPECT_EQ(r.out.find("\n"), r.out.size() - 1) << r.out;  // one row: no blank one
  EXPECT_EQ(r.err, "teldora-contacts: skipped the card \\x1B[2Jbig\\xFF.vcf: larger than 32 MB\n");
}

// Every file and folder under root with its content and modification time,
// but the test's own captures of the tool's output.
std::map<std::string, std::string> tree(const fsys::path& root) {
  // The map sorts by name, so two snapshots compare equal whatever order the directory is walked
  // in.
  std::map<std::string, std::string> out;
  for (const auto& entry : fsys::recursive_directory_iterator(root)) {
    const std::string name = entry.path().lexically_relative(root).string();
    if (name == "stdout.txt" || name == "stderr.txt") continue;
    // A folder's time changes when an entry is added or removed in it, so even a file created and
    // deleted again can show up as a difference.
    std::string what = std::to_string(entry.last_write_time().time_since_epoch().count());
    if (entry.is_regular_file()) what += " " + slurp(entry.path());
    out[name] = what;
  }
  return out;
}

// A command that only reads writes nothing: no settings file, no contacts
// folder, no book, on a fresh home as on one in use.
TEST_F(ContactsTool, ReadingCommandsWriteNothing) {
  const std::vector<std::vector<std::string>> reads = {
      {"list"}, {"list", "--sort", "first", "--filter", "5"}, {"show", "1"}, {"favorites"}, {"recents"}};
  auto each_read = [&](const std::string& where, const std::vector<std::string>& before_args) {
    // Taken once per round, after the test's own preparations, so only what the commands do counts
    // as a change.
    const auto before = tree(env.root());
    for (const std::vector<std::string>& read : reads) {
      SCOPED_TRACE(where + " " + read[0] + " " + std::to_string(read.size()));
      std::vector<std::string> args = before_args;
      args.insert(args.end(), read.begin(), read.end());
      ToolRun r = run(args);
      // Only show fails on a fresh home, where there is no contact 1.
      EXPECT_EQ(r.exit_code, read[0] == "show" && where == "fresh" ? 1 : 0) << r.err;
      EXPECT_EQ(tree(env.root()), before);
    }
  };
  // SetUp has already made this folder; it goes first, so that the first round meets a home
  // without it.
  fsys::remove(folder);
  each_read("fresh", {});
  fsys::create_directories(folder);
  each_read("fresh", {"--folder", folder.string()});

  set_setting("Language", "english");
  const std::string id = add({"Ann", "Smith", "", "Mobile", "555 1234"});
  // The read commands ask for contact 1 by a fixed id, so the round means nothing if add hands out
  // another.
  ASSERT_EQ(id, "1");
  ASSERT_EQ(book({"favorite", id}).exit_code, 0);
  each_read("in use", {"--folder", folder.string()});
}

// A write the system refuses names the system's reason.
TEST_F(ContactsTool, RefusedWriteSaysWhy) {
  // Files of at most 4 KiB: the card with its long title cannot be written,
  // the messages can.
  auto small_files = [] {
    // By default this signal ends the process. Ignored, it lets the write fail with EFBIG instead,
    // and both the ignored signal and the limit survive execv into the tool.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
  };
  ToolRun r = run({"--folder", folder.string(), "add", "Ann", "Big", "", "JobTitle", std::string(8192, 'x')},
              small_files);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find(std::string("the store refused the new contact: ") + std::strerror(EFBIG)), std::string::npos)
      << r.err;
}

}  // namespace
}  // namespace teldora
