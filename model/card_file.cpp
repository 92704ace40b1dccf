/*
 * Splits the text of a card file into its top-level vCards and readies single cards to be stored
 * one a file. Splitting and counting first bring the bytes to the same text form and then share
 * one line scanner, so they agree on what a card is. Preparing a card leaves its text alone except
 * for a missing last line end and a missing UID. That UID comes from the caller; random_uid can
 * supply one, and a UID can be turned into a file name, which may come back empty.
 */
#include "model/card_file.h"

#include <cstdio>
#include <random>

#include "model/vcard.h"
#include "model/vcard_mapping.h"
#include "platform/clock.h"

namespace teldora {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Whether a physical line (without its line end) is "BEGIN:VCARD" or
// "END:VCARD" (letter case and blanks around the parts ignored).
bool line_is(std::string_view line, std::string_view word) {
  auto trim = [](std::string_view s) {
    while (!s.empty() && (is_blank(s.front()) || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (is_blank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
    return s;
  };
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  std::string_view name = trim(line.substr(0, colon));
  std::string_view value = trim(line.substr(colon + 1));
  auto iequal = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      // Only the line's letters are raised to upper case, so word must be given in upper case: a
      // line "begin:vcard" matches "BEGIN", while a word "Begin" would match nothing.
      char x = a[i] >= 'a' && a[i] <= 'z' ? char(a[i] - 32) : a[i];
      if (x != b[i]) return false;
    }
    return true;
  };
  return iequal(name, word) && iequal(value, "VCARD");
}

// Calls visit(begin, end) with the byte range of each top-level card.
template <typename Visit>
void each_card(std::string_view text, Visit visit) {
  // The number of cards open at this point. With one card nested in another it runs 1, 2, 1, 0,
  // and only the return to 0 reports a card. An END line outside a card is ignored, so the count
  // can't go below zero.
  int depth = 0;
  size_t card_begin = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t eol = text.find('\n', pos);
    const size_t next = eol == std::string_view::npos ? text.size() : eol + 1;
    const std::string_view line = text.substr(pos, (eol == std::string_view::npos ? text.size() : eol) - pos);
    // A folded continuation starts with a blank: never a BEGIN or END line.
    if (!line.empty() && !is_blank(line.front())) {
      if (line_is(line, "BEGIN")) {
        if (depth == 0) card_begin = pos;
        ++depth;
      } else if (depth > 0 && line_is(line, "END")) {
        if (--depth == 0) visit(card_begin, next);
      }
    }
    pos = next;
  }
  if (depth > 0) visit(card_begin, text.size());
}

// The file's text as the store reads it: UTF-16 becomes UTF-8.
std::string card_text(std::string_view bytes) {
  // Latin letters in UTF-16 each carry a zero byte, which ordinary UTF-8 text doesn't have;
  // without one the bytes are copied as they are.
  const bool maybe_utf16 = bytes.size() >= 2 && (bytes.find('\0') != std::string_view::npos);
  return maybe_utf16 ? parse_vcard(bytes).text : std::string(bytes);
}

}  // namespace

std::vector<std::string> split_vcards(std::string_view bytes) {
  const std::string text = card_text(bytes);
  std::vector<std::string> cards;
  each_card(text, [&](size_t begin, size_t end) { cards.emplace_back(text.substr(begin, end - begin)); });
  return cards;
}

size_t count_vcards(std::string_view bytes) {
  const std::string text = card_text(bytes);
  size_t count = 0;
  each_card(text, [&](size_t, size_t) { ++count; });
  return count;
}

PreparedCard prepare_card(std::string card, std::string_view new_uid) {
  PreparedCard out;
  const std::string newline = card.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  // Done before parsing, so that a UID line appended to a card without an END line starts on a
  // line of its own.
  if (!card.empty() && card.back() != '\n') card += newline;
  const VCardText parsed = parse_vcard(card);
  out.uid = read_vcard(parsed).uid;
  if (out.uid.empty() && !new_uid.empty() && parsed.has_card) {
    out.uid = std::string(new_uid);
    out.uid_added = true;
    const size_t at = parsed.has_end ? parsed.card_end : card.size();
    card.insert(at, "UID:" + out.uid + newline);
  }
  out.bytes = std::move(card);
  return out;
}

std::string card_file_name_for_uid(std::string_view uid) {
  if (uid.empty() || uid.size() > 200 || uid.front() == '.') return {};
  for (char c : uid) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '.' || c == '@';
    if (!plain) return {};
  }
  return std::string(uid) + ".vcf";
}

std::string random_uid() {
  std::random_device device;
  std::mt19937_64 engine((uint64_t(device()) << 32) ^ device() ^ tick_count_us());
  uint64_t a = engine();
  uint64_t b = engine();
  // A version-4 UUID.
  a = (a & 0xFFFFFFFFFFFF0FFFULL) | 0x0000000000004000ULL;
  // The top two bits become 10, the variant the UUID standard asks for, so the fourth group starts
  // with 8, 9, a or b.
  b = (b & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;
  char text[40];
  // The first number fills the groups of 8, 4 and 4 digits, the second those of 4 and 12: 36
  // characters with the hyphens, which fit the buffer with the closing zero.
  std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", unsigned(a >> 32), unsigned((a >> 16) & 0xFFFF),
                unsigned(a & 0xFFFF), unsigned(b >> 48), (unsigned long long)(b & 0xFFFFFFFFFFFFULL));
  return text;
}

}  // namespace teldora
