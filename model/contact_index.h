#pragma once
// The store's identifiers, kept in the book's index file (never in the
// contacts folder) so that they survive restarts, renames and edits by other
// programs, read-only folders included.
//
// A card is known by its UID ("U" + UID), or by its file name ("F" + name)
// when it has none. Identifiers count up from 1 and are never reused: the
// file remembers the next one even after cards are deleted.
//
// File format (UTF-8 text, LF line ends):
//   teldora-contact-ids 1
//   next 43
//   17 Uf81d4fae-7dec-11d0-a765-00a0c91e6bf6
//   18 Fjohn.vcf

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace teldora {

class ContactIndex {
 public:
  // Replaces the table with the file's content; a broken line is skipped.
  void parse(std::string_view text);
  std::string format() const;

  // The identifier of a key, giving it the next free one when it has none.
  uint32_t assign(const std::string& key);
  // Makes key name id as well (a card that got a UID keeps its identifier).
  // Nothing changes when the key already has an identifier.
  void alias(const std::string& key, uint32_t id);
  // The identifier of a key, or 0.
  uint32_t find(const std::string& key) const;
  size_t size() const { return m_ids.size(); }

  static std::string uid_key(std::string_view uid);
  static std::string file_key(std::u16string_view file_name);

 private:
  std::unordered_map<std::string, uint32_t> m_ids;
  uint32_t m_next = 1;
};

}  // namespace teldora
