#pragma once
// The one in-memory model of everything the screens show: all contacts of
// the store, the favourites, the recent calls, the sort order and the
// type-to-find filter.
//
// Nothing changes the contact data directly: screens write through the
// store, the store reports every change back (as a ContactStoreListener),
// and the Document patches its lists and tells its listeners what changed
// with one RefreshHint per step, in registration order.

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "foundation/key_value_file.h"
#include "model/call_log_listener.h"
#include "model/contact_entry.h"
#include "model/contact_store_listener.h"
#include "model/keypad_index.h"
#include "model/recent_call.h"
#include "model/refresh_hint.h"
#include "model/sorting.h"
#include "platform/window.h"

namespace teldora {

class CallLog;
class CallLogSource;
class ContactFolder;
class ContactStore;

// Where the Document's data lives. from_settings() gives the real places.
struct DocumentSetup {
  std::unique_ptr<ContactFolder> folder;
  std::unique_ptr<CallLogSource> call_log;
  std::u16string keyboard_path = u"%app_path%/keyboard.txt";
  std::u16string favorites_path;  // a host path

  // The contacts folder of the setting "ContactsFolder" (else
  // $XDG_DATA_HOME/teldora/contacts), the call log of the setting "CallLog"
  // (else $XDG_DATA_HOME/calls/records.db), favorites.dat in the folder's
  // book (books_folder()). A folder or call log given here is taken instead.
  static DocumentSetup from_settings(const std::u16string& folder = {}, const std::u16string& call_log = {});
};

inline constexpr char16_t kTeldoraKey[] = u"HKEY_CURRENT_USER\\Software\\Quarn\\Teldora";

class Document : public ContactStoreListener, public CallLogListener, public MessageHook {
 public:
  // A second Document ends the program through fatal.
  explicit Document(DocumentSetup setup);
  ~Document() override;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  static Document& get_instance();
  static bool has_instance();

  void add_listener(DocumentListener* listener);
  void remove_listener(DocumentListener* listener);
  void notify(const RefreshHint& hint);

  // The start-up load: contacts, favourites, call log, load_done, sort;
  // then the folder changes held while it ran (see handle_store_message).
  void load();
  // The load's first step, the reading of the contacts, started early on a
  // thread of its own so that it runs while the caller builds the screens;
  // load() waits for it and takes what it read. The folder must already be
  // watched (hook_window), or a change made meanwhile is missed; the store
  // is the reader's until load() begins.
  void start_reading();
  void set_sorting(int order);
  void set_filter_string(const std::u16string& text);
  void add_favorite(uint32_t id);
  void remove_favorite(uint32_t id);

  ContactEntry* find_entry(uint32_t id);
  // The contact with a phone field of the number's key (the first one
  // indexed wins), or null; a number without digits finds nothing.
  ContactEntry* find_by_number(const std::u16string& number);
  // Asks the store; the lists change when its removal message arrives.
  bool delete_contact(uint32_t id);
  void reload_call_log();
  // Debugging aid: gives the contacts, in order, the call log's numbers.
  void bind_contacts();

  // Read access.
  const std::vector<ContactEntry*>& sorted() const { return m_sorted; }
  const std::vector<ContactEntry*>& filtered() const { return m_filtered; }
  const std::vector<ContactEntry*>& favorites() const { return m_favorites; }
  const std::vector<RecentCall>& recents() const { return m_recents; }
  int sorting() const { return m_sorting; }
  bool load_done() const { return m_load_done; }
  const std::vector<std::u16string>& filter_words() const { return m_filter_words; }
  std::u16string group_letter(const ContactEntry& entry) const;
  // Whether the entry passes the current filter, with its highlight lengths.
  bool matches(const ContactEntry& entry, FilterHighlight* highlight = nullptr) const;

  ContactStore& store() { return *m_store; }
  CallLog& call_log() { return *m_call_log; }
  const KeyValueFile& keyboard_map() const { return m_keyboard_map; }

  // ContactStoreListener
  void on_contact_added(Contact contact) override;
  void on_load_progress(int index, int count) override;
  void on_contact_changed(uint32_t id) override;
  void on_contact_removed(uint32_t id) override;
  void on_favorites_changed() override;
  // CallLogListener
  void on_call(const RecentCall& call) override;

  // MessageHook: the window's messages reach the store through here, so
  // that the store never hears of a folder change while the start-up load
  // (which may run on another thread) reads the folder. Changes that arrive
  // before the load has ended are held and applied, in order, when it ends.
  void hook_window(Window& window) override;
  void on_window_message(const Message& message) override;
  // The same for one message: true when it was the store's (handled or
  // held). Any thread.
  bool handle_store_message(const Message& message);

  // favorites.dat.
  void load_favorites();
  // Writes the favourites on top of what is on disk (another program may
  // have changed the file since it was read): changed_id, just added or
  // removed here, follows this Document; every other identifier keeps the
  // disk's word, since its change comes back through the file's watch.
  void save_favorites(uint32_t changed_id = 0);
  // Brings the favourites in line with the file, with the add and remove
  // hints of each difference.
  void reload_favorites();

 private:
  // The entry's position in a list kept in the current order, or -1.
  int position_in(const std::vector<ContactEntry*>& list, const ContactEntry* entry) const;
  size_t insertion_index(const std::vector<ContactEntry*>& list, const ContactEntry* entry) const;
  // Where the entry now at `at`, whose keys changed, belongs among the
  // list's other entries (an index into the list without it).
  size_t reinsertion_index(const std::vector<ContactEntry*>& list, size_t at, const ContactEntry* entry) const;
  // Moves the row at from to to, with its slot; the rows between shift by one.
  static void move_row(std::vector<ContactEntry*>& list, std::vector<uint32_t>& slots, size_t from, size_t to);
  // A number_key as the number index keeps it: a number of its own for
  // every key (0 for the empty one).
  static uint32_t packed_number_key(std::u16string_view key);
  // The number index's keys of a contact's phone fields, each once, in
  // field order.
  static std::vector<uint32_t> number_keys_of(const Contact& contact);
  void add_numbers(ContactEntry* entry);
  // The same for the entries of a whole load, in their order.
  void add_numbers(const std::vector<ContactEntry*>& entries);
  // Takes out what add_numbers put in for these keys of the entry.
  void remove_numbers(const ContactEntry* entry, const std::vector<uint32_t>& keys);
  // Links the recent call k to entry through entry's phone field of the
  // call's number (matching_phone_field); false when it has none.
  bool link_call(size_t k, ContactEntry* entry);
  void send(RefreshKind kind, int32_t index = 0, uint32_t contact_id = 0);
  // The entry's keypad record, made anew from its names.
  void store_record(ContactEntry& entry);
  void free_record(const ContactEntry& entry);
  // The entries of list (with their records' slots) that pass the filter.
  void find_matches(const std::vector<ContactEntry*>& list, const std::vector<uint32_t>& slots,
                    std::vector<ContactEntry*>& found, std::vector<uint32_t>& found_slots) const;
  // Lays the records out in the order of sorted, so that a scan of sorted
  // reads them front to back.
  void lay_out_records();
  // Gives the store the messages held during the load; ends the holding.
  void apply_held_messages();

  std::vector<DocumentListener*> m_listeners;
  std::vector<RecentCall> m_recents;
  std::vector<ContactEntry*> m_sorted;
  std::vector<ContactEntry*> m_filtered;
  std::vector<ContactEntry*> m_favorites;
  // The keypad records of sorted's and filtered's entries, index by index.
  std::vector<uint32_t> m_sorted_slots;
  std::vector<uint32_t> m_filtered_slots;
  std::vector<KeypadRecord> m_records;  // by ContactEntry::keypad_slot
  std::vector<uint32_t> m_free_slots;
  // The filter's new result is made here, then swapped into filtered.
  std::vector<ContactEntry*> m_found;
  std::vector<uint32_t> m_found_slots;
  std::unique_ptr<ContactStore> m_store;
  std::unique_ptr<CallLog> m_call_log;
  KeyValueFile m_keyboard_map;
  KeypadMap m_keypad;
  std::unique_ptr<KeypadClasses> m_keypad_classes;
  std::list<ContactEntry> m_contacts;
  bool m_load_done = false;
  int m_sorting = 1;
  std::vector<std::u16string> m_filter_words;
  std::u16string m_filter_text;  // what the words were split from
  bool m_filtered_built = false;  // filtered follows the words (after the load's sort)
  // One item per phone field with a non-empty key; equal keys in insertion
  // order.
  std::multimap<uint32_t, ContactEntry*> m_number_index;  // by packed_number_key
  std::unordered_map<uint32_t, std::list<ContactEntry>::iterator> m_by_id;
  std::u16string m_favorites_path;

  std::thread m_reader;  // of start_reading
  std::vector<Contact> m_read;

  std::mutex m_held_lock;  // guards the two below
  bool m_holding = true;   // until the start-up load has ended
  std::vector<Message> m_held;
};

}  // namespace teldora
