#include "model/contact_store.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <random>
#include <thread>

#include "foundation/log.h"
#include "gfx/bitmap16.h"
#include "model/card_file.h"
#include "model/contact_store_listener.h"
#include "model/photo_fit.h"
#include "model/vcard.h"
#include "model/vcard_mapping.h"
#include "platform/clock.h"
#include "platform/launcher.h"
#include "platform/utf.h"

namespace teldora {

namespace {

std::string random_word() {
  static std::mt19937 engine(std::random_device{}());
  std::string word;
  for (int i = 0; i < 10; ++i) word.push_back(char('a' + engine() % 26));
  return word + "##F";
}

// Puts on current the parts that edited changes against base: the name
// parts and the fields, kind by kind (a field missing counts as empty).
// Parts the edit leaves alone keep current's value.
void apply_edit(const Contact& base, const Contact& edited, Contact& current) {
  if (edited.first_name != base.first_name) current.first_name = edited.first_name;
  if (edited.last_name != base.last_name) current.last_name = edited.last_name;
  if (edited.company != base.company) current.company = edited.company;
  // Fields the edit adds go to the end in the edit's order.
  auto apply = [&](FieldKind kind) {
    std::u16string value = edited.value(kind);
    if (value != base.value(kind)) current.set_value(kind, std::move(value));
  };
  for (const ContactField& field : edited.fields) apply(field.kind);
  for (const ContactField& field : base.fields) {
    if (edited.field(field.kind) == nullptr) apply(field.kind);
  }
}

void log_branch(const char16_t* text, const Stopwatch& watch) {
  log() << tick_count() << u" " << text << watch.seconds() << u"\n";
}

}  // namespace

ContactStore::ContactStore(std::unique_ptr<ContactFolder> folder, ContactStoreListener& listener)
    : m_folder(std::move(folder)), m_listener(listener) {}

ContactStore::~ContactStore() = default;

bool ContactStore::logon(Window& window) {
  Window* target = &window;
  return logon([target](Message message) { target->post(std::move(message)); });
}

bool ContactStore::logon(std::function<void(Message)> post) { return m_folder->watch(std::move(post)); }

ContactStore::CardRead ContactStore::load_card(std::u16string_view name, Loaded& out) {
  CardBytes card = m_folder->read_card(name, kMaxCardBytes);
  switch (card.status) {
    case CardBytes::Status::gone: return CardRead::Gone;
    case CardBytes::Status::too_large: return CardRead::TooLarge;
    case CardBytes::Status::unreadable: return CardRead::Unreadable;
    case CardBytes::Status::ok: break;
  }
  out.stamp = card.stamp;
  const VCardText text = parse_vcard_file(std::move(card.bytes));
  VCardReading reading = read_vcard(text);
  out.contact = std::move(reading.contact);
  // More than an END:VCARD line after the first card: an export of several.
  out.cards_in_file = 1;
  if (text.has_end && text.text.size() - text.card_end > 16) {
    out.cards_in_file = std::max<size_t>(1, count_vcards(text.text));
    if (out.cards_in_file > 1) {
      log() << tick_count() << u" ContactStore: the file " << host_name_for_people(std::u16string(name))
            << u" holds " << from_utf8(std::to_string(out.cards_in_file)) << u" cards; only the first is shown\n";
    }
  }
  out.key = ContactIndex::uid_key(reading.uid);
  if (out.key.empty()) out.key = ContactIndex::file_key(name);
  return CardRead::Ok;
}

void ContactStore::skip_card(const std::u16string& name, CardRead why) {
  std::string reason = why == CardRead::TooLarge
                           ? "larger than " + std::to_string(kMaxCardBytes >> 20) + " MB"
                           : std::string("cannot be read");
  log() << tick_count() << u" ContactStore skipped the card " << host_name_for_people(name) << u": "
        << from_utf8(reason) << u"\n";
  m_skipped.push_back(SkippedCard{name, std::move(reason)});
}

std::vector<uint32_t> ContactStore::assign_ids(const std::vector<std::string>& keys) {
  std::vector<uint32_t> ids;
  // No card, nothing to keep: an empty folder gets no book.
  if (keys.empty()) return ids;
  const IndexUpdate update = m_folder->update_index([&](const std::string& current) {
    ContactIndex index;
    index.parse(current);
    ids.clear();
    for (const std::string& key : keys) ids.push_back(index.assign(key));
    std::string text = index.format();
    m_index = std::move(index);
    return text;
  });
  if (update == IndexUpdate::stored) {
    m_index_error.clear();
    return ids;
  }
  ids.clear();
  if (update == IndexUpdate::failed) {
    // Numbers made up now would name other people's cards in the book's
    // favourites and in the command-line tool: none at all instead.
    m_index_error = m_folder->last_error();
    if (m_index_error.empty()) m_index_error = "the identifier index cannot be used";
    ids.assign(keys.size(), 0);
    return ids;
  }
  // No book to keep them in: the identifiers hold for this run only.
  for (const std::string& key : keys) ids.push_back(m_memory_index.assign(key));
  m_index = m_memory_index;
  return ids;
}

std::string ContactStore::key_of(uint32_t id) const {
  auto it = m_cards.find(id);
  return it != m_cards.end() ? it->second.key : std::string();
}

uint32_t ContactStore::id_of(const std::string& key) const {
  if (uint32_t id = m_index.find(key)) return id;
  // A card the index was not read for yet (identifiers given out while the
  // index could not be written).
  for (const auto& [id, card] : m_cards) {
    if (card.key == key) return id;
  }
  return 0;
}

void ContactStore::read_cards(const std::vector<std::u16string>& names, std::vector<Loaded>& cards,
                              std::vector<CardRead>& reads) {
  // Reading and taking apart a card touches nothing but its own slots, so a
  // big book is read by a few threads at once where the folder allows it,
  // each taking the next batch of cards; the outcome is the same as in order.
  constexpr size_t kBatch = 64;
  const size_t most = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
  const size_t workers = m_folder->reads_in_parallel() ? std::min(most, names.size() / (4 * kBatch)) : 0;
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t first; (first = next.fetch_add(kBatch)) < names.size();) {
      const size_t last = std::min(first + kBatch, names.size());
      for (size_t i = first; i < last; ++i) reads[i] = load_card(names[i], cards[i]);
    }
  };
  std::vector<std::thread> helpers;
  for (size_t t = 1; t < workers; ++t) helpers.emplace_back(work);
  work();
  for (std::thread& helper : helpers) helper.join();
}

void ContactStore::load_all(std::vector<Contact>& out) {
  out.clear();
  m_cards.clear();
  m_by_name.clear();
  m_skipped.clear();
  // The cards are read in the folder's own order, which a disk reads
  // fastest, and then taken in the order of their names.
  std::vector<std::u16string> names = m_folder->list();
  std::vector<Loaded> cards(names.size());
  std::vector<CardRead> reads(names.size());
  read_cards(names, cards, reads);
  // Name order, with the first four units of each name packed into one
  // number that settles most comparisons without a visit to the strings
  // (a name shorter than four is padded with 0, which no unit is below).
  std::vector<std::pair<uint64_t, size_t>> ranked(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    uint64_t prefix = 0;
    for (size_t k = 0; k < 4; ++k) prefix = prefix << 16 | (k < names[i].size() ? uint64_t(names[i][k]) : 0);
    ranked[i] = {prefix, i};
  }
  std::sort(ranked.begin(), ranked.end(), [&](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : names[a.second] < names[b.second];
  });
  std::vector<size_t> order(names.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = ranked[i].second;
  std::vector<std::string> keys;
  keys.reserve(names.size());
  for (size_t i : order) {
    if (reads[i] == CardRead::Ok) keys.push_back(cards[i].key);
    else if (reads[i] != CardRead::Gone) skip_card(names[i], reads[i]);
  }
  std::vector<uint32_t> ids = assign_ids(keys);
  // Two files with one UID (a copied card): the later file is known by its
  // name instead, so identifiers stay unique.
  std::vector<size_t> duplicates;
  std::vector<std::string> duplicate_keys;
  {
    // (identifier, place in name order): sorted, every item after the
    // first of its identifier is a later file. One array rather than a hash
    // table of a node a card, which would leave its holes in the heap.
    std::vector<std::pair<uint32_t, size_t>> given;
    given.reserve(keys.size());
    size_t k = 0;
    for (size_t n = 0; n < order.size(); ++n) {
      const size_t i = order[n];
      if (reads[i] != CardRead::Ok) continue;
      uint32_t id = ids.size() > k ? ids[k] : 0;
      ++k;
      cards[i].contact.id = id;
      if (id != 0) given.emplace_back(id, n);
    }
    std::sort(given.begin(), given.end());
    std::vector<size_t> later;
    for (size_t g = 1; g < given.size(); ++g) {
      if (given[g].first == given[g - 1].first) later.push_back(given[g].second);
    }
    std::sort(later.begin(), later.end());
    for (size_t n : later) {
      duplicates.push_back(order[n]);
      duplicate_keys.push_back(ContactIndex::file_key(names[order[n]]));
    }
  }
  if (!duplicates.empty()) {
    std::vector<uint32_t> more = assign_ids(duplicate_keys);
    for (size_t d = 0; d < duplicates.size() && d < more.size(); ++d) {
      cards[duplicates[d]].contact.id = more[d];
      cards[duplicates[d]].key = duplicate_keys[d];
    }
  }
  out.reserve(keys.size());
  m_cards.reserve(keys.size());
  m_by_name.reserve(keys.size());
  for (size_t n = 0; n < order.size(); ++n) {
    const size_t i = order[n];
    m_listener.on_load_progress(int(n + 1), int(order.size()));
    // A card that cannot be read is no row at all: one without a name or an
    // identifier could not be shown, edited or deleted.
    if (reads[i] != CardRead::Ok) continue;
    Loaded& card = cards[i];
    if (card.contact.id == 0) {
      out.emplace_back();
      continue;
    }
    const uint32_t id = card.contact.id;
    m_by_name[names[i]] = id;
    m_cards.insert_or_assign(id, Card{std::move(names[i]), std::move(card.key), card.stamp, card.cards_in_file});
    out.push_back(std::move(card.contact));
  }
}

bool ContactStore::read(Contact& contact) {
  auto it = m_cards.find(contact.id);
  if (it == m_cards.end()) return false;
  Loaded loaded;
  if (load_card(it->second.name, loaded) != CardRead::Ok) return false;
  contact.first_name = std::move(loaded.contact.first_name);
  contact.last_name = std::move(loaded.contact.last_name);
  contact.company = std::move(loaded.contact.company);
  contact.fields = std::move(loaded.contact.fields);
  return true;
}

bool ContactStore::create_contact(Contact& contact) {
  const std::string uid = random_uid();
  const std::u16string name = from_utf8(uid) + u".vcf";
  std::vector<uint32_t> ids = assign_ids({ContactIndex::uid_key(uid)});
  if (ids.empty() || ids[0] == 0) return false;
  if (!m_folder->write(name, new_vcard(contact, uid, vcard_timestamp(std::chrono::system_clock::now())))) {
    return false;
  }
  contact.id = ids[0];
  return true;
}

FolderOutcome ContactStore::write_card(uint32_t id, const std::function<std::string(const std::string&)>& change) {
  auto it = m_cards.find(id);
  if (it == m_cards.end()) return {false, "no contact " + std::to_string(id), true};
  return m_folder->rewrite(it->second.name, kMaxCardBytes, change);
}

FolderOutcome ContactStore::update_contact(const Contact& base, const Contact& edited) {
  // Fixed before the card is read: a rewrite may read it more than once.
  const VCardEdit stamp{random_uid(), vcard_timestamp(std::chrono::system_clock::now())};
  return write_card(edited.id, [&](const std::string& bytes) {
    VCardText card = parse_vcard(bytes);
    Contact merged = read_vcard(card).contact;
    apply_edit(base, edited, merged);
    // A card without UID gets one with its first write by Teldora.
    std::string updated = update_vcard(card, merged, stamp);
    // An unchanged card keeps its bytes, even when it was stored as UTF-16.
    return updated == card.text ? bytes : updated;
  });
}

FolderOutcome ContactStore::delete_contact(uint32_t id) {
  auto it = m_cards.find(id);
  if (it == m_cards.end()) return {false, "no contact " + std::to_string(id)};
  if (it->second.cards_in_file > 1) {
    // Trashing the file would take the other cards with it.
    return {false, to_utf8(host_name_for_people(it->second.name)) + " holds " +
                       std::to_string(it->second.cards_in_file) +
                       " cards; split it into one card a file (teldora-contacts import) to delete one"};
  }
  return m_folder->remove(it->second.name);
}

std::vector<ContactStore::MultiCardFile> ContactStore::multi_card_files() const {
  std::vector<MultiCardFile> files;
  for (const auto& [id, card] : m_cards) {
    if (card.cards_in_file > 1) files.push_back({card.name, card.cards_in_file});
  }
  std::sort(files.begin(), files.end(), [](const MultiCardFile& a, const MultiCardFile& b) { return a.name < b.name; });
  return files;
}

bool ContactStore::show_in_system(uint32_t id, bool) {
  auto it = m_cards.find(id);
  if (it == m_cards.end()) return false;
  return launcher().open(m_folder->card_path(it->second.name));
}

std::shared_ptr<Bitmap16> ContactStore::load_photo(uint32_t id, int box_width, int box_height) {
  auto it = m_cards.find(id);
  if (it == m_cards.end()) return nullptr;
  std::optional<std::string> bytes = m_folder->read(it->second.name, kMaxCardBytes);
  if (!bytes) return nullptr;
  std::string image;
  if (!vcard_photo(parse_vcard(*bytes), image)) return nullptr;
  return make_contact_photo(image, box_width, box_height);
}

FolderOutcome ContactStore::set_photo(uint32_t id, std::string_view image_bytes) {
  if (image_bytes.empty()) return {false, "no image"};
  return write_card(id, [&](const std::string& bytes) {
    VCardText card = parse_vcard(bytes);
    return card.has_card ? set_vcard_photo(card, image_bytes) : bytes;
  });
}

FolderOutcome ContactStore::remove_photo(uint32_t id) {
  return write_card(id, [&](const std::string& bytes) {
    VCardText card = parse_vcard(bytes);
    std::string updated = set_vcard_photo(card, "");
    return updated == card.text ? bytes : updated;
  });
}

void ContactStore::add_test_contacts(int count) {
  for (int i = 0; i < count; ++i) {
    Contact c;
    c.first_name = from_utf8(random_word());
    c.last_name = from_utf8(random_word());
    c.company = from_utf8(random_word());
    // 22 field kinds and the three names: 25 text properties.
    for (int kind = to_int(FieldKind::Mobile); kind <= to_int(FieldKind::PagerNumber); ++kind)
      c.set_value(FieldKind(kind), from_utf8(random_word()));
    if (!create_contact(c)) break;
  }
}

void ContactStore::erase_contacts() {
  log() << tick_count() << u" START DELETE\n";
  std::vector<std::u16string> names = m_folder->list();
  std::sort(names.begin(), names.end());
  for (size_t i = 0; i < names.size(); ++i) {
    log() << tick_count() << u" Delete contact: " << uint32_t(i) << u"\n";
    m_folder->remove(names[i]);
  }
  log() << tick_count() << u" END DELETE\n";
}

std::u16string ContactStore::file_of(uint32_t id) const {
  auto it = m_cards.find(id);
  return it != m_cards.end() ? it->second.name : std::u16string();
}

void ContactStore::forget(uint32_t id) {
  auto it = m_cards.find(id);
  if (it == m_cards.end()) return;
  m_by_name.erase(it->second.name);
  m_cards.erase(it);
}

bool ContactStore::handle_message(const Message& message) {
  const msg::StoreChange* change = message.as<msg::StoreChange>();
  if (!change) return false;
  if (change->source == msg::StoreChange::Source::Favorites) {
    m_listener.on_favorites_changed();
    return true;
  }
  const std::u16string& text = change->change;
  size_t slash = text.find(u'/');
  if (text.empty()) {
    rescan();
  } else if (slash != std::u16string::npos) {
    rename(text.substr(0, slash), text.substr(slash + 1));
  } else {
    reconcile(text);
  }
  return true;
}

void ContactStore::rescan() {
  std::vector<std::u16string> names = m_folder->list();
  std::sort(names.begin(), names.end());
  std::vector<std::u16string> known;
  for (const auto& [name, id] : m_by_name) {
    if (!std::binary_search(names.begin(), names.end(), name)) known.push_back(name);
  }
  std::sort(known.begin(), known.end());
  for (const std::u16string& name : known) reconcile(name);
  for (const std::u16string& name : names) reconcile(name);
}

void ContactStore::reconcile(const std::u16string& name) {
  Stopwatch watch;
  auto known = m_by_name.find(name);
  // The card left the lists (if it was in them).
  auto drop = [&] {
    if (known == m_by_name.end()) return;
    const uint32_t id = known->second;
    forget(id);
    m_listener.on_contact_removed(id);
    log_branch(u"PIM_ITEM_DELETED_LOCAL = ", watch);
  };
  std::optional<CardStamp> stamp = m_folder->stamp(name);
  if (!stamp) {
    drop();
    return;
  }
  if (known != m_by_name.end() && m_cards[known->second].stamp == *stamp) return;

  Loaded loaded;
  const CardRead read = load_card(name, loaded);
  if (read == CardRead::TooLarge || (read != CardRead::Ok && known == m_by_name.end())) {
    // A card that cannot be read is no contact: one that grew too large
    // leaves the lists, a new one never joins them. One that vanished
    // meanwhile is reported by its own message.
    if (read != CardRead::Gone) skip_card(name, read);
    drop();
    return;
  }
  if (read != CardRead::Ok) {
    // A known card unreadable for a moment (replaced while read): it keeps
    // its identifier and is read again when asked.
    loaded = Loaded{};
    loaded.key = m_cards[known->second].key;
    loaded.stamp = *stamp;
  }
  if (known != m_by_name.end()) {
    const uint32_t id = known->second;
    Card& card = m_cards[id];
    if (loaded.key != card.key) {
      // Edited in place with a new UID: the file keeps its identifier.
      m_folder->update_index([&](const std::string& current) {
        ContactIndex index;
        index.parse(current);
        index.alias(loaded.key, id);
        std::string text = index.format();
        m_index = std::move(index);
        return text;
      });
      card.key = loaded.key;
    }
    card.stamp = loaded.stamp;
    card.cards_in_file = loaded.cards_in_file;
    m_listener.on_contact_changed(id);
    log_branch(u"PIM_ITEM_CHANGED_LOCAL = ", watch);
    return;
  }

  std::vector<uint32_t> ids = assign_ids({loaded.key});
  uint32_t id = ids.empty() ? 0 : ids[0];
  auto holder = m_cards.find(id);
  if (id != 0 && holder != m_cards.end()) {
    if (!m_folder->stamp(holder->second.name)) {
      // The old file is gone: the card was moved to this name.
      m_by_name.erase(holder->second.name);
      holder->second.name = name;
      holder->second.stamp = loaded.stamp;
      m_by_name[name] = id;
      m_listener.on_contact_changed(id);
      log_branch(u"PIM_ITEM_CHANGED_LOCAL = ", watch);
      return;
    }
    // A copy of another card with the same UID: known by its file name.
    loaded.key = ContactIndex::file_key(name);
    ids = assign_ids({loaded.key});
    id = ids.empty() ? 0 : ids[0];
    if (m_cards.count(id)) return;
  }
  if (id == 0) return;
  m_cards[id] = Card{name, loaded.key, loaded.stamp, loaded.cards_in_file};
  m_by_name[name] = id;
  loaded.contact.id = id;
  m_listener.on_contact_added(std::move(loaded.contact));
  log_branch(u"PIM_ITEM_CREATED_LOCAL = ", watch);
}

void ContactStore::rename(const std::u16string& from, const std::u16string& to) {
  auto known = m_by_name.find(from);
  if (known == m_by_name.end() || from == to) {
    reconcile(from);
    reconcile(to);
    return;
  }
  const uint32_t id = known->second;
  // A card renamed over another one replaces it.
  auto target = m_by_name.find(to);
  if (target != m_by_name.end() && target->second != id) {
    const uint32_t replaced = target->second;
    forget(replaced);
    m_listener.on_contact_removed(replaced);
  }
  m_by_name.erase(from);
  m_by_name[to] = id;
  Card& card = m_cards[id];
  card.name = to;
  // Its stamp is cleared so that the next look reports it as changed.
  card.stamp = CardStamp{-1, 0, 0};
  reconcile(to);
}

}  // namespace teldora
