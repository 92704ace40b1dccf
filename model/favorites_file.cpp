#include "model/favorites_file.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "foundation/key_value_file.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "platform/fs.h"

namespace teldora {

namespace {

// Far beyond any real list (a favourite takes about 20 bytes).
constexpr uint64_t kMostBytes = 8u * 1024 * 1024;
constexpr std::string_view kKeysHeader = "teldora-favorite-cards 1";

enum class Read { missing, read, failed };

Read read_bytes(const std::u16string& path, std::string& out) {
  out.clear();
  if (!fs::stamp(path)) return Read::missing;
  fs::NativeFile file(path, fs::OpenMode::Read, 0644, fs::LetterCase::Exact);
  if (!file.is_open()) return Read::failed;
  const uint64_t size = file.size();
  if (size > kMostBytes) return Read::failed;
  out.resize(size_t(size));
  if (size != 0 && file.read(out.data(), out.size()) != out.size()) return Read::failed;
  return Read::read;
}

// The index of a key "f" + decimal as the writer spells it (no sign, no
// leading zero), or -1.
int64_t favorite_index(std::u16string_view key) {
  if (key.size() < 2 || key.size() > 11 || key[0] != u'f') return -1;
  if (key[1] == u'0' && key.size() > 2) return -1;
  int64_t index = 0;
  for (size_t k = 1; k < key.size(); ++k) {
    if (key[k] < u'0' || key[k] > u'9') return -1;
    index = index * 10 + (key[k] - u'0');
  }
  return index;
}

std::u16string keys_path(const std::u16string& path) { return path + u".keys"; }

// The records of path + ".keys": identifier → card key. Empty when missing
// or unreadable (the favourites are then taken as they stand).
std::map<uint32_t, std::string> read_keys(const std::u16string& path) {
  std::map<uint32_t, std::string> keys;
  std::string bytes;
  if (read_bytes(keys_path(path), bytes) != Read::read) return keys;
  std::string_view text = bytes;
  if (text.substr(0, kKeysHeader.size()) != kKeysHeader) return keys;
  for_each_line(text, [&](std::string_view line) {
    const size_t space = line.find(' ');
    if (space == 0 || space > 10 || space + 1 >= line.size()) return;
    const std::optional<uint64_t> id = parse_decimal(line.substr(0, space));
    if (!id || *id == 0 || *id > UINT32_MAX) return;
    keys.emplace(uint32_t(*id), std::string(line.substr(space + 1)));
  });
  return keys;
}

// The records of ids, and of the identifiers still listed in the file
// being replaced (old_ids) as they were: a reader that comes between the two
// writes reads the old list against the new records.
std::string format_keys(const std::vector<int32_t>& ids, const std::vector<int32_t>& old_ids,
                        const std::map<uint32_t, std::string>& old_records, const FavoriteCards& cards) {
  std::map<uint32_t, std::string> records;
  for (int32_t id : ids) {
    std::string key = cards.key_of(uint32_t(id));
    if (!key.empty()) records[uint32_t(id)] = std::move(key);
  }
  for (int32_t id : old_ids) {
    auto old = old_records.find(uint32_t(id));
    if (old != old_records.end()) records.insert(*old);
  }
  std::string out = std::string(kKeysHeader) + "\n";
  for (const auto& [id, key] : records) out += std::to_string(id) + " " + key + "\n";
  return out;
}

std::vector<int32_t> checked(const std::vector<int32_t>& ids, const std::map<uint32_t, std::string>& keys,
                             const FavoriteCards& cards) {
  std::vector<int32_t> out;
  out.reserve(ids.size());
  for (int32_t id : ids) {
    auto record = keys.find(uint32_t(id));
    if (record == keys.end()) {
      out.push_back(id);
      continue;
    }
    // The card it was pinned for, under whatever identifier it has now.
    const uint32_t now = cards.id_of(record->second);
    if (now != 0 && !cards.key_of(now).empty()) out.push_back(int32_t(now));
  }
  return out;
}

bool make_parent(const std::u16string& path) {
  std::u16string folder = parent_folder(path);
  return folder.empty() || fs::is_folder(folder) || fs::make_folders(folder, 0700);
}

}  // namespace

std::optional<std::vector<int32_t>> read_favorites_file(const std::u16string& path) {
  std::vector<int32_t> ids;
  if (path.empty()) return ids;
  std::string bytes;
  const Read read = read_bytes(path, bytes);
  if (read == Read::failed) return std::nullopt;
  if (bytes.empty()) return ids;
  const KeyValueFile::Map entries = KeyValueFile::parse_text(KeyValueFile::decode(bytes));
  auto count_entry = entries.find(std::u16string_view(u"count"));
  if (count_entry == entries.end()) return std::nullopt;
  const int64_t count = KeyValueFile::parse_int(count_entry->second);
  // The keys present, not the count claimed: a hand-made count of two
  // billion costs nothing.
  std::vector<std::pair<int64_t, int32_t>> listed;
  for (const auto& [key, value] : entries) {
    const int64_t index = favorite_index(key);
    if (index >= 0 && index < count) listed.emplace_back(index, KeyValueFile::parse_int(value));
  }
  std::sort(listed.begin(), listed.end());
  ids.reserve(listed.size());
  for (const auto& item : listed) ids.push_back(item.second);
  return ids;
}

std::optional<std::vector<int32_t>> read_favorites(const std::u16string& path, const FavoriteCards& cards) {
  std::optional<std::vector<int32_t>> ids = read_favorites_file(path);
  if (!ids) return ids;
  return checked(*ids, read_keys(path), cards);
}

std::string format_favorites(const std::vector<int32_t>& ids) {
  std::u16string text = u"count=" + format_int(int64_t(ids.size())) + u"\n";
  for (size_t i = 0; i < ids.size(); ++i) {
    text += u"f" + format_int(int64_t(i)) + u"=" + format_int(ids[i]) + u"\n";
  }
  std::string bytes = "\xFF\xFE";
  bytes.reserve(2 + text.size() * 2);
  for (char16_t c : text) {
    bytes.push_back(char(c & 0xFF));
    bytes.push_back(char(c >> 8));
  }
  return bytes;
}

bool write_favorites_file(const std::u16string& path, const std::vector<int32_t>& ids) {
  if (path.empty()) return false;
  make_parent(path);
  return fs::replace_file(path, format_favorites(ids), 0600, fs::LetterCase::Exact);
}

bool update_favorites_file(const std::u16string& path, const std::function<void(std::vector<int32_t>&)>& change,
                           const FavoriteCards* cards) {
  if (path.empty()) return false;
  make_parent(path);
  fs::FileLock lock(path + u".lock", 0600, fs::FileLock::kSharedWaitMs);
  if (!lock.locked()) return false;
  const std::optional<std::vector<int32_t>> on_disk = read_favorites_file(path);
  if (!on_disk) return false;
  const std::map<uint32_t, std::string> records = cards ? read_keys(path) : std::map<uint32_t, std::string>();
  std::vector<int32_t> ids = cards ? checked(*on_disk, records, *cards) : *on_disk;
  change(ids);
  if (cards) {
    // The records go first, so that every favourite listed has its record
    // when the list is read.
    const std::string keys = format_keys(ids, *on_disk, records, *cards);
    std::string old_keys;
    if ((read_bytes(keys_path(path), old_keys) != Read::read || old_keys != keys) &&
        !fs::replace_file(keys_path(path), keys, 0600, fs::LetterCase::Exact)) {
      return false;
    }
  }
  if (ids == *on_disk && fs::stamp(path)) return true;
  return fs::replace_file(path, format_favorites(ids), 0600, fs::LetterCase::Exact);
}

}  // namespace teldora
