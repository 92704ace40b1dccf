#pragma once
// RecentsContainer: the recents tab, the call history newest first as the
// list "RecentsList" inside "RecentsContainer". Calls of one day with the
// same number and the same direction fold into one row with their count;
// a row names the linked contact (or shows the bare number), which of the
// contact's numbers it was, the direction, the date or time and the
// duration. Tapping a row, or Enter on the key highlight, calls the number
// back. Rows follow the Document's hints: a new call joins its row (which
// moves to the top) or makes a new one, a call linked or unlinked renames
// its row, the end of the load rebuilds the list.
//
// An optional "empty" inside the container shows while there are no rows.
// Rows are built from "RecentsListElement": texts "firstlast", "count",
// "datetime", "duration", "phone" and the multi-node "direction" (frames 0
// incoming, 1 missed, 2 outgoing).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/refresh_hint.h"
#include "ui/input_events.h"
#include "ui/list_adapter.h"

namespace teldora {

class Document;
class Element;
class ListElement;
class LoadedSkin;
struct RecentCall;

// One row: the calls folded into it.
struct RecentGroup {
  int32_t representative = -1;  // index in recents of the group's newest call
  int32_t count = 0;            // calls folded into the row
  int direction = 0;            // 0 incoming, 1 missed, 2 outgoing
};

// What a row shows, made when the row is shown.
struct RecentRowTexts {
  std::u16string name;      // the contact's name, else the number
  std::u16string count;     // " (3)" from two calls on, else empty
  std::u16string datetime;  // the time of a call of today, else its date
  std::u16string duration;  // "01:15"
  std::u16string label;     // the text of the linked field's kind ("Mobile"), else empty
  int direction = 0;
};

class RecentsContainer : public DocumentListener, public ListAdapter {
 public:
  // Registers with the Document for its lifetime; skin outlives the view.
  RecentsContainer(const LoadedSkin& skin, Document& document);
  ~RecentsContainer() override;
  RecentsContainer(const RecentsContainer&) = delete;
  RecentsContainer& operator=(const RecentsContainer&) = delete;

  // Finds "RecentsContainer" and inside it "RecentsList" in the screen's
  // (new) tree (NodeNotFound when absent), rebuilds the rows and fills the
  // list.
  void bind(Element& screen);

  Element* container() const { return m_container; }
  ListElement* list() const { return m_list; }
  const std::vector<RecentGroup>& groups() const { return m_groups; }
  // The texts of the row at index; empty texts outside the rows.
  RecentRowTexts row_texts(int32_t row) const;
  const LoadedSkin& skin() const { return m_skin; }

  // Up and Down move the list's highlight, Enter and the talk key call the
  // highlighted row back. True when taken.
  bool on_key(const KeyEvent& event);
  // Calls the number of the row back; a failed hand-off is reported in a
  // message box. False when nothing was handed over.
  bool call_back(int32_t row);
  // Rebuilds the rows when the day changed since they were made, so that
  // yesterday's calls show their date.
  void refresh_day();

  void on_document_refresh(const RefreshHint& hint) override;
  void on_item_click(ListElement& list, const ListItemClick& click) override;
  std::unique_ptr<ListItem> create_item(ListElement& list, int32_t index) override;

 private:
  // Every call of recents folded anew; the list is reset to the rows.
  void rebuild();
  // "empty" shows exactly while there is no row.
  void show_empty();
  // The row of the call: the one of the same day, number and direction,
  // moved to the top, or a new one at the top; the list hears of it.
  void add_call(int32_t index);

  const LoadedSkin& m_skin;
  Document& m_document;
  std::vector<RecentGroup> m_groups;
  int64_t m_day = 0;  // the day the rows were made on
  Element* m_container = nullptr;
  ListElement* m_list = nullptr;
  Element* m_empty = nullptr;
};

}  // namespace teldora
