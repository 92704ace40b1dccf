#include "model/contact_index.h"

#include <algorithm>
#include <charconv>
#include <vector>

#include "foundation/text.h"
#include "platform/utf.h"

namespace teldora {

void ContactIndex::parse(std::string_view text) {
  m_ids.clear();
  m_used.clear();
  m_next = 1;
  uint64_t stated_next = 1;
  // A line a key: the tables are sized once.
  const size_t lines = size_t(std::count(text.begin(), text.end(), '\n'));
  m_ids.reserve(lines);
  m_used.reserve(lines);
  for_each_line(text, [&](std::string_view line) {
    size_t space = line.find(' ');
    if (space == std::string_view::npos) return;
    std::string_view head = line.substr(0, space);
    std::string_view rest = line.substr(space + 1);
    if (head == "next") {
      std::optional<uint64_t> value = parse_decimal(rest);
      if (value && *value <= uint64_t(kLastId) + 1) stated_next = std::max(stated_next, *value);
      return;
    }
    std::optional<uint64_t> value = parse_decimal(head);
    if (!value || *value == 0 || *value > kLastId || rest.empty()) return;
    // Even a key listed twice (it keeps its first identifier) has spent
    // the second one.
    m_next = std::max(m_next, *value + 1);
    if (m_ids.emplace(std::string(rest), uint32_t(*value)).second) m_used.insert(uint32_t(*value));
  });
  m_next = std::max(m_next, stated_next);
}

std::string ContactIndex::format() const {
  std::vector<std::pair<uint32_t, const std::string*>> items;
  items.reserve(m_ids.size());
  for (const auto& [key, id] : m_ids) items.emplace_back(id, &key);
  std::sort(items.begin(), items.end(),
            [](const auto& a, const auto& b) { return a.first != b.first ? a.first < b.first : *a.second < *b.second; });
  std::string out = "teldora-contact-ids 1\nnext " + std::to_string(m_next) + "\n";
  size_t size = out.size();
  for (const auto& item : items) size += 12 + item.second->size();
  out.reserve(size);
  for (const auto& [id, key] : items) {
    char digits[16];
    const auto written = std::to_chars(digits, digits + sizeof digits, id);
    out.append(digits, written.ptr);
    out += ' ';
    out += *key;
    out += '\n';
  }
  return out;
}

uint32_t ContactIndex::next() const {
  if (m_next <= kLastId) return uint32_t(m_next);
  // The range is spent (a damaged file claimed its top): the lowest
  // identifier no key holds. With kLastId keys at most this always ends.
  uint32_t id = 1;
  while (m_used.count(id)) ++id;
  return id;
}

uint32_t ContactIndex::assign(const std::string& key) {
  auto it = m_ids.find(key);
  if (it != m_ids.end()) return it->second;
  const uint32_t id = next();
  m_ids.emplace(key, id);
  m_used.insert(id);
  if (m_next <= kLastId) ++m_next;
  return id;
}

void ContactIndex::alias(const std::string& key, uint32_t id) {
  if (id == 0 || id > kLastId || key.empty()) return;
  if (!m_ids.emplace(key, id).second) return;
  m_used.insert(id);
  m_next = std::max(m_next, uint64_t(id) + 1);
}

uint32_t ContactIndex::find(const std::string& key) const {
  auto it = m_ids.find(key);
  return it != m_ids.end() ? it->second : 0;
}

std::string ContactIndex::uid_key(std::string_view uid) {
  // Line breaks would break the file; such a UID is not usable as a key.
  if (uid.empty() || uid.find_first_of("\r\n") != std::string_view::npos) return {};
  return "U" + std::string(uid);
}

std::string ContactIndex::file_key(std::u16string_view file_name) {
  std::string name = to_host_bytes(file_name);
  for (char& c : name) {
    if (c == '\n' || c == '\r') c = '?';
  }
  return "F" + name;
}

}  // namespace teldora
