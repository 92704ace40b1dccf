/*
 * Holds an address book's cards in a map in memory instead of on disk. write and remove first
 * check fail_writes, then go through put and erase, which alter the map and afterwards call the
 * function given to watch, within the same call. put, erase and rename ignore fail_writes, so
 * called directly they can stand for changes by another program.
 */
#include "platform/contact_folder.h"

#include <algorithm>

#include "platform/utf.h"

namespace teldora {

// The shortest name accepted has five characters, such as a.vcf. A.VCF passes too, as ASCII case
// is folded, while .a.vcf and a/b.vcf do not.
bool is_card_name(std::u16string_view name) {
  if (name.size() < 5 || name[0] == u'.') return false;
  if (name.find(u'/') != std::u16string_view::npos) return false;
  std::u16string_view ext = name.substr(name.size() - 4);
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
  return ext[0] == u'.' && lower(ext[1]) == u'v' && lower(ext[2]) == u'c' && lower(ext[3]) == u'f';
}

std::u16string book_key(std::u16string_view real_path) {
  // 64-bit FNV-1a over the UTF-8 bytes. Books are found by this key, so a change to the hash would
  // give existing folders a different one.
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (unsigned char c : to_utf8(real_path)) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  static const char16_t kHex[] = u"0123456789abcdef";
  std::u16string key(16, u'0');
  // Filled from the last digit back, keeping leading zeros: a hash of 0x2f ends in "2f" after
  // fourteen zeros.
  for (int i = 15; i >= 0; --i, hash >>= 4) key[size_t(i)] = kHex[hash & 15];
  return key;
}

MemoryContactFolder::File* MemoryContactFolder::find(std::u16string_view name) {
  auto it = m_files.find(name);
  return it != m_files.end() ? &it->second : nullptr;
}

void MemoryContactFolder::notify(std::u16string text) {
  if (!m_post) return;
  m_post(Message(msg::StoreChange{msg::StoreChange::Source::Cards, std::move(text)}));
}

std::vector<std::u16string> MemoryContactFolder::list() {
  std::vector<std::u16string> names;
  for (const auto& [name, file] : m_files) {
    if (is_card_name(name)) names.push_back(name);
  }
  return names;
}

std::optional<CardStamp> MemoryContactFolder::stamp(std::u16string_view name) {
  File* f = find(name);
  if (f == nullptr || !is_card_name(name)) return std::nullopt;
  return f->stamp;
}

std::optional<std::string> MemoryContactFolder::read(std::u16string_view name, size_t max_bytes) {
  File* f = find(name);
  if (f == nullptr || f->bytes.size() > max_bytes) return std::nullopt;
  return f->bytes;
}

bool MemoryContactFolder::write(std::u16string_view name, std::string_view bytes) {
  if (fail_writes) return false;
  put(name, bytes);
  ++writes;
  return true;
}

FolderOutcome MemoryContactFolder::remove(std::u16string_view name) {
  if (fail_writes) return {false, "the folder refuses changes"};
  if (find(name) == nullptr) return {false, "no such card: " + to_utf8(name)};
  trashed.emplace_back(name);
  erase(name);
  return {true, {}};
}

IndexUpdate MemoryContactFolder::update_index(const std::function<std::string(const std::string&)>& update) {
  if (fail_writes) return IndexUpdate::no_book;
  index = update(index);
  return IndexUpdate::stored;
}

bool MemoryContactFolder::watch(std::function<void(Message)> post) {
  m_post = std::move(post);
  return true;
}

std::u16string MemoryContactFolder::card_path(std::u16string_view name) const {
  return path() + u"/" + std::u16string(name);
}

void MemoryContactFolder::put(std::u16string_view name, std::string_view bytes) {
  File* f = &m_files[std::u16string(name)];
  f->bytes = std::string(bytes);
  // Like a rename over the old file: a new inode and time every time.
  f->stamp = CardStamp{m_clock++, uint64_t(bytes.size()), m_next_inode++};
  if (is_card_name(name)) notify(std::u16string(name));
}

// Notifies even when no such file was there; remove checks for that beforehand.
void MemoryContactFolder::erase(std::u16string_view name) {
  auto it = m_files.find(name);
  if (it != m_files.end()) m_files.erase(it);
  if (is_card_name(name)) notify(std::u16string(name));
}

void MemoryContactFolder::favorites_changed() {
  if (!m_post) return;
  m_post(Message(msg::StoreChange{msg::StoreChange::Source::Favorites, u"favorites.dat"}));
}

void MemoryContactFolder::rename(std::u16string_view from, std::u16string_view to) {
  File* f = find(from);
  if (f == nullptr) return;
  // Moved out first, because erasing the entry destroys what f points to. The stamp goes along, so
  // the file keeps its inode and time under the new name, and a file already at that name is
  // replaced.
  File moved = std::move(*f);
  m_files.erase(m_files.find(from));
  m_files[std::u16string(to)] = std::move(moved);
  // Both names in one text: a slash cannot occur in a card name, so it can part them.
  notify(std::u16string(from) + u"/" + std::u16string(to));
}

}  // namespace teldora
