/*
 * Drives a Document over an in-memory contact folder and call log, and compares the hints its
 * listeners receive with exact expected lists. A test fills the folder, builds and loads the
 * document, then changes a card or calls the document directly. Folder changes reach the document
 * as queued messages, so pump() has to run before their effect can be checked. The recorder
 * gathers hints as text and take() empties it, which is why setup hints are taken before the step
 * under test. Indexes in the hints are positions in the sorted, filtered, favourite or recent
 * list.
 */
#include "model/document.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "foundation/log.h"
#include "foundation/registry.h"
#include "model/call_log.h"
#include "model_fixture.h"

namespace teldora::test {
namespace {

using Hints = std::vector<std::string>;

class DocumentHints : public DocumentTest {
 public:
  // Loads in last-name order as Kim Ash 0, Anna Klein 1, John Smith 2, Bob Young 3; the indexes
  // expected below rest on these positions. Anna's mobile number is the one that matches a logged
  // call in HintSequences, so changing her name or number shifts several cases at once.
  void put_people() {
    folder->put(u"a.vcf", card("a", "Anna", "Klein", "", "TEL;TYPE=CELL:+49 170 1234567\r\n"));
    folder->put(u"b.vcf", card("b", "Kim", "Ash"));
    folder->put(u"c.vcf", card("c", "John", "Smith", "", "TEL;TYPE=HOME:555 1000\r\n"));
    folder->put(u"d.vcf", card("d", "Bob", "Young"));
  }
};

// Builds and loads by hand instead of through start(), after which the recorder no longer holds
// the load's hints. Both hints are sent even when there is nothing to list.
TEST_F(DocumentHints, EmptyStoreLoad) {
  make_document();
  document->load();
  EXPECT_EQ(recorder.take(), (Hints{"load_done", "sort_change"}));
  EXPECT_TRUE(document->sorted().empty());
  EXPECT_TRUE(document->filtered().empty());
  EXPECT_TRUE(document->favorites().empty());
  EXPECT_TRUE(document->recents().empty());
  EXPECT_TRUE(document->load_done());
}

// The probe reads the document from inside the refresh. At the first hint filtered() is still
// empty, and at the second it holds all four people, so a listener must not take the first refresh
// as a sign that the lists are filled. The probe is a local, so it has to be unregistered before
// it goes out of scope.
TEST_F(DocumentHints, FirstRefreshSeesUnsortedListsSecondSortedOnes) {
  put_people();
  make_document();
  struct Probe : DocumentListener {
    Document* doc = nullptr;
    std::vector<size_t> filtered_sizes;
    void on_document_refresh(const RefreshHint&) override { filtered_sizes.push_back(doc->filtered().size()); }
  } probe;
  probe.doc = document.get();
  document->add_listener(&probe);
  document->load();
  EXPECT_EQ(probe.filtered_sizes, (std::vector<size_t>{0, 4}));
  EXPECT_EQ(names_of(document->sorted()), (std::vector<std::string>{"Kim Ash", "Anna Klein", "John Smith", "Bob Young"}));
  document->remove_listener(&probe);
}

// Each step's hints, in order, for the store's reports.
TEST_F(DocumentHints, HintSequences) {
  struct Case {
    const char* name;
    std::function<void(DocumentHints&)> prepare;  // after the load, hints dropped
    std::function<void(DocumentHints&)> act;
    // A function rather than a fixed list, because identifiers are known only at run time. It runs
    // after act, so id_of must be given the first name the card has by then, such as "Johnny" and
    // not "Bob".
    std::function<Hints(DocumentHints&)> expected;
  };
  auto none = [](DocumentHints&) {};
  const Case cases[] = {
      {"add", none, [](DocumentHints& t) { t.folder->put(u"e.vcf", card("e", "Eve", "Brown")); },
       [](DocumentHints&) { return Hints{"sorted_add 1", "filtered_add 1"}; }},
      {"add that links a call through a home number", none,
       [](DocumentHints& t) {
         // Matches the logged 555-222-3333 despite the +1 prefix and the punctuation. The hint
         // says 1 because recents holds the older call at 0 and this newer one at 1, the reverse
         // of calls->entries.
         t.folder->put(u"e.vcf", card("e", "Eve", "Brown", "", "TEL;TYPE=HOME:+1 (555) 222-3333\r\n"));
       },
       [](DocumentHints&) { return Hints{"sorted_add 1", "filtered_add 1", "recent_change 1"}; }},
      {"change that moves", none,
       [](DocumentHints& t) { t.folder->put(u"c.vcf", card("c", "John", "Adams")); },
       [](DocumentHints& t) {
         // Adams sorts before Ash, so John goes from 2 to 0. The old position is told before the
         // new one in both lists, and the contact's own change comes last.
         return Hints{"sorted_remove 2", "sorted_add 0", "filtered_remove 2", "filtered_add 0",
                      "contact_change id=" + std::to_string(t.id_of("John"))};
       }},
      {"change that stays", none,
       [](DocumentHints& t) { t.folder->put(u"c.vcf", card("c", "John", "Smith", "", "EMAIL:j@x\r\n")); },
       [](DocumentHints& t) {
         return Hints{"sorted_change 2", "filtered_change 2",
                      "contact_change id=" + std::to_string(t.id_of("John"))};
       }},
      {"change that starts matching the filter",
       [](DocumentHints& t) { t.document->set_filter_string(u"5646"); },
       [](DocumentHints& t) { t.folder->put(u"d.vcf", card("d", "Johnny", "Young")); },
       [](DocumentHints& t) {
         // On a phone keypad 5646 spells John, so John Smith is already at filtered 0 and Johnny
         // Young joins behind him at 1. The last name is unchanged, hence a plain change at sorted
         // 3.
         return Hints{"sorted_change 3", "filtered_add 1",
                      "contact_change id=" + std::to_string(t.id_of("Johnny"))};
       }},
      {"change that stops matching the filter",
       [](DocumentHints& t) { t.document->set_filter_string(u"5646"); },
       [](DocumentHints& t) { t.folder->put(u"c.vcf", card("c", "Tom", "Smith")); },
       [](DocumentHints& t) {
         // Tom starts with 8 on the keypad, so the single match leaves the filtered list while its
         // place in sorted stays 2.
         return Hints{"sorted_change 2", "filtered_remove 0", "contact_change id=" + std::to_string(t.id_of("Tom"))};
       }},
      {"change of a favourite with a linked call",
       [](DocumentHints& t) { t.document->add_favorite(t.id_of("Anna")); },
       [](DocumentHints& t) { t.folder->put(u"a.vcf", card("a", "Anna", "Klein", "", "TEL;TYPE=WORK:0170 1234567\r\n")); },
       [](DocumentHints& t) {
         // The number moves from mobile to work and loses its country code, yet still matches the
         // logged 01701234567, so the call stays linked and is reported as changed.
         return Hints{"sorted_change 1", "filtered_change 1", "contact_change id=" + std::to_string(t.id_of("Anna")),
                      "favorite_change 0", "recent_change 0"};
       }},
      {"removal of a filtered favourite with a linked call",
       [](DocumentHints& t) {
         t.document->add_favorite(t.id_of("Anna"));
         // The digit 2 covers A, B and C: Kim Ash matches by last name and Anna by first name,
         // which puts Anna at filtered 1.
         t.document->set_filter_string(u"2");
       },
       [](DocumentHints& t) {
         // Saved before the erase, since expected runs when Anna can no longer be looked up by
         // name.
         t.removed_id = t.id_of("Anna");
         t.folder->erase(u"a.vcf");
       },
       [](DocumentHints& t) {
         const std::string id = std::to_string(t.removed_id);
         return Hints{"sorted_remove 1", "filtered_remove 1", "recent_change 0", "favorite_remove 0 id=" + id,
                      "contact_remove id=" + id};
       }},
      {"a file that is no card", none, [](DocumentHints& t) { t.folder->put(u"notes.txt", "x"); },
       [](DocumentHints&) { return Hints{}; }},
      {"the same content written again", none,
       [](DocumentHints& t) { t.folder->put(u"b.vcf", card("b", "Kim", "Ash")); },
       [](DocumentHints& t) {
         // Rewriting a card counts as a change even when its text is identical, so listeners must
         // cope with change hints that alter nothing.
         return Hints{"sorted_change 0", "filtered_change 0", "contact_change id=" + std::to_string(t.id_of("Kim"))};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rebuilds the fixture for each case, so contacts, favourites and filter do not carry over.
    // The calls stay paired with the SetUp and TearDown that gtest itself makes around the test
    // body.
    TearDown();
    SetUp();
    put_people();
    CallLogEntry call;
    call.start = filetime(2026, 7, 1, 10, 0, 0);
    // In FILETIME's 100-nanosecond units this is a call of 60 seconds.
    call.end = call.start + 600000000;
    call.kind = 1;
    call.has_number = true;
    call.number = u"01701234567";
    CallLogEntry other = call;
    other.start = filetime(2026, 7, 2, 10, 0, 0);
    other.end = other.start;
    other.number = u"555-222-3333";
    calls->entries = {other, call};
    start();
    // Drops messages left over from the start, so that the later pump() delivers what act caused.
    // The hints of prepare are discarded separately by take().
    queue.clear();
    c.prepare(*this);
    recorder.take();
    c.act(*this);
    pump();
    EXPECT_EQ(recorder.take(), c.expected(*this));
  }
}

// The start-up load reads the folder on its own thread while the window
// goes on receiving the folder's change messages: the store hears of them
// only when the load has ended, so every card is in the lists exactly once.
TEST_F(DocumentHints, ChangesDuringTheLoadAreAppliedAfterIt) {
  // A folder that another program changes while the load lists it.
  struct BusyFolder : MemoryContactFolder {
    std::function<void(BusyFolder&)> while_listed;
    std::vector<std::u16string> list() override {
      std::vector<std::u16string> names = MemoryContactFolder::list();
      // The names are copied before the change runs, so a card created here is missing from the
      // returned list and can reach the document only through its change message. The exchange
      // clears the hook first, so a second listing does not repeat the change.
      if (auto change = std::exchange(while_listed, nullptr)) change(*this);
      return names;
    }
  };
  struct Case {
    const char* name;
    std::function<void(BusyFolder&)> before_load;  // after the watch started
    std::function<void(BusyFolder&)> while_listed;
    std::vector<std::string> expected;
  };
  auto nothing = [](BusyFolder&) {};
  const Case cases[] = {
      {"a card created after the listing", nothing,
       [](BusyFolder& f) { f.put(u"c.vcf", card("c", "Carl", "Late")); },
       {"Kim Ash", "Anna Klein", "Carl Late"}},
      {"a card rewritten after the listing, before it is read", nothing,
       [](BusyFolder& f) { f.put(u"a.vcf", card("a", "Anna", "Klein")); }, {"Kim Ash", "Anna Klein"}},
      {"a card created before the load", [](BusyFolder& f) { f.put(u"c.vcf", card("c", "Carl", "Late")); },
       nothing, {"Kim Ash", "Anna Klein", "Carl Late"}},
  };
  // The reading also runs ahead on a thread of its own (start_reading).
  for (const bool ahead : {false, true})
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (ahead ? ", read ahead" : ""));
    TearDown();
    SetUp();
    auto busy = std::make_unique<BusyFolder>();
    BusyFolder* f = busy.get();
    // The folder's ownership moves to pending_folder, but the object stays where it is, so both
    // raw pointers still reach it after the move.
    folder = f;
    pending_folder = std::move(busy);
    f->put(u"a.vcf", card("a", "Anna", "Klein"));
    f->put(u"b.vcf", card("b", "Kim", "Ash"));
    make_document();
    // Every message reaches the Document the moment it is posted, as the
    // window thread would hand it on while the load runs elsewhere.
    document->store().logon([this](Message m) { EXPECT_TRUE(document->handle_store_message(m)); });
    c.before_load(*f);
    // Has to be set before start_reading, whose thread may list the folder straight away.
    f->while_listed = c.while_listed;
    if (ahead) document->start_reading();
    document->load();
    EXPECT_EQ(names_of(document->sorted()), c.expected);
    EXPECT_EQ(names_of(document->filtered()), c.expected);
    // The lookup by identifier must give the very entry that is in the list; a card loaded twice
    // would leave one listed entry that the lookup does not return.
    for (ContactEntry* e : document->sorted()) EXPECT_EQ(document->find_entry(e->contact.id), e);
  }
}

TEST_F(DocumentHints, NotificationsForUnknownIdentifiersChangeNothing) {
  put_people();
  start();
  document->on_contact_changed(9999);
  document->on_contact_removed(9999);
  EXPECT_TRUE(recorder.take().empty());
  EXPECT_EQ(document->sorted().size(), 4u);
}

// Registering a listener twice gets it called twice per refresh, in registration order, and a
// single remove_listener takes out both registrations.
TEST_F(DocumentHints, ListenersInRegistrationOrderAndRemovedEverywhere) {
  start();
  std::vector<int> order;
  struct Tag : DocumentListener {
    Tag(std::vector<int>* o, int t) : out(o), tag(t) {}
    std::vector<int>* out;
    int tag;
    void on_document_refresh(const RefreshHint&) override { out->push_back(tag); }
  };
  Tag one(&order, 1);
  Tag two(&order, 2);
  document->add_listener(&one);
  document->add_listener(&two);
  document->add_listener(&one);
  document->notify(RefreshHint{});
  EXPECT_EQ(order, (std::vector<int>{1, 2, 1}));
  document->remove_listener(&one);
  order.clear();
  document->notify(RefreshHint{});
  EXPECT_EQ(order, (std::vector<int>{2}));
  document->remove_listener(&two);
}

TEST_F(DocumentHints, SecondDocumentIsFatal) {
  make_document();
  // The death test runs the block in a child process, so the exit leaves this process and its
  // first document untouched, as the check after it confirms.
  EXPECT_EXIT(
      {
        DocumentSetup setup;
        setup.folder = std::make_unique<MemoryContactFolder>();
        setup.call_log = std::make_unique<MemoryCallLog>();
        Document second(std::move(setup));
      },
      ::testing::ExitedWithCode(kFatalExitCode),
      "Gluck: Singleton is already instantiated @ Singleton::Singleton\\(\\)");
  EXPECT_EQ(&Document::get_instance(), document.get());
  document->remove_listener(&recorder);
  // Destroying the document gives up the singleton's place, which is what allows the next test to
  // build its own.
  document.reset();
  EXPECT_FALSE(Document::has_instance());
}

TEST_F(DocumentHints, SortingSettingIsReadAndWritten) {
  put_people();
  folder->put(u"e.vcf", card("e", "", "", "Zeta Corp"));
  reg_write_dword(kTeldoraKey, u"Sorting", 7);  // out of range: company order
  const uint64_t settings = settings_store().change_stamp();
  start();
  EXPECT_EQ(settings_store().change_stamp(), settings);  // loading writes no setting
  // A contact without a company sorts by first and last name run together, so the keys run
  // annaklein, bobyoung, johnsmith, kimash, zeta corp. The company card has neither name, and
  // names_of shows it as a single space.
  EXPECT_EQ(names_of(document->sorted()).front(), "Anna Klein");  // company_key "annaklein"
  EXPECT_EQ(names_of(document->sorted()).back(), " ");         // "zeta corp"
  document->set_sorting(0);
  EXPECT_EQ(names_of(document->sorted()), (std::vector<std::string>{"Anna Klein", "Bob Young", "John Smith",
                                                                     "Kim Ash", " "}));
  // Starts at a value that is not expected, so the check passes only if the read really fills it
  // in.
  uint32_t stored = 99;
  ASSERT_TRUE(reg_read_dword(kTeldoraKey, u"Sorting", stored));
  EXPECT_EQ(stored, 0u);
  EXPECT_EQ(recorder.take(), (Hints{"sort_change"}));
}

TEST_F(DocumentHints, DeleteAndCreateGoThroughTheStore) {
  put_people();
  start();
  const uint32_t kim = id_of("Kim");
  EXPECT_TRUE(document->delete_contact(kim));
  // A successful delete leaves the lists alone until the store's message is pumped. Creation below
  // works the same way: the identifier is set at once, but find_entry returns null until the pump.
  EXPECT_EQ(document->sorted().size(), 4u);  // not before the store's message
  pump();
  EXPECT_EQ(document->find_entry(kim), nullptr);

  Contact fresh;
  fresh.first_name = u"Zoe";
  fresh.set_value(FieldKind::Mobile, u"0170 7654321");
  ASSERT_TRUE(document->store().create_contact(fresh));
  EXPECT_NE(fresh.id, 0u);
  EXPECT_EQ(document->find_entry(fresh.id), nullptr);
  pump();
  ContactEntry* zoe = document->find_entry(fresh.id);
  ASSERT_NE(zoe, nullptr);
  EXPECT_EQ(zoe->contact.first_name, u"Zoe");
  // The national 0170 form and the international +49 (170) form lead to the same entry.
  EXPECT_EQ(document->find_by_number(u"+49 (170) 765-4321"), zoe);
}

// A screen that shows the contact holds its entry until it hears of the
// removal: the entry is still whole while both hints are sent, and no longer
// marked a favourite.
TEST_F(DocumentHints, ARemovedFavouriteIsWholeWhileItsRemovalIsTold) {
  put_people();
  start();
  const uint32_t kim = id_of("Kim");
  document->add_favorite(kim);
  struct Reader : DocumentListener {
    const ContactEntry* held = nullptr;
    std::vector<std::string> seen;
    void on_document_refresh(const RefreshHint& hint) override {
      // Reads the held pointer during these two hints alone; it must not be followed once the
      // removal has been told. The missing " starred" in the expected text shows that the
      // favourite mark is cleared before the first of them.
      if (hint.kind != RefreshKind::favorite_remove && hint.kind != RefreshKind::contact_remove) return;
      seen.push_back(std::string(refresh_kind_name(hint.kind)) + " " + to_utf8(held->contact.first_name) +
                     (held->favorite ? " starred" : ""));
    }
  } reader;
  reader.held = document->find_entry(kim);
  document->add_listener(&reader);
  folder->erase(u"b.vcf");
  pump();
  document->remove_listener(&reader);
  EXPECT_EQ(reader.seen, (Hints{"favorite_remove Kim", "contact_remove Kim"}));
  EXPECT_EQ(document->find_entry(kim), nullptr);
  EXPECT_TRUE(document->favorites().empty());
}

TEST_F(DocumentHints, BindContactsGivesNumbersInOrder) {
  put_people();
  for (const char16_t* number : {u"333", u"111", u"222", u"111"}) {
    CallLogEntry e;
    e.has_number = true;
    e.number = number;
    e.start = filetime(2026, 1, 1, 0, 0, 0) + int64_t(calls->entries.size()) * 10000000;
    // Inserting at the front keeps the log newest first, so it ends up as 111, 222, 111, 333.
    calls->entries.insert(calls->entries.begin(), e);
  }
  start();
  // Hands the distinct numbers to contacts in sorted order: Kim gets 111, Anna 222 in place of her
  // own mobile number, and John 333. The repeated 111 is used once, which leaves Bob without a
  // number.
  document->bind_contacts();
  pump();
  std::vector<std::u16string> mobiles;
  for (const ContactEntry* e : document->sorted()) mobiles.push_back(e->contact.value(FieldKind::Mobile));
  EXPECT_EQ(mobiles, (std::vector<std::u16string>{u"111", u"222", u"333", u""}));
}

}  // namespace
}  // namespace teldora::test
