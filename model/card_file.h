#pragma once
// Card files as other programs write them: a phone's or a web service's
// export holds many vCards in one file, and a contacts folder holds one card
// a file. These helpers split such a file into its cards, byte for byte, and
// give a card without a UID one, for teldora-contacts import and export and
// for the store, which must know when one file holds several contacts.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace teldora {

// The top-level cards of a file, in file order: each from its BEGIN:VCARD
// line to the end of its END:VCARD line (line end included), with cards
// nested inside (2.1 AGENT) kept in their card. Text between cards is not
// part of any. A UTF-16 file is read as UTF-8 text, like the store reads it;
// other bytes are kept as they are. A card whose END:VCARD line is missing
// runs to the end of the file.
std::vector<std::string> split_vcards(std::string_view bytes);

// How many top-level cards the text holds (0 when none).
size_t count_vcards(std::string_view bytes);

// A card made ready for a contacts folder: its UID (trimmed; empty when it
// has none), and whether one was added.
struct PreparedCard {
  std::string bytes;
  std::string uid;
  bool uid_added = false;
};
// The card with a UID line before its END:VCARD line when it has none
// (new_uid), written with the card's own line ends; a card whose last line
// has no line end gets one. Everything else is kept byte for byte.
PreparedCard prepare_card(std::string card, std::string_view new_uid);

// A file name for a card with this UID: the UID + ".vcf" when it is plain
// enough to be one on every file system (letters, digits, '-', '_', '.',
// '@', at most 200 characters, not starting with '.'), else empty.
std::string card_file_name_for_uid(std::string_view uid);

// A new random UID, a version-4 UUID as text.
std::string random_uid();

}  // namespace teldora
