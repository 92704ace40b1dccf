/*
 * Turns a folder search into a list of paths: the file finder reports matches to a visitor, which
 * appends them to a vector. A separate test recognises the splash skin by its file name.
 */
#include "shell/catalog_listing.h"

#include "foundation/file.h"
#include "foundation/paths.h"

namespace teldora {

namespace {

class Collector : public FileVisitor {
 public:
  explicit Collector(std::vector<std::u16string>& out) : m_out(out) {}
  bool on_file(const std::u16string& path) override {
    m_out.push_back(path);
    return true;
  }
  bool on_folder(const std::u16string&) override { return true; }

 private:
  // A reference, so the vector must outlive the collector; list_catalog_files declares it first.
  std::vector<std::u16string>& m_out;
};

}  // namespace

std::vector<std::u16string> list_catalog_files(const std::u16string& folder,
                                               const std::u16string& pattern) {
  std::vector<std::u16string> paths;
  Collector collector(paths);
  // A folder pattern that no folder matches: sub-folders are not visited.
  find_files(collector, folder, pattern, u"do_not_search", false);
  return paths;
}

bool is_splash_skin(const std::u16string& path) { return to_lower(base_name(path)) == u"splash"; }

}  // namespace teldora
