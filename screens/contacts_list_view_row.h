#pragma once
// ContactsListElement: one row of the contacts list, built from the
// top-level node "ContactsListElement" for the filtered contact at its
// index. Its rich texts "big" and "small" get the name in two lines, with
// what the keypad filter matched in the highlight style and the second name
// part in the secondary style (see write_contact_lines).

#include "ui/list_item.h"

namespace teldora {

class ContactsListView;
class RichTextElement;
struct ContactEntry;
struct FilterHighlight;
struct TextStyle;

// Writes the entry's two lines for the sort order (0 first name, 1 last
// name, anything else company) with the highlight lengths of the filter.
// A line that gets nothing to say is left as it is.
void write_contact_lines(RichTextElement& big, RichTextElement& small, const ContactEntry& entry,
                         int order, const FilterHighlight& highlight, const TextStyle& second,
                         const TextStyle& filtered);

class ContactsListElement : public ListItem {
 public:
  explicit ContactsListElement(const ContactsListView& view);
  ~ContactsListElement() override;

  // Rebuilds the row from its node (so that a refresh leaves nothing of the
  // earlier content) and writes the lines of the filtered entry at index().
  // Raises NodeNotFoundInSkin without the node, NodeNotFound without "big"
  // or "small".
  void bind(ListElement& list, const ListBindInfo& info) override;

  RichTextElement* big() const { return m_big; }
  RichTextElement* small() const { return m_small; }

 private:
  const ContactsListView& m_view;
  RichTextElement* m_big = nullptr;
  RichTextElement* m_small = nullptr;
};

}  // namespace teldora
