#include "model/contact_index.h"

#include <algorithm>
#include <vector>

#include "platform/utf.h"

namespace teldora {

namespace {
bool parse_u32(std::string_view text, uint32_t& out) {
  if (text.empty() || text.size() > 10) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + uint64_t(c - '0');
  }
  if (v > UINT32_MAX) return false;
  out = uint32_t(v);
  return true;
}
}  // namespace

void ContactIndex::parse(std::string_view text) {
  m_ids.clear();
  m_next = 1;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    size_t space = line.find(' ');
    if (space == std::string_view::npos) continue;
    std::string_view head = line.substr(0, space);
    std::string_view rest = line.substr(space + 1);
    uint32_t value = 0;
    if (head == "next") {
      if (parse_u32(rest, value)) m_next = std::max(m_next, value);
      continue;
    }
    if (!parse_u32(head, value) || value == 0 || rest.empty()) continue;
    m_ids[std::string(rest)] = value;
    if (value >= m_next) m_next = value + 1;
  }
  if (m_next == 0) m_next = 1;
}

std::string ContactIndex::format() const {
  std::vector<std::pair<uint32_t, const std::string*>> items;
  items.reserve(m_ids.size());
  for (const auto& [key, id] : m_ids) items.emplace_back(id, &key);
  std::sort(items.begin(), items.end());
  std::string out = "teldora-contact-ids 1\nnext " + std::to_string(m_next) + "\n";
  for (const auto& [id, key] : items) out += std::to_string(id) + " " + *key + "\n";
  return out;
}

uint32_t ContactIndex::assign(const std::string& key) {
  auto it = m_ids.find(key);
  if (it != m_ids.end()) return it->second;
  uint32_t id = m_next++;
  if (m_next == 0) m_next = 1;  // after 4 billion cards; 0 means "not created"
  m_ids.emplace(key, id);
  return id;
}

void ContactIndex::alias(const std::string& key, uint32_t id) {
  if (id == 0 || key.empty()) return;
  m_ids.emplace(key, id);
  if (id >= m_next) m_next = id + 1;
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
  std::string name = to_utf8(file_name);
  for (char& c : name) {
    if (c == '\n' || c == '\r') c = '?';
  }
  return "F" + name;
}

}  // namespace teldora
