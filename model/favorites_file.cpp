#include "model/favorites_file.h"

#include "foundation/key_value_file.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "platform/fs.h"

namespace teldora {

std::vector<int32_t> read_favorites_file(const std::u16string& path) {
  std::vector<int32_t> ids;
  KeyValueFile file;
  if (path.empty() || !file.load(path)) return ids;
  const int32_t count = file.int_value(u"count");
  // The loop is bounded by the highest "f" key the file has, so a hand-made
  // count of two billion costs nothing; the keys beyond it would read as 0.
  int32_t limit = 0;
  for (const auto& [key, value] : file.entries()) {
    if (key.size() < 2 || key.size() > 11 || key[0] != u'f') continue;
    bool digits = true;
    for (size_t k = 1; k < key.size(); ++k) digits &= key[k] >= u'0' && key[k] <= u'9';
    if (!digits) continue;
    int32_t index = KeyValueFile::parse_int(std::u16string_view(key).substr(1));
    if (index >= limit) limit = index + 1;
  }
  for (int32_t i = 0; i < count && i < limit; ++i) {
    ids.push_back(file.int_value(u"f" + format_int(i)));
  }
  return ids;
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
  std::u16string folder = parent_folder(path);
  if (!folder.empty() && !fs::is_folder(folder)) fs::make_folders(folder, 0700);
  return fs::replace_file(path, format_favorites(ids));
}

bool update_favorites_file(const std::u16string& path, const std::function<void(std::vector<int32_t>&)>& change) {
  if (path.empty()) return false;
  std::u16string folder = parent_folder(path);
  if (!folder.empty() && !fs::is_folder(folder)) fs::make_folders(folder, 0700);
  fs::FileLock lock(path + u".lock");
  if (!lock.locked()) return false;
  const std::vector<int32_t> on_disk = read_favorites_file(path);
  std::vector<int32_t> ids = on_disk;
  change(ids);
  if (ids == on_disk && fs::exists(path)) return true;
  return fs::replace_file(path, format_favorites(ids));
}

}  // namespace teldora
