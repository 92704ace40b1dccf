#pragma once
// ContactsListElement: one row of the contacts list (and of the
// favourites), built from the top-level node "ContactsListElement" for the
// contact its view shows at the row's index. Its rich texts "big" and
// "small" get the name in two lines, with what the keypad filter matched in
// the highlight style and the second name part in the secondary style (see
// write_contact_lines).

#include <cstdint>

#include "ui/list_item.h"

namespace teldora {

class Document;
class LoadedSkin;
class RichTextElement;
struct ContactEntry;
struct FilterHighlight;
struct TextStyle;

// What a row reads from the view of its list: which contact an index shows
// (the filtered contacts, the favourites), the skin and the two looks. The
// source outlives its rows.
class ContactRowSource {
 public:
  virtual ~ContactRowSource() = default;
  // The entry at index, or null outside the view's contacts.
  virtual const ContactEntry* row_entry(int32_t index) const = 0;
  virtual Document& document() const = 0;
  virtual const LoadedSkin& skin() const = 0;
  virtual const TextStyle& second_style() const = 0;
  virtual const TextStyle& filtered_style() const = 0;
};

// Writes the entry's two lines for the sort order (0 first name, 1 last
// name, anything else company) with the highlight lengths of the filter.
// A line that gets nothing to say is left as it is.
void write_contact_lines(RichTextElement& big, RichTextElement& small, const ContactEntry& entry,
                         int order, const FilterHighlight& highlight, const TextStyle& second,
                         const TextStyle& filtered);

class ContactsListElement : public ListItem {
 public:
  explicit ContactsListElement(const ContactRowSource& source);
  ~ContactsListElement() override;

  // Rebuilds the row from its node (so that a refresh leaves nothing of the
  // earlier content) and writes the lines of the source's entry at index().
  // Raises NodeNotFoundInSkin without the node, NodeNotFound without "big"
  // or "small".
  void bind(ListElement& list, const ListBindInfo& info) override;

  RichTextElement* big() const { return m_big; }
  RichTextElement* small() const { return m_small; }

 private:
  const ContactRowSource& m_source;
  RichTextElement* m_big = nullptr;
  RichTextElement* m_small = nullptr;
};

}  // namespace teldora
