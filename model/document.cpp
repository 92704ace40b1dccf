#include "model/document.h"

#include <algorithm>
#include <set>
#include <utility>

#include "foundation/log.h"
#include "foundation/paths.h"
#include "foundation/registry.h"
#include "foundation/singleton.h"
#include "foundation/text.h"
#include "model/call_log.h"
#include "model/contact_store.h"
#include "model/favorites_file.h"
#include "platform/call_log_source.h"
#include "platform/clock.h"
#include "platform/contact_folder.h"
#include "platform/host.h"

namespace teldora {

namespace {

Document* g_instance = nullptr;

}  // namespace

DocumentSetup DocumentSetup::from_settings(const std::u16string& folder_path, const std::u16string& call_log_path) {
  DocumentSetup setup;
  std::u16string folder = folder_path;
  if (folder.empty() && (!reg_read_string(kTeldoraKey, u"ContactsFolder", folder) || folder.empty())) {
    folder = host::data_home() + u"/teldora/contacts";
  }
  std::u16string call_log = call_log_path;
  if (call_log.empty() && (!reg_read_string(kTeldoraKey, u"CallLog", call_log) || call_log.empty())) {
    call_log = host::data_home() + u"/calls/records.db";
  }
  setup.folder = make_posix_contact_folder(folder, books_folder());
  setup.call_log = make_sqlite_call_log(call_log);
  const std::u16string book = setup.folder->book_path();
  if (!book.empty()) setup.favorites_path = book + u"/favorites.dat";
  return setup;
}

Document::Document(DocumentSetup setup) {
  claim_singleton(g_instance, this);
  m_store = std::make_unique<ContactStore>(std::move(setup.folder), *this);
  m_call_log = std::make_unique<CallLog>(std::move(setup.call_log), *this);
  m_keyboard_map.load(setup.keyboard_path);
  m_keypad = KeypadMap(m_keyboard_map);
  m_keypad_classes = std::make_unique<KeypadClasses>(m_keypad);
  m_favorites_path = std::move(setup.favorites_path);
  uint32_t sorting = 1;
  reg_read_dword(kTeldoraKey, u"Sorting", sorting);
  m_sorting = int(sorting);
}

Document::~Document() {
  if (m_reader.joinable()) m_reader.join();
  m_favorites.clear();
  m_filtered.clear();
  m_sorted.clear();
  m_filtered_slots.clear();
  m_sorted_slots.clear();
  m_records.clear();
  m_number_index.clear();
  m_by_id.clear();
  m_contacts.clear();
  m_call_log.reset();
  m_store.reset();
  g_instance = nullptr;
}

Document& Document::get_instance() {
  if (g_instance == nullptr) fatal(u"Document::get_instance()", u"No document");
  return *g_instance;
}

bool Document::has_instance() { return g_instance != nullptr; }

void Document::add_listener(DocumentListener* listener) { m_listeners.push_back(listener); }

void Document::remove_listener(DocumentListener* listener) {
  m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

void Document::notify(const RefreshHint& hint) {
  for (DocumentListener* listener : m_listeners) listener->on_document_refresh(hint);
}

void Document::send(RefreshKind kind, int32_t index, uint32_t contact_id) {
  notify(RefreshHint{kind, index, contact_id});
}

void Document::load() {
  Stopwatch watch;
  {
    std::vector<Contact> contacts;
    if (m_reader.joinable()) {
      m_reader.join();
      contacts = std::move(m_read);
    } else {
      m_store->load_all(contacts);
    }
    m_sorted.resize(contacts.size());
    m_sorted_slots.resize(contacts.size());
    m_records.reserve(m_records.size() + contacts.size());
    m_by_id.reserve(m_by_id.size() + contacts.size());
    for (size_t i = 0; i < contacts.size(); ++i) {
      ContactEntry& entry = m_contacts.emplace_back();
      entry.contact = std::move(contacts[i]);
      m_sorted[i] = &entry;
      compute_keys(entry);
      store_record(entry);
      m_sorted_slots[i] = entry.keypad_slot;
      if (entry.contact.id != 0) m_by_id.emplace(entry.contact.id, std::prev(m_contacts.end()));
    }
    add_numbers(m_sorted);
    log() << tick_count() << u" load_contacts() c=" << uint32_t(contacts.size()) << u" t=" << watch.lap()
          << u"\n";
  }
  load_favorites();
  log() << tick_count() << u" load_favorites() t=" << watch.lap() << u"\n";
  m_call_log->run();
  log() << tick_count() << u" update_log() c=" << uint32_t(m_recents.size()) << u" t=" << watch.lap() << u"\n";
  m_load_done = true;
  send(RefreshKind::load_done);
  log() << tick_count() << u" load_done() t=" << watch.lap() << u"\n";
  set_sorting(m_sorting);
  log() << tick_count() << u" set_sorting() t=" << watch.lap() << u"\n";
  apply_held_messages();
}

void Document::start_reading() {
  if (m_reader.joinable() || m_load_done) return;
  m_reader = std::thread([this] { m_store->load_all(m_read); });
}

void Document::hook_window(Window& window) { m_store->logon(window); }

void Document::on_window_message(const Message& message) { handle_store_message(message); }

bool Document::handle_store_message(const Message& message) {
  if (message.kind() != MessageKind::StoreChange) return false;
  {
    std::lock_guard<std::mutex> lock(m_held_lock);
    if (m_holding) {
      m_held.push_back(message);
      return true;
    }
  }
  m_store->handle_message(message);
  return true;
}

void Document::apply_held_messages() {
  // A message that arrives while the held ones are applied joins the queue,
  // so the store still hears of every change once and in order.
  for (;;) {
    std::vector<Message> held;
    {
      std::lock_guard<std::mutex> lock(m_held_lock);
      if (m_held.empty()) {
        m_holding = false;
        return;
      }
      held.swap(m_held);
    }
    for (const Message& message : held) m_store->handle_message(message);
  }
}

void Document::set_sorting(int order) {
  // Only a new order is stored: the load's sort by the stored one writes
  // nothing, so starting on a fresh profile leaves its settings alone.
  const bool changed = order != m_sorting;
  m_sorting = order;
  auto before = [order](const ContactEntry* a, const ContactEntry* b) { return sorts_before(order, *a, *b); };
  sort_entries(order, m_sorted, &m_sorted_slots);
  lay_out_records();
  std::sort(m_favorites.begin(), m_favorites.end(), before);
  find_matches(m_sorted, m_sorted_slots, m_filtered, m_filtered_slots);
  m_filtered_built = true;
  if (changed) reg_write_dword(kTeldoraKey, u"Sorting", uint32_t(order));
  send(RefreshKind::sort_change);
}

bool Document::matches(const ContactEntry& entry, FilterHighlight* highlight) const {
  return entry_matches(m_keypad, m_filter_words, entry, highlight);
}

std::u16string Document::group_letter(const ContactEntry& entry) const {
  return teldora::group_letter(m_sorting, entry);
}

void Document::set_filter_string(const std::u16string& text) {
  if (text.empty() && m_filter_words.empty()) return;
  Stopwatch watch;
  // A text that only narrows the last one finds its contacts among the
  // last result instead of the whole book.
  const bool narrows = m_filtered_built && filter_narrows(*m_keypad_classes, m_filter_text, text);
  m_filter_words.clear();
  std::vector<std::u16string> words = split_filter_words(text);
  log() << tick_count() << u" set_filter_string() - 1 = " << watch.seconds() << u"\n";
  // split_filter_words already orders them longest first, stably.
  m_filter_words = std::move(words);
  m_filter_text = text;
  log() << tick_count() << u" set_filter_string() - 2 = " << watch.seconds() << u"\n";
  if (narrows) {
    find_matches(m_filtered, m_filtered_slots, m_found, m_found_slots);
  } else {
    find_matches(m_sorted, m_sorted_slots, m_found, m_found_slots);
  }
  log() << tick_count() << u" set_filter_string() - 3 = " << watch.seconds() << u"\n";
  // The old rows give way to the new list in the same vector (the screens
  // keep reading it). A merge that inserts and erases rows one by one in
  // the middle of the vector would end the same but cost a move of the
  // vector's tail per changed row, which is quadratic for a big address book.
  // The last result's vectors stay as room for the next one.
  m_filtered.swap(m_found);
  m_filtered_slots.swap(m_found_slots);
  log() << tick_count() << u" set_filter_string() - 4 = " << watch.seconds() << u"\n";
  send(RefreshKind::filter_change, int32_t(m_filtered.size()));
  log() << tick_count() << u" set_filter_string() - 5 = " << watch.seconds() << u"\n";
}

void Document::store_record(ContactEntry& entry) {
  if (entry.keypad_slot == kNoKeypadSlot) {
    if (!m_free_slots.empty()) {
      entry.keypad_slot = m_free_slots.back();
      m_free_slots.pop_back();
    } else {
      entry.keypad_slot = uint32_t(m_records.size());
      m_records.emplace_back();
    }
  }
  m_records[entry.keypad_slot] = m_keypad_classes->record(entry.contact);
}

void Document::free_record(const ContactEntry& entry) {
  if (entry.keypad_slot != kNoKeypadSlot) m_free_slots.push_back(entry.keypad_slot);
}

void Document::lay_out_records() {
  constexpr size_t kAhead = 16;
  std::vector<KeypadRecord> records(m_sorted.size());
  for (size_t i = 0; i < m_sorted.size(); ++i) {
    if (i + kAhead < m_sorted.size()) __builtin_prefetch(&m_records[m_sorted_slots[i + kAhead]]);
    records[i] = m_records[m_sorted_slots[i]];
    m_sorted[i]->keypad_slot = uint32_t(i);
    m_sorted_slots[i] = uint32_t(i);
  }
  m_records = std::move(records);
  m_free_slots.clear();
}

namespace {

// One pass of the filter over a list whose records are at its slots.
struct MatchScan {
  const std::vector<ContactEntry*>& list;
  const std::vector<uint32_t>& slots;
  const KeypadRecord* records;
  ContactEntry** found;
  uint32_t* found_slots;

  // Writes the entries that pass test(record, entry) to found, in order,
  // and returns their count. Every row is written and only a match
  // advances, so that the scan has no branch to guess wrong; a narrowed
  // list reads its records here and there, so each is asked for a little
  // before it is needed.
  template <typename Test>
  size_t run(Test test) const {
    constexpr size_t kAhead = 16;
    const size_t count = list.size();
    size_t n = 0;
    for (size_t i = 0; i < count; ++i) {
      if (i + kAhead < count) __builtin_prefetch(&records[slots[i + kAhead]]);
      found[n] = list[i];
      found_slots[n] = slots[i];
      n += test(records[slots[i]], *list[i]) ? 1 : 0;
    }
    return n;
  }
};

template <size_t K>
size_t scan_short_word(const MatchScan& scan, const KeypadFilter& filter) {
  return scan.run([&filter](const KeypadRecord& record, const ContactEntry&) {
    return filter.one_word_matches<K>(record);
  });
}

using ShortWordScan = size_t (*)(const MatchScan&, const KeypadFilter&);

template <size_t... K>
ShortWordScan short_word_scan(size_t classified, std::index_sequence<K...>) {
  static constexpr ShortWordScan kScans[] = {&scan_short_word<K + 1>...};
  return kScans[classified - 1];
}

// The scan for a short word of which records tell `classified` characters
// (1 to kPrefix).
ShortWordScan short_word_scan(size_t classified) {
  return short_word_scan(classified, std::make_index_sequence<KeypadRecord::kPrefix>());
}

}  // namespace

void Document::find_matches(const std::vector<ContactEntry*>& list, const std::vector<uint32_t>& slots,
                            std::vector<ContactEntry*>& found, std::vector<uint32_t>& found_slots) const {
  found.clear();
  found_slots.clear();
  if (m_filter_words.empty()) {
    found = list;
    found_slots = slots;
    return;
  }
  const KeypadFilter filter(*m_keypad_classes, m_keypad, m_filter_words);
  if (!filter.usable()) {
    for (size_t i = 0; i < list.size(); ++i) {
      if (!matches(*list[i])) continue;
      found.push_back(list[i]);
      found_slots.push_back(slots[i]);
    }
    return;
  }
  found.resize(list.size());
  found_slots.resize(list.size());
  const MatchScan scan{list, slots, m_records.data(), found.data(), found_slots.data()};
  size_t n = 0;
  if (const uint8_t* table = filter.single_character()) {
    n = scan.run([table](const KeypadRecord& record, const ContactEntry&) {
      return table[record.classes[0][0]] | table[record.classes[1][0]] | table[record.classes[2][0]];
    });
  } else if (filter.one_short_word()) {
    n = short_word_scan(filter.classified())(scan, filter);
  } else {
    n = scan.run([&filter](const KeypadRecord& record, const ContactEntry& entry) {
      return filter.matches(record, entry);
    });
  }
  found.resize(n);
  found_slots.resize(n);
}

int Document::position_in(const std::vector<ContactEntry*>& list, const ContactEntry* entry) const {
  auto before = [this](const ContactEntry* a, const ContactEntry* b) { return sorts_before(m_sorting, *a, *b); };
  auto it = std::lower_bound(list.begin(), list.end(), entry, before);
  if (it != list.end() && *it == entry) return int(it - list.begin());
  // The list may not be in this order (favourites straight after loading).
  auto found = std::find(list.begin(), list.end(), entry);
  return found != list.end() ? int(found - list.begin()) : -1;
}

size_t Document::reinsertion_index(const std::vector<ContactEntry*>& list, size_t at,
                                   const ContactEntry* entry) const {
  // The list without the entry at `at` is in order: the entry's place is in
  // the part before it, or else in the part after it.
  auto before = [this](const ContactEntry* a, const ContactEntry* b) { return sorts_before(m_sorting, *a, *b); };
  auto head_end = list.begin() + std::ptrdiff_t(at);
  auto in_head = std::lower_bound(list.begin(), head_end, entry, before);
  if (in_head != head_end) return size_t(in_head - list.begin());
  return size_t(std::lower_bound(head_end + 1, list.end(), entry, before) - list.begin()) - 1;
}

void Document::move_row(std::vector<ContactEntry*>& list, std::vector<uint32_t>& slots, size_t from, size_t to) {
  auto move = [from, to](auto& v) {
    auto b = v.begin();
    if (to < from) {
      std::rotate(b + std::ptrdiff_t(to), b + std::ptrdiff_t(from), b + std::ptrdiff_t(from) + 1);
    } else if (to > from) {
      std::rotate(b + std::ptrdiff_t(from), b + std::ptrdiff_t(from) + 1, b + std::ptrdiff_t(to) + 1);
    }
  };
  move(list);
  move(slots);
}

size_t Document::insertion_index(const std::vector<ContactEntry*>& list, const ContactEntry* entry) const {
  auto before = [this](const ContactEntry* a, const ContactEntry* b) { return sorts_before(m_sorting, *a, *b); };
  return size_t(std::lower_bound(list.begin(), list.end(), entry, before) - list.begin());
}

uint32_t Document::packed_number_key(std::u16string_view key) {
  // At most seven digits: the count above the value keeps leading zeros
  // apart ("0123" is not "123"). 0 is no key.
  if (key.empty() || key.size() > 7) return 0;
  uint32_t value = 0;
  for (char16_t c : key) value = value * 10 + uint32_t(c - u'0');
  return uint32_t(key.size()) << 24 | value;
}

std::vector<uint32_t> Document::number_keys_of(const Contact& contact) {
  // Every phone number, not only the mobile one: a call is named by the same
  // contact and field whether it arrived before or after the contact changed.
  std::vector<uint32_t> keys;
  for (const ContactField& field : contact.fields) {
    if (field.group() != FieldGroup::Phone) continue;
    const uint32_t key = packed_number_key(number_key(field.value));
    if (key == 0 || std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
    keys.push_back(key);
  }
  return keys;
}

void Document::add_numbers(ContactEntry* entry) {
  for (uint32_t key : number_keys_of(entry->contact)) m_number_index.emplace(key, entry);
}

void Document::add_numbers(const std::vector<ContactEntry*>& entries) {
  if (!m_number_index.empty()) {
    for (ContactEntry* entry : entries) add_numbers(entry);
    return;
  }
  // A whole book at once: sorted first and then put in at the end, which
  // is what one insertion after the other gives (equal keys in the order
  // added) without a search of the tree for each.
  std::vector<std::pair<uint32_t, ContactEntry*>> items;
  items.reserve(entries.size() * 2);
  for (ContactEntry* entry : entries) {
    for (uint32_t key : number_keys_of(entry->contact)) items.emplace_back(key, entry);
  }
  std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& item : items) m_number_index.emplace_hint(m_number_index.end(), item.first, item.second);
}

void Document::remove_numbers(const ContactEntry* entry, const std::vector<uint32_t>& keys) {
  for (uint32_t key : keys) {
    auto [first, last] = m_number_index.equal_range(key);
    for (auto it = first; it != last;) it = it->second == entry ? m_number_index.erase(it) : std::next(it);
  }
}

ContactEntry* Document::find_entry(uint32_t id) {
  auto it = m_by_id.find(id);
  return it != m_by_id.end() ? &*it->second : nullptr;
}

ContactEntry* Document::find_by_number(const std::u16string& number) {
  const std::u16string key = number_key(number);
  if (key.empty()) return nullptr;
  auto it = m_number_index.find(packed_number_key(key));
  return it != m_number_index.end() ? it->second : nullptr;
}

bool Document::delete_contact(uint32_t id) { return m_store->delete_contact(id).ok; }

void Document::reload_call_log() { m_call_log->run(); }

void Document::on_load_progress(int, int) {}

void Document::on_contact_added(Contact contact) {
  ContactEntry& entry = m_contacts.emplace_back();
  entry.contact = std::move(contact);
  compute_keys(entry);
  store_record(entry);
  if (entry.contact.id != 0) m_by_id[entry.contact.id] = std::prev(m_contacts.end());

  size_t p = insertion_index(m_sorted, &entry);
  m_sorted.insert(m_sorted.begin() + std::ptrdiff_t(p), &entry);
  m_sorted_slots.insert(m_sorted_slots.begin() + std::ptrdiff_t(p), entry.keypad_slot);
  send(RefreshKind::sorted_add, int32_t(p));

  if (matches(entry)) {
    size_t n = insertion_index(m_filtered, &entry);
    m_filtered.insert(m_filtered.begin() + std::ptrdiff_t(n), &entry);
    m_filtered_slots.insert(m_filtered_slots.begin() + std::ptrdiff_t(n), entry.keypad_slot);
    send(RefreshKind::filtered_add, int32_t(n));
  }
  add_numbers(&entry);
  for (size_t k = 0; k < m_recents.size(); ++k) {
    if (link_call(k, &entry)) send(RefreshKind::recent_change, int32_t(k));
  }
}

bool Document::link_call(size_t k, ContactEntry* entry) {
  RecentCall& call = m_recents[k];
  const ContactField* field = matching_phone_field(entry->contact, call.number_key);
  if (field == nullptr) return false;
  call.contact = entry;
  call.label = std::u16string(field_kind_name(field->kind));
  return true;
}

void Document::on_contact_changed(uint32_t id) {
  Stopwatch watch;
  log() << tick_count() << u" Document::on_contact_changed()\n";
  ContactEntry* entry = find_entry(id);
  if (entry == nullptr) return;
  const int i = position_in(m_sorted, entry);
  if (i < 0) return;
  const int j = position_in(m_filtered, entry);

  // What the entry put in the number index, for taking it out below.
  const std::vector<uint32_t> old_numbers = number_keys_of(entry->contact);
  m_store->read(entry->contact);
  compute_keys(*entry);
  store_record(*entry);

  // The entry moves from i to its new place p among the others, which
  // shifts only the rows between the two places.
  const int p = int(reinsertion_index(m_sorted, size_t(i), entry));
  move_row(m_sorted, m_sorted_slots, size_t(i), size_t(p));
  if (p == i) {
    send(RefreshKind::sorted_change, i);
  } else {
    send(RefreshKind::sorted_remove, i);
    send(RefreshKind::sorted_add, p);
  }

  int n = -1;
  if (matches(*entry)) {
    if (j >= 0) {
      n = int(reinsertion_index(m_filtered, size_t(j), entry));
      move_row(m_filtered, m_filtered_slots, size_t(j), size_t(n));
    } else {
      n = int(insertion_index(m_filtered, entry));
      m_filtered.insert(m_filtered.begin() + n, entry);
      m_filtered_slots.insert(m_filtered_slots.begin() + n, entry->keypad_slot);
    }
  } else if (j >= 0) {
    m_filtered.erase(m_filtered.begin() + j);
    m_filtered_slots.erase(m_filtered_slots.begin() + j);
  }
  if (j != n) {
    if (j != -1) send(RefreshKind::filtered_remove, j);
    if (n != -1) send(RefreshKind::filtered_add, n);
  } else if (n != -1) {
    send(RefreshKind::filtered_change, n);
  }

  remove_numbers(entry, old_numbers);
  add_numbers(entry);

  send(RefreshKind::contact_change, 0, id);

  if (entry->favorite) {
    auto it = std::find(m_favorites.begin(), m_favorites.end(), entry);
    if (it != m_favorites.end()) send(RefreshKind::favorite_change, int32_t(it - m_favorites.begin()));
  }

  for (size_t k = 0; k < m_recents.size(); ++k) {
    RecentCall& call = m_recents[k];
    if (call.contact == entry) {
      if (!link_call(k, entry)) {
        call.contact = nullptr;
        call.label.clear();
      }
      send(RefreshKind::recent_change, int32_t(k));
    } else if (link_call(k, entry)) {
      send(RefreshKind::recent_change, int32_t(k));
    }
  }
  log() << tick_count() << u" Document::on_contact_changed() 6 = " << watch.seconds() << u"\n";
}

void Document::on_contact_removed(uint32_t id) {
  log() << tick_count() << u" Document::on_contact_removed()\n";
  ContactEntry* entry = find_entry(id);
  if (entry == nullptr) return;
  const int i = position_in(m_sorted, entry);
  if (i >= 0) {
    m_sorted.erase(m_sorted.begin() + i);
    m_sorted_slots.erase(m_sorted_slots.begin() + i);
    send(RefreshKind::sorted_remove, i);
  }
  const int j = position_in(m_filtered, entry);
  if (j >= 0) {
    m_filtered.erase(m_filtered.begin() + j);
    m_filtered_slots.erase(m_filtered_slots.begin() + j);
    send(RefreshKind::filtered_remove, j);
  }
  for (size_t k = 0; k < m_recents.size(); ++k) {
    if (m_recents[k].contact != entry) continue;
    m_recents[k].contact = nullptr;  // the label stays as it was
    send(RefreshKind::recent_change, int32_t(k));
  }
  remove_numbers(entry, number_keys_of(entry->contact));
  auto fav = std::find(m_favorites.begin(), m_favorites.end(), entry);
  const int favorite_index = fav != m_favorites.end() ? int(fav - m_favorites.begin()) : -1;
  if (fav != m_favorites.end()) {
    m_favorites.erase(fav);
    entry->favorite = false;
  }
  const auto where = m_by_id.at(id);
  m_by_id.erase(id);
  save_favorites(id);
  // The entry is no longer in any list, but listeners may still hold it
  // while they hear of its removal: it goes only once they have.
  if (favorite_index >= 0) send(RefreshKind::favorite_remove, favorite_index, id);
  send(RefreshKind::contact_remove, 0, id);
  free_record(*entry);
  m_contacts.erase(where);
}

void Document::on_call(const RecentCall& call) {
  RecentCall& added = m_recents.emplace_back(call);
  added.index = int(m_recents.size() - 1);
  added.contact = nullptr;
  added.label.clear();
  // The index names the contact; the contact's own fields name the label,
  // exactly as when the contact is added or changed later.
  if (!added.number_key.empty()) {
    auto it = m_number_index.find(packed_number_key(added.number_key));
    if (it != m_number_index.end()) link_call(m_recents.size() - 1, it->second);
  }
  if (m_load_done) send(RefreshKind::recent_add, int32_t(m_recents.size() - 1));
}

void Document::load_favorites() {
  for (ContactEntry* entry : m_favorites) entry->favorite = false;
  m_favorites.clear();
  for (int32_t id : read_favorites(m_favorites_path, *m_store).value_or(std::vector<int32_t>())) {
    ContactEntry* entry = find_entry(uint32_t(id));
    if (entry == nullptr || entry->favorite) continue;
    entry->favorite = true;
    m_favorites.push_back(entry);
  }
}

void Document::save_favorites(uint32_t changed_id) {
  update_favorites_file(m_favorites_path, [&](std::vector<int32_t>& ids) {
    const std::set<int32_t> on_disk(ids.begin(), ids.end());
    std::set<int32_t> taken;
    std::vector<int32_t> out;
    for (const ContactEntry* entry : m_favorites) {
      const int32_t id = int32_t(entry->contact.id);
      if ((on_disk.count(id) || entry->contact.id == changed_id) && taken.insert(id).second) out.push_back(id);
    }
    // Added elsewhere: kept, after ours. Identifiers of no contact are
    // dropped (deleted contacts).
    for (int32_t id : ids) {
      if (uint32_t(id) == changed_id || find_entry(uint32_t(id)) == nullptr) continue;
      if (taken.insert(id).second) out.push_back(id);
    }
    ids = std::move(out);
  }, m_store.get());
}

void Document::on_favorites_changed() { reload_favorites(); }

void Document::reload_favorites() {
  std::vector<ContactEntry*> wanted;
  for (int32_t id : read_favorites(m_favorites_path, *m_store).value_or(std::vector<int32_t>())) {
    ContactEntry* entry = find_entry(uint32_t(id));
    if (entry != nullptr && std::find(wanted.begin(), wanted.end(), entry) == wanted.end()) wanted.push_back(entry);
  }
  // Removals from the back, so that every hint's index is the entry's index
  // at that moment.
  for (size_t i = m_favorites.size(); i-- > 0;) {
    ContactEntry* entry = m_favorites[i];
    if (std::find(wanted.begin(), wanted.end(), entry) != wanted.end()) continue;
    entry->favorite = false;
    m_favorites.erase(m_favorites.begin() + std::ptrdiff_t(i));
    send(RefreshKind::favorite_remove, int32_t(i), entry->contact.id);
  }
  for (ContactEntry* entry : wanted) {
    if (entry->favorite) continue;
    entry->favorite = true;
    size_t index = insertion_index(m_favorites, entry);
    m_favorites.insert(m_favorites.begin() + std::ptrdiff_t(index), entry);
    send(RefreshKind::favorite_add, int32_t(index), entry->contact.id);
  }
}

void Document::add_favorite(uint32_t id) {
  ContactEntry* entry = find_entry(id);
  if (entry == nullptr || entry->favorite) return;
  entry->favorite = true;
  size_t index = insertion_index(m_favorites, entry);
  m_favorites.insert(m_favorites.begin() + std::ptrdiff_t(index), entry);
  save_favorites(id);
  send(RefreshKind::favorite_add, int32_t(index), id);
}

void Document::remove_favorite(uint32_t id) {
  ContactEntry* entry = find_entry(id);
  if (entry == nullptr || !entry->favorite) return;
  auto it = std::find(m_favorites.begin(), m_favorites.end(), entry);
  if (it == m_favorites.end()) return;
  const int32_t index = int32_t(it - m_favorites.begin());
  entry->favorite = false;
  m_favorites.erase(it);
  save_favorites(id);
  send(RefreshKind::favorite_remove, index, id);
}

void Document::bind_contacts() {
  std::set<std::u16string> numbers;
  for (const RecentCall& call : m_recents) numbers.insert(call.number);
  auto number = numbers.begin();
  for (ContactEntry* entry : m_sorted) {
    if (number == numbers.end()) break;
    Contact copy = entry->contact;
    copy.set_value(FieldKind::Mobile, *number);
    m_store->update_contact(entry->contact, copy);
    ++number;
  }
}

}  // namespace teldora
