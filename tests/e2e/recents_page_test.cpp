// The recents page of the shipped skin run whole through scripts, over a
// call history in GNOME Calls' schema and one contact: the rows the calls
// fold into with the names of linked numbers, dates and times in the
// user's LC_TIME (day first and month first), and calling a row back
// through the desktop's handler of tel: (a stand-in xdg-open records what it
// is given). The time zone is chosen so that it is midday where Teldora
// runs, so "today" holds every call of the last half hour.

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/call_log_source.h"
#include "platform/utf.h"
#include "tests/e2e/scripted_program.h"

namespace teldora {
namespace {

namespace fsys = std::filesystem;
using e2e::Listed;
using e2e::slurp;

constexpr char kScreen[] = "480x800@192";
constexpr char kStarted[] = "wait 1000\nidle\ncmdline recents\nidle\n";

// Every texts line of a run's standard output, as one look.
e2e::Snapshot listing(const std::string& out) {
  e2e::Snapshot all;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    Listed l;
    if (e2e::text_line(line, l)) all.texts.push_back(l);
  }
  return all;
}

// The zone's offset from UTC in hours that makes it midday now.
int midday_offset() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  return 12 - utc.tm_hour;
}

// The local wall clock of a moment seconds from now, in the zone above.
std::tm local_at(int64_t from_now) {
  const std::time_t at = std::time(nullptr) + from_now + midday_offset() * 3600;
  std::tm t{};
  gmtime_r(&at, &t);
  return t;
}

CallLogEntry logged(const char16_t* number, int kind, int64_t start_utc_seconds, int seconds) {
  CallLogEntry e;
  e.start = (start_utc_seconds + 11644473600LL) * 10000000LL;
  e.end = e.start + int64_t(seconds) * 10000000LL;
  e.kind = kind;
  e.has_number = true;
  e.number = number;
  return e;
}

int64_t now_plus(int64_t seconds) { return int64_t(std::time(nullptr)) + seconds; }

class RecentsPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program = env.path("program");
    e2e::install_program(env, program, {"splash", "default"}, kScreen);
    const int offset = midday_offset();
    env.set("TZ", std::string("TLD") + (offset >= 0 ? "-" : "+") + std::to_string(offset >= 0 ? offset : -offset));

    const fsys::path folder = env.path("data/teldora/contacts");
    fsys::create_directories(folder);
    std::ofstream(folder / "anna.vcf") << "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:anna\r\nN:Klein;Anna;;;\r\n"
                                          "FN:Anna Klein\r\nTEL;TYPE=CELL:+49 170 5550001\r\n"
                                          "TEL;TYPE=WORK:+49 30 5550002\r\nEND:VCARD\r\n";
    // 5 March 2026, 11:30 UTC: the 5th wherever the zone puts midday now.
    const int64_t march = 1772710200;
    fsys::create_directories(env.path("data/calls"));
    ASSERT_TRUE(write_calls_database(
        from_utf8(env.path("data/calls/records.db").string()),
        {logged(u"+49 170 5550001", 1, now_plus(-300), 3605), logged(u"+49 170 5550001", 0, now_plus(-600), 0),
         logged(u"+49 30 5550002", 2, now_plus(-900), 75), logged(u"+49 170 5550001", 0, now_plus(-1200), 0),
         logged(u"+49 170 5550001", 0, now_plus(-1800), 0), logged(u"+49 170 5550001", 2, now_plus(-86400), 5),
         logged(u"+1 555 0100", 1, march, 42)}));
  }

  struct Outcome : e2e::Outcome {
    e2e::Snapshot listed;
  };
  Outcome run(const std::string& script) {
    Outcome r{e2e::run_script(env, program, script), {}};
    r.listed = listing(r.out);
    return r;
  }

  testing::TempEnv env;
  fsys::path program;
};

std::string two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

TEST_F(RecentsPageTest, RowsFoldTheCallsAndDatesFollowTheLocale) {
  static const char* const kGerman[] = {"Januar", "Februar", "März",     "April",   "Mai",      "Juni",
                                        "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
  static const char* const kEnglish[] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
  const std::tm yesterday = local_at(-86400);
  auto time_de = [](const std::tm& t) { return two(t.tm_hour) + ":" + two(t.tm_min); };
  auto time_us = [](const std::tm& t) {
    const int h = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
    return std::to_string(h) + ":" + two(t.tm_min) + (t.tm_hour < 12 ? " AM" : " PM");
  };
  struct Case {
    const char* locale;
    std::vector<std::string> datetimes;
  };
  const std::vector<Case> cases = {
      {"de_DE.UTF-8",
       {time_de(local_at(-300)), time_de(local_at(-600)), time_de(local_at(-900)),
        two(yesterday.tm_mday) + " " + kGerman[yesterday.tm_mon], "05 März"}},
      {"en_US.UTF-8",
       {time_us(local_at(-300)), time_us(local_at(-600)), time_us(local_at(-900)),
        std::string(kEnglish[yesterday.tm_mon]) + " " + two(yesterday.tm_mday), "March 05"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    env.set("LC_TIME", c.locale);
    const Outcome r = run(std::string(kStarted) + "texts\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Newest first: the answered call, the three missed ones folded, the
    // office number, yesterday's call, the unknown number in March.
    EXPECT_EQ(r.listed.texts_of("firstlast"), (std::vector<std::string>{"Anna Klein", "Anna Klein", "Anna Klein",
                                                                         "Anna Klein", "+1 555 0100"}));
    EXPECT_EQ(r.listed.texts_of("count"), std::vector<std::string>{" (3)"});
    EXPECT_EQ(r.listed.texts_of("phone"), (std::vector<std::string>{"Mobile", "Mobile", "Work", "Mobile"}));
    EXPECT_EQ(r.listed.texts_of("duration"),
              (std::vector<std::string>{"1:00:05", "00:00", "01:15", "00:05", "00:42"}));
    EXPECT_EQ(r.listed.texts_of("datetime"), c.datetimes);
    EXPECT_NE(r.log.find("RecentsContainer::on_document_refresh() - hint.is_load_done\n"), std::string::npos);
  }
}

TEST_F(RecentsPageTest, TappingARowCallsTheNumberBack) {
  // Where the unknown number's row is.
  const Outcome layout = run(std::string(kStarted) + "texts\n");
  ASSERT_EQ(layout.exit_code, 0) << layout.err;
  const Listed* row = nullptr;
  for (const Listed& l : layout.listed.texts)
    if (l.id == "firstlast" && l.text == "+1 555 0100") row = &l;
  ASSERT_TRUE(row);
  const std::string tap = "tap " + std::to_string(row->x + row->w / 2) + " " + std::to_string(row->y + row->h / 2) +
                          "\nwait 500\n";

  // A desktop whose tel: handler is GNOME Calls, and an xdg-open that
  // writes down what it was given.
  const fsys::path tools = env.path("tools");
  fsys::create_directories(tools);
  const fsys::path record = env.path("opened.txt");
  std::ofstream(tools / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << record.string() << "'\n";
  std::ofstream(tools / "xdg-mime") << "#!/bin/sh\necho org.gnome.Calls.desktop\n";
  for (const char* name : {"xdg-open", "xdg-mime"})
    fsys::permissions(tools / name, fsys::perms::owner_all);
  const char* path = std::getenv("PATH");
  env.set("PATH", tools.string() + ":" + (path ? path : "/usr/bin:/bin"));
  const Outcome called = run(std::string(kStarted) + tap);
  ASSERT_EQ(called.exit_code, 0) << called.err;
  const std::string opened = slurp(record);
  EXPECT_EQ(opened, "tel:+1%20555%200100\n") << "the number as stored, blanks escaped";
  EXPECT_EQ(called.err.find("message box"), std::string::npos) << called.err;

  // No program for tel: at all: nothing is started, and the user is told.
  const fsys::path empty = env.path("empty");
  fsys::create_directories(empty);
  fsys::remove(record);
  env.set("PATH", empty.string());
  const Outcome failed = run(std::string(kStarted) + tap);
  ASSERT_EQ(failed.exit_code, 0) << failed.err;
  EXPECT_FALSE(fsys::exists(record));
  EXPECT_NE(failed.err.find("message box: Teldora: No phone program could take the call."), std::string::npos)
      << failed.err;
}

}  // namespace
}  // namespace teldora
