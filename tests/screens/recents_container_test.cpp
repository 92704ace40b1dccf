// The recents page over the host tree "RecentsHost" of data/lists.tskin: the
// rows calls fold into, what a row says (names of linked numbers, the date
// or the time in the user's formats, durations), how rows follow new calls
// and changed contacts, and calling a row back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "foundation/key_value_file.h"
#include "model/contact_store.h"
#include "platform/date_format.h"
#include "platform/launcher.h"
#include "platform/utf.h"
#include "screens/recent_texts.h"
#include "screens/recents_container.h"
#include "screens_fixture.h"
#include "shell/language_text.h"
#include "ui/list_element.h"
#include "ui/text_element.h"

namespace teldora {
namespace {

using test::Card;

// 10 March 2026, 18:00: "today" of the tests.
const int64_t kNow = civil_time(2026, 3, 10, 18, 0, 0);

// Local time is UTC here, so a call's start is also its local time.
class UtcZone {
 public:
  UtcZone() {
    const char* old = std::getenv("TZ");
    m_had = old != nullptr;
    if (old) m_old = old;
    setenv("TZ", "UTC0", 1);
    tzset();
  }
  ~UtcZone() {
    if (m_had) {
      setenv("TZ", m_old.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool m_had = false;
  std::string m_old;
};

// One call: number, day of March 2026, hour and minute, kind (0 missed,
// 1 incoming, 2 outgoing), seconds long.
CallLogEntry call(const char16_t* number, int day, int hour, int minute, int kind, int seconds = 30) {
  CallLogEntry e;
  e.has_number = number[0] != 0;
  e.number = number;
  e.kind = kind;
  e.start = civil_time(2026, 3, day, hour, minute, 0);
  e.end = e.start + int64_t(seconds) * 10000000;
  return e;
}

std::string vcard_with(const std::string& uid, const std::string& first, const std::string& last,
                       const std::string& tels) {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nN:" + last + ";" + first + ";;;\r\nFN:" + first +
         " " + last + "\r\n" + tels + "END:VCARD\r\n";
}

class RecentsContainerTest : public test::ScreensTest {
 protected:
  void SetUp() override {
    set_date_format(make_fixed_date_format(kNow, true));
    // The kinds' captions and the unknown caller as the program says them.
    ASSERT_TRUE(english.load(from_utf8(TELDORA_SOURCE_DIR "/data/english.lng")));
    set_language_table(&english);
  }
  void TearDown() override {
    release_language_table(&english);
    recents.reset();
    test::ScreensTest::TearDown();
    set_date_format(nullptr);
    set_launcher(nullptr);
  }

  // The calls are given newest first, as the log lists them.
  void start_with(std::vector<CallLogEntry> log, const std::vector<Card>& cards = {}) {
    initial_calls = std::move(log);
    start(cards);
    build_host(u"RecentsHost");
    recents = std::make_unique<RecentsContainer>(test::screens_skin(), *document);
    recents->bind(*host);
    frame();
  }

  // Each row as "name count | label | datetime | duration | direction".
  std::vector<std::string> rows() const {
    std::vector<std::string> out;
    for (size_t row = 0; row < recents->groups().size(); ++row) {
      const RecentRowTexts t = recents->row_texts(int32_t(row));
      out.push_back(to_utf8(t.name + t.count) + " | " + to_utf8(t.label) + " | " + to_utf8(t.datetime) + " | " +
                    to_utf8(t.duration) + " | " + std::to_string(t.direction));
    }
    return out;
  }

  // The texts the list's loaded row at index shows.
  std::string shown(int32_t row) const {
    for (const auto& item : recents->list()->items()) {
      if (item->index() != row) continue;
      std::string out;
      for (const char16_t* id : {u"firstlast", u"count", u"datetime", u"duration", u"phone"}) {
        auto* text = dynamic_cast<TextElement*>(item->find_descendant(id));
        out += (text ? to_utf8(text->text()) : "?") + "|";
      }
      return out;
    }
    return "not loaded";
  }

  UtcZone zone;
  KeyValueFile english;
  std::unique_ptr<RecentsContainer> recents;
};

TEST_F(RecentsContainerTest, CallsFoldByDayNumberAndDirection) {
  struct Case {
    const char* name;
    std::vector<CallLogEntry> log;  // newest first
    std::vector<std::string> rows;
  };
  const std::vector<Card> anna = {{"Anna", "Klein", ""}};
  const std::vector<Case> cases = {
      {"three missed calls today",
       {call(u"555", 10, 12, 0, 0), call(u"555", 10, 11, 0, 0), call(u"555", 10, 9, 30, 0, 0)},
       {"555 (3) |  | 12:00 | 00:30 | 1"}},
      {"an answered call beside them",
       {call(u"555", 10, 13, 0, 1, 75), call(u"555", 10, 12, 0, 0), call(u"555", 10, 11, 0, 0),
        call(u"555", 10, 9, 30, 0)},
       {"555 |  | 13:00 | 01:15 | 0", "555 (3) |  | 12:00 | 00:30 | 1"}},
      {"yesterday and today", {call(u"555", 10, 8, 0, 2, 5), call(u"555", 9, 20, 0, 2)},
       {"555 |  | 08:00 | 00:05 | 2", "555 |  | 09 March | 00:30 | 2"}},
      {"one number written two ways", {call(u"+49 555", 10, 8, 0, 2), call(u"0555", 10, 7, 0, 2)},
       {"+49 555 |  | 08:00 | 00:30 | 2", "0555 |  | 07:00 | 00:30 | 2"}},
      {"an hour and five seconds", {call(u"555", 5, 10, 0, 1, 3605)}, {"555 |  | 05 March | 1:00:05 | 0"}},
      {"a withheld number", {call(u"", 10, 10, 0, 0)}, {"Unknown caller |  | 10:00 | 00:30 | 1"}},
      // An older row that gets a new call moves to the top.
      {"rows in the order of their newest call",
       {call(u"111", 10, 12, 0, 2), call(u"222", 10, 11, 0, 2), call(u"111", 10, 10, 0, 2)},
       {"111 (2) |  | 12:00 | 00:30 | 2", "222 |  | 11:00 | 00:30 | 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start_with(c.log);
    EXPECT_EQ(rows(), c.rows);
    EXPECT_EQ(recents->list()->item_count(), int32_t(c.rows.size()));
    TearDown();
    SetUp();
  }
}

TEST_F(RecentsContainerTest, LinkedNumbersShowTheNameAndWhichNumber) {
  initial_calls = {call(u"+49 30 7654321", 10, 9, 0, 1), call(u"+49 170 1234567", 10, 8, 0, 1),
                   call(u"0170 1234567", 10, 7, 0, 1), call(u"555", 10, 6, 0, 2)};
  start({});
  folder->put(u"a.vcf", vcard_with("a", "Anna", "Klein", "TEL;TYPE=CELL:+49 170 1234567\r\n"
                                                         "TEL;TYPE=WORK:+49 30 7654321\r\n"));
  folder->put(u"c.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:c\r\nORG:Northwind\r\nTEL;TYPE=CELL:555\r\nEND:VCARD\r\n");
  pump();
  build_host(u"RecentsHost");
  recents = std::make_unique<RecentsContainer>(test::screens_skin(), *document);
  recents->bind(*host);
  // The office and the mobile number: two rows; the national form of the
  // mobile number is a third (the number as written differs). A contact
  // with only a company is named by it.
  EXPECT_EQ(rows(), (std::vector<std::string>{"Anna Klein | Work | 09:00 | 00:30 | 0",
                                              "Anna Klein | Mobile | 08:00 | 00:30 | 0",
                                              "Anna Klein | Mobile | 07:00 | 00:30 | 0",
                                              "Northwind | Mobile | 06:00 | 00:30 | 2"}));
}

TEST_F(RecentsContainerTest, ANewNumberOfAContactRenamesItsRows) {
  start_with({call(u"030 1112222", 10, 9, 0, 0), call(u"030 1112222", 10, 8, 0, 0), call(u"777", 10, 7, 0, 2)});
  frame();
  ASSERT_EQ(shown(0), "030 1112222| (2)|09:00|00:30||");
  folder->put(u"b.vcf", vcard_with("b", "Bob", "Home", "TEL;TYPE=HOME:+49 30 1112222\r\n"));
  pump();
  frame();
  EXPECT_EQ(shown(0), "Bob Home| (2)|09:00|00:30|Home|");
  EXPECT_EQ(shown(1), "777||07:00|00:30||");
  // And back when the number leaves the contact.
  folder->put(u"b.vcf", vcard_with("b", "Bob", "Home", "TEL;TYPE=CELL:999\r\n"));
  pump();
  frame();
  EXPECT_EQ(shown(0), "030 1112222| (2)|09:00|00:30||");
  // A deleted contact leaves the number behind.
  folder->put(u"b.vcf", vcard_with("b", "Bob", "Home", "TEL;TYPE=HOME:+49 30 1112222\r\n"));
  pump();
  folder->erase(u"b.vcf");
  pump();
  frame();
  EXPECT_EQ(shown(0).substr(0, 12), "030 1112222|");
}

TEST_F(RecentsContainerTest, NewCallsJoinTheirRowOrMakeOneAtTheTop) {
  start_with({call(u"222", 10, 9, 0, 2), call(u"111", 10, 8, 0, 2)});
  auto log_call = [&](CallLogEntry e) {
    calls->entries.insert(calls->entries.begin(), e);
    document->reload_call_log();
    frame();
  };
  log_call(call(u"222", 10, 10, 0, 2));  // joins row 0 where it is
  EXPECT_EQ(rows(), (std::vector<std::string>{"222 (2) |  | 10:00 | 00:30 | 2", "111 |  | 08:00 | 00:30 | 2"}));
  EXPECT_EQ(shown(0), "222| (2)|10:00|00:30||") << "row 0 redrawn";
  log_call(call(u"111", 10, 11, 0, 2));  // its row moves up
  EXPECT_EQ(rows(), (std::vector<std::string>{"111 (2) |  | 11:00 | 00:30 | 2", "222 (2) |  | 10:00 | 00:30 | 2"}));
  log_call(call(u"111", 10, 12, 0, 0));  // missed: a row of its own
  EXPECT_EQ(rows().size(), 3u);
  EXPECT_EQ(rows()[0], "111 |  | 12:00 | 00:30 | 1");
  EXPECT_EQ(recents->list()->item_count(), 3);
  for (int i = 0; i < 40; ++i) frame();
  EXPECT_EQ(shown(0), "111||12:00|00:30||");
  EXPECT_EQ(shown(2), "222| (2)|10:00|00:30||");
}

TEST_F(RecentsContainerTest, TheEmptyNoteShowsOnlyWithoutCalls) {
  start_with({});
  const Element* empty = host->find_descendant(u"empty");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->visible());
  calls->entries = {call(u"555", 10, 9, 0, 0)};
  document->reload_call_log();
  EXPECT_FALSE(empty->visible());
  EXPECT_EQ(recents->list()->item_count(), 1);
}

// Deleting the newest entry of the log must not bring the whole log back.
TEST_F(RecentsContainerTest, ADeletedNewestCallDoesNotDoubleTheRows) {
  start_with({call(u"333", 10, 10, 0, 2), call(u"222", 10, 9, 0, 2), call(u"111", 10, 8, 0, 2)});
  ASSERT_EQ(document->recents().size(), 3u);
  calls->entries = {call(u"222", 10, 9, 0, 2), call(u"111", 10, 8, 0, 2)};
  calls->entries[0].row = 2;
  calls->entries[1].row = 1;
  CallLogEntry next = call(u"444", 10, 11, 0, 2);
  next.row = 4;
  calls->entries.insert(calls->entries.begin(), next);
  document->reload_call_log();
  EXPECT_EQ(document->recents().size(), 4u);
  EXPECT_EQ(rows(), (std::vector<std::string>{"444 |  | 11:00 | 00:30 | 2", "333 |  | 10:00 | 00:30 | 2",
                                              "222 |  | 09:00 | 00:30 | 2", "111 |  | 08:00 | 00:30 | 2"}));
}

TEST_F(RecentsContainerTest, TappingARowCallsItsNumberBack) {
  auto recording = std::make_unique<RecordingLauncher>();
  RecordingLauncher* launcher = recording.get();
  set_launcher(std::move(recording));
  start_with({call(u"+49 170 1234567", 10, 9, 0, 0), call(u"", 10, 8, 0, 0)});
  const int32_t y0 = 15, y1 = 45;  // the rows' middles
  for (int32_t y : {y0, y1}) {
    PenEvent down;
    down.x = 100;
    down.y = y;
    down.down = true;
    recents->list()->on_pen(down);
    PenEvent up = down;
    up.down = false;
    recents->list()->on_pen(up);
    frame();
  }
  // The withheld number has nothing to call.
  ASSERT_EQ(launcher->calls.size(), 1u);
  EXPECT_TRUE(launcher->calls[0].is_open);
  EXPECT_EQ(to_utf8(launcher->calls[0].target).rfind("tel:", 0), 0u) << to_utf8(launcher->calls[0].target);
  EXPECT_NE(to_utf8(launcher->calls[0].target).find("1234567"), std::string::npos);

  // Keys: Down to the first row, Enter calls it, and so does the talk key.
  recents->on_key({KeyDown, true, true});
  recents->on_key({KeyEnter, true, true});
  EXPECT_EQ(launcher->calls.size(), 2u);
  EXPECT_TRUE(recents->on_key({KeyCallMake, true, true}));
  EXPECT_EQ(launcher->calls.size(), 3u);
  // No phone program: nothing is handed over, and the caller hears so.
  launcher->result = false;
  EXPECT_FALSE(recents->call_back(0));
}

TEST(RecentTexts, Durations) {
  struct Case {
    int seconds;
    const char* text;
  };
  for (const Case& c : {Case{0, "00:00"}, Case{5, "00:05"}, Case{75, "01:15"}, Case{3599, "59:59"},
                        Case{3605, "1:00:05"}, Case{36000 + 61, "10:01:01"}, Case{-4, "00:00"}}) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(to_utf8(duration_text(c.seconds)), c.text);
  }
}

// A format whose short date is given: the "11 before 22" rule alone.
class ShortDateOnly : public DateFormat {
 public:
  explicit ShortDateOnly(std::u16string sample) : m_sample(std::move(sample)) {}
  int64_t now() const override { return 0; }
  std::u16string short_date(int64_t) const override { return m_sample; }
  std::u16string day_and_month(int64_t, bool) const override { return {}; }
  std::u16string time_of_day(int64_t) const override { return {}; }

 private:
  std::u16string m_sample;
};

TEST(RecentTexts, MonthOrderFollowsTheShortDate) {
  struct Case {
    const char16_t* short_date;
    bool month_first;
  };
  for (const Case& c : {Case{u"22.11.00", false}, Case{u"11/22/00", true}, Case{u"2000-11-22", true},
                        Case{u"22/XI/00", false} /* no "11" */, Case{u"11/xx/00", true} /* no "22" */,
                        Case{u"", false}}) {
    SCOPED_TRACE(to_utf8(c.short_date));
    EXPECT_EQ(month_before_day(ShortDateOnly(c.short_date)), c.month_first);
  }
}

// Through ICU with the locale set: the date of an earlier day in the order
// the locale's dates take, today's calls with the time without seconds.
TEST(RecentTexts, LocalesChooseTheDateOrderAndTheTimeFormat) {
  struct Case {
    const char* locale;
    const char* earlier;
    const char* today;
  };
  const int64_t earlier = civil_time(2026, 3, 5, 9, 7, 33);
  const int64_t today = civil_time(2026, 3, 10, 14, 5, 59);
  for (const Case& c : {Case{"de_DE.UTF-8", "05 März", "14:05"}, Case{"en_GB", "05 March", "14:05"},
                        Case{"en_US.UTF-8", "March 05", "2:05 PM"}, Case{"ru_RU", "05 марта", "14:05"}}) {
    SCOPED_TRACE(c.locale);
    const auto format = make_icu_date_format(c.locale, kNow);
    EXPECT_EQ(to_utf8(call_time_text(*format, earlier)), c.earlier);
    EXPECT_EQ(to_utf8(call_time_text(*format, today)), c.today);
  }
  // Midnight starts the day: a minute before it is yesterday.
  const auto format = make_fixed_date_format(kNow, true);
  EXPECT_EQ(to_utf8(call_time_text(*format, civil_time(2026, 3, 10, 0, 0, 0))), "00:00");
  EXPECT_EQ(to_utf8(call_time_text(*format, civil_time(2026, 3, 9, 23, 59, 0))), "09 March");
}

}  // namespace
}  // namespace teldora
