#pragma once
// The contact store: the program's only door to the contacts folder (a vdir
// of vCards). It reads every contact at start-up, re-reads single contacts,
// creates, updates and deletes them, reads photos, and turns the folder's
// change messages into calls on its listener (the Document). It keeps no
// copy of the contacts, only which file holds which identifier.
//
// Writes never change the listener's picture directly: every change, the
// program's own included, comes back as a change message, which the window
// hands to handle_message. So does a change of the book's favorites.dat, by
// this program or another one (on_favorites_changed).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/contact.h"
#include "model/contact_index.h"
#include "model/favorites_file.h"
#include "platform/contact_folder.h"

namespace teldora {

class Bitmap16;
class ContactStoreListener;
class Window;

class ContactStore final : public FavoriteCards {
 public:
  ContactStore(std::unique_ptr<ContactFolder> folder, ContactStoreListener& listener);
  ~ContactStore();
  ContactStore(const ContactStore&) = delete;
  ContactStore& operator=(const ContactStore&) = delete;

  // Starts the change messages: they are posted to the window's queue (or
  // through post) from then on. False when the folder cannot be watched.
  bool logon(Window& window);
  bool logon(std::function<void(Message)> post);

  // The window's message hook. True when the message was the store's own
  // (then the listener has heard of every change it carried).
  bool handle_message(const Message& message);

  // Every contact of the folder, in file-name order. A card that cannot be
  // read (larger than kMaxCardBytes, or refused by the system) is left out
  // and listed in skipped_cards(), with a log line naming its file.
  void load_all(std::vector<Contact>& out);
  // Re-reads names and fields of contact.id; false when there is no such
  // card (contact unchanged).
  bool read(Contact& contact);
  // Writes a new vCard 3.0 file named after a new random UID; on success
  // contact.id is set.
  bool create_contact(Contact& contact);
  // One edit of a contact, written as a read-modify-write of its card:
  // what edited changes against base (the contact as the editor got it:
  // names and fields, compared kind by kind) is written onto the card as it
  // is on disk now, keeping everything else in the file, also what another
  // program changed since base was read. Nothing is written when the edit
  // changes nothing there. A card deleted meanwhile stays deleted: the
  // outcome is gone. The error says why a write failed, naming the card.
  FolderOutcome update_contact(const Contact& base, const Contact& edited);
  // Moves the contact's card to the desktop's trash; the error says why not.
  FolderOutcome delete_contact(uint32_t id);
  // Hands the card file to the desktop (the edit flag cannot be told apart
  // there).
  bool show_in_system(uint32_t id, bool edit);

  // The photo fitted to a box_width × box_height box, or null.
  std::shared_ptr<Bitmap16> load_photo(uint32_t id, int box_width, int box_height);
  // Stores an image file's bytes, unchanged, as the contact's photo.
  // Both change the card as it is on disk now, like update_contact.
  FolderOutcome set_photo(uint32_t id, std::string_view image_bytes);
  FolderOutcome remove_photo(uint32_t id);

  // Debugging aids: count contacts of random words; delete every contact.
  void add_test_contacts(int count);
  void erase_contacts();

  // A card file that was left out, and why ("larger than 32 MB").
  struct SkippedCard {
    std::u16string name;
    std::string reason;
  };
  // The cards the last load_all left out, and those left out since by change
  // messages, in the order met.
  const std::vector<SkippedCard>& skipped_cards() const { return m_skipped; }

  // A file that holds more than one card (an export dropped into the
  // folder): only its first card is a contact; the others are kept in the
  // file on every write, and the file is not deleted with that contact
  // (teldora-contacts import splits it into one card a file).
  struct MultiCardFile {
    std::u16string name;
    size_t cards = 0;
  };
  // Such files among the cards known now, by file name.
  std::vector<MultiCardFile> multi_card_files() const;

  ContactFolder& folder() { return *m_folder; }
  // Why identifiers could not be given out, when the book's index could not
  // be locked, read or written (the cards then come without identifiers);
  // empty when they could.
  const std::string& index_error() const { return m_index_error; }

  // Which card an identifier names, for checking favourites.
  std::string key_of(uint32_t id) const override;
  uint32_t id_of(const std::string& key) const override;

  // The card file of an identifier, or empty.
  std::u16string file_of(uint32_t id) const;

  // Cards bigger than this are not read (a photo of a few megabytes fits).
  static constexpr size_t kMaxCardBytes = 32u * 1024 * 1024;

 private:
  struct Card {
    std::u16string name;
    std::string key;
    CardStamp stamp;
    size_t cards_in_file = 1;
  };
  // What the load keeps of a card until the store and the Document take it
  // over (not its bytes: a big book would hold its whole text twice).
  struct Loaded {
    std::string key;
    Contact contact;
    CardStamp stamp;
    size_t cards_in_file = 1;
  };

  enum class CardRead { Ok, Gone, TooLarge, Unreadable };
  CardRead load_card(std::u16string_view name, Loaded& out);
  // load_card for every name, into the slots of the same index.
  void read_cards(const std::vector<std::u16string>& names, std::vector<Loaded>& cards,
                  std::vector<CardRead>& reads);
  // Notes a card that cannot be read (log line and skipped_cards()).
  void skip_card(const std::u16string& name, CardRead why);
  // Gives keys their identifiers (under the index lock); 0 where that fails.
  std::vector<uint32_t> assign_ids(const std::vector<std::string>& keys);
  // Brings the listener up to date with one file.
  void reconcile(const std::u16string& name);
  void rename(const std::u16string& from, const std::u16string& to);
  void rescan();
  void forget(uint32_t id);
  FolderOutcome write_card(uint32_t id, const std::function<std::string(const std::string&)>& change);

  std::unique_ptr<ContactFolder> m_folder;
  ContactStoreListener& m_listener;
  std::unordered_map<uint32_t, Card> m_cards;
  std::unordered_map<std::u16string, uint32_t> m_by_name;
  std::vector<SkippedCard> m_skipped;
  ContactIndex m_memory_index;  // used only when the folder has no book
  ContactIndex m_index;         // the index as last read (or m_memory_index's copy)
  std::string m_index_error;
};

}  // namespace teldora
