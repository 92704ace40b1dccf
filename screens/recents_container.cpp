/*
 * Folds the document's call log into rows for a list and calls a row's number back. bind() finds
 * the list, becomes its adapter and has rebuild() make the groups from the whole log; after that,
 * document refreshes change the groups and tell the list. A group holds only the index of its
 * newest call, a count and a direction, so texts and numbers are read from the log when needed and
 * the indexes must stay valid there. The log runs oldest to newest, the rows the other way round.
 */
#include "screens/recents_container.h"

#include <functional>
#include <unordered_map>

#include "actions/actions.h"
#include "foundation/keys.h"
#include "foundation/log.h"
#include "foundation/text.h"
#include "model/contact_entry.h"
#include "model/document.h"
#include "model/recent_call.h"
#include "platform/date_format.h"
#include "screens/recent_texts.h"
#include "screens/recents_list_element.h"
#include "shell/application.h"
#include "shell/language_text.h"
#include "skin/node_exceptions.h"
#include "ui/list_element.h"

namespace teldora {

namespace {

// Calls fold when all three agree: the same local day, the number exactly
// as recorded, and the direction.
struct FoldKey {
  int64_t day;
  int direction;
  // Borrows the call's text, so a key must not outlive the call or a change to the log.
  std::u16string_view number;
  bool operator==(const FoldKey&) const = default;
};

struct FoldKeyHash {
  size_t operator()(const FoldKey& key) const {
    size_t h = std::hash<std::u16string_view>()(key.number);
    // Different keys may mix to the same value, as day 10 with direction 3 and day 11 with
    // direction 0 both give 33; operator== then tells them apart.
    h ^= std::hash<int64_t>()(key.day * 3 + key.direction) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
  }
};

FoldKey fold_key(const RecentCall& call) { return {local_day(call.time), call.direction, call.number}; }

}  // namespace

RecentsContainer::RecentsContainer(const LoadedSkin& skin, Document& document)
    : m_skin(skin), m_document(document) {
  // Refreshes can arrive before bind() has found a list, so the updates below test m_list.
  m_document.add_listener(this);
}

RecentsContainer::~RecentsContainer() {
  // The screen's tree outlives the view; its list must not call back.
  if (m_list) m_list->set_adapter(nullptr);
  m_document.remove_listener(this);
}

void RecentsContainer::bind(Element& screen) {
  // Cleared first, so that a throw below leaves no pointer into the previous tree.
  m_list = nullptr;
  m_container = screen.id() == u"RecentsContainer" ? &screen : screen.find_descendant(u"RecentsContainer");
  if (!m_container) throw NodeNotFound(screen.id(), u"RecentsContainer");
  auto* list = dynamic_cast<ListElement*>(m_container->find_descendant(u"RecentsList"));
  if (!list) throw NodeNotFound(u"RecentsContainer", u"RecentsList");
  m_list = list;
  // Optional, unlike the two nodes above: a skin without it shows nothing for an empty log.
  m_empty = m_container->find_descendant(u"empty");
  m_list->set_adapter(this);
  rebuild();
}

void RecentsContainer::show_empty() {
  if (m_empty) m_empty->set_visible(m_groups.empty());
}

void RecentsContainer::rebuild() {
  // Newest first: the first call of a key is its row's newest, and the
  // rows come out in the order of their newest calls, as if every call had
  // been added in turn and its row moved to the top.
  m_groups.clear();
  const std::vector<RecentCall>& recents = m_document.recents();
  std::unordered_map<FoldKey, size_t, FoldKeyHash> rows;
  rows.reserve(recents.size());
  // The test comes before the decrement, so the unsigned index stops after 0 and an empty log is
  // never entered.
  for (size_t k = recents.size(); k-- > 0;) {
    const RecentCall& call = recents[k];
    // A new key gets the next row number, a known one returns its row. Calls A, B, A of one day
    // and direction give row 0 for A with index 2 and count 2, and row 1 for B.
    auto [at, added] = rows.try_emplace(fold_key(call), m_groups.size());
    // The count starts at 0 because the next line counts this call too.
    if (added) m_groups.push_back({int32_t(k), 0, call.direction});
    ++m_groups[at->second].count;
  }
  // Kept for refresh_day(), which compares it with the clock to notice that the date has changed.
  m_day = local_day(date_format().now());
  show_empty();
  if (m_list) {
    m_list->set_count(int32_t(m_groups.size()));
    m_list->scroll_to(0);
  }
}

// Does for one new call what rebuild() does for all, without resetting the scroll position. The
// index must be that of the newest call, since its row goes to the top.
void RecentsContainer::add_call(int32_t index) {
  const std::vector<RecentCall>& recents = m_document.recents();
  if (index < 0 || size_t(index) >= recents.size()) return;
  const RecentCall& call = recents[size_t(index)];
  const FoldKey key = fold_key(call);
  for (size_t row = 0; row < m_groups.size(); ++row) {
    RecentGroup& group = m_groups[row];
    // The representative stands for its whole group, as the calls folded into it share one key.
    if (fold_key(recents[size_t(group.representative)]) != key) continue;
    group.representative = index;
    ++group.count;
    // A row already on top keeps its place, so only its texts need refreshing.
    if (row == 0) {
      if (m_list) m_list->refresh_item(0);
      return;
    }
    // Copied because erase() leaves the reference pointing at another row or past the end.
    const RecentGroup moved = group;
    m_groups.erase(m_groups.begin() + std::ptrdiff_t(row));
    m_groups.insert(m_groups.begin(), moved);
    if (m_list) {
      // Reported in the order of the change: the old position first, then the top, with the total
      // unchanged.
      m_list->item_removed(int32_t(row));
      m_list->item_inserted(0);
    }
    return;
  }
  m_groups.insert(m_groups.begin(), RecentGroup{index, 1, call.direction});
  // The first call of an empty log hides the "empty" node here.
  show_empty();
  if (m_list) m_list->item_inserted(0);
}

RecentRowTexts RecentsContainer::row_texts(int32_t row) const {
  RecentRowTexts out;
  // An unknown row gives blank texts instead of reading outside the groups.
  if (row < 0 || size_t(row) >= m_groups.size()) return out;
  const RecentGroup& group = m_groups[size_t(row)];
  const RecentCall& call = m_document.recents()[size_t(group.representative)];
  if (call.contact) out.name = recents_name(call.contact->contact);
  // A contact without any name part is named by the number it called from.
  if (out.name.empty()) out.name = call.withheld() ? text(kUnknownCallerKey) : call.number;
  // The label is a text key, looked up in the current language; a number without a contact shows
  // none.
  if (call.contact && !call.label.empty()) out.label = text(call.label);
  if (group.count >= 2) out.count = u" (" + format_int(group.count) + u")";
  out.datetime = call_time_text(date_format(), call.time);
  out.duration = duration_text(call.duration);
  out.direction = group.direction;
  return out;
}

bool RecentsContainer::on_key(const KeyEvent& event) {
  if (!m_list || !m_list->shown()) return false;
  // The talk key calls the highlighted row back, as Enter does.
  if (event.code == KeyCallMake) {
    // A release, or a press with no row highlighted, is left for others to handle.
    if (!event.down || m_list->key_index() < 0) return false;
    // The key counts as handled even if no call could be placed.
    call_back(m_list->key_index());
    return true;
  }
  return m_list->on_key(event);
}

// Returns true only when make_call accepted the number; the talk key and a click both end here.
bool RecentsContainer::call_back(int32_t row) {
  if (row < 0 || size_t(row) >= m_groups.size()) return false;
  const RecentCall& call = m_document.recents()[size_t(m_groups[size_t(row)].representative)];
  // A withheld number has nothing to call back.
  if (call.withheld()) return false;
  log() << u"RecentsContainer: call " << call.number << u"\n";
  if (actions::make_call(call.number)) return true;
  log() << u"RecentsContainer: no phone program took the call\n";
  if (Application* app = Application::instance())
    app->main_window().window().message_box(u"Teldora", text(u"NoPhoneProgram"));
  return false;
}

void RecentsContainer::refresh_day() {
  // Past midnight, yesterday's rows must show a date instead of a time. The rebuild also scrolls
  // back to the top.
  if (local_day(date_format().now()) != m_day) rebuild();
}

void RecentsContainer::on_document_refresh(const RefreshHint& hint) {
  log() << u"RecentsContainer::on_document_refresh()\n";
  switch (hint.kind) {
    case RefreshKind::recent_add:
      log() << u"RecentsContainer::on_document_refresh() - hint.is_recent_add\n";
      add_call(hint.index);
      break;
    case RefreshKind::recent_change:
      // The group's texts are made from its newest call when its row binds.
      for (size_t row = 0; row < m_groups.size(); ++row)
        if (m_groups[row].representative == hint.index && m_list) m_list->refresh_item(int32_t(row));
      break;
    case RefreshKind::load_done:
      log() << u"RecentsContainer::on_document_refresh() - hint.is_load_done\n";
      // A load may replace the log, so the stored indexes are all made anew.
      rebuild();
      break;
    default:
      break;
  }
}

void RecentsContainer::on_item_click(ListElement&, const ListItemClick& click) { call_back(click.index); }

std::unique_ptr<ListItem> RecentsContainer::create_item(ListElement&, int32_t index) {
  if (index < 0 || size_t(index) >= m_groups.size()) return nullptr;
  return std::make_unique<RecentsListElement>(*this);
}

}  // namespace teldora
