/*
 * Fills a strip with as many letter labels as its height allows and turns a pen position on it
 * back into a letter. bind finds the parts and measures one label; lay_out then matches the labels
 * to the room and letters, and runs again when either changes. Touches take another path: the
 * button's press and drag callbacks go through report, which asks letter_at and tells the
 * listener. Pointing uses the full list of letters, so a letter without a label can still be
 * chosen.
 */
#include "screens/alphabet_ruler.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "gfx/loaded_skin.h"
#include "skin/node_exceptions.h"
#include "ui/button_element.h"
#include "ui/element.h"
#include "ui/text_element.h"

namespace teldora {

namespace {

// label_text returns it by reference, so it has to outlive the call.
const std::u16string kNoLetter;

// A label built from the label node; NodeNotFoundInSkin when there is none.
std::unique_ptr<TextElement> make_label(const LoadedSkin& skin, const std::u16string& node) {
  auto label = std::make_unique<TextElement>();
  if (!label->load_from_named_node(skin, node)) throw NodeNotFoundInSkin(node);
  return label;
}

}  // namespace

AlphabetRuler::AlphabetRuler(const LoadedSkin& skin, std::u16string label_node)
    : m_skin(skin), m_label_node(std::move(label_node)) {}

AlphabetRuler::~AlphabetRuler() = default;

void AlphabetRuler::bind(Element& ruler) {
  auto* button = dynamic_cast<ButtonElement*>(ruler.find_descendant(u"ruler_button"));
  if (!button) throw NodeNotFound(ruler.id(), u"ruler_button");
  Element* table = ruler.find_descendant(u"ruler_table");
  if (!table) throw NodeNotFound(ruler.id(), u"ruler_table");
  // Labels made for another tree went with it; those of this very table
  // (bound again) are kept and reused.
  if (table != m_table) m_labels.clear();
  // Stored only after both required children are found, so a NodeNotFound leaves the earlier
  // binding as it was.
  m_button = button;
  m_table = table;
  m_button->set_handler(this);
  m_button->set_observer(this);
  m_button2 = dynamic_cast<ButtonElement*>(ruler.find_descendant(u"ruler_button2"));
  if (m_button2) m_button2->set_handler(this);

  // Built only to be measured, and never put in the tree.
  std::unique_ptr<TextElement> sample = make_label(m_skin, m_label_node);
  m_label_height = sample->natural_y().natural;
  lay_out();
}

void AlphabetRuler::set_letters(std::vector<std::u16string> letters) {
  m_letters = std::move(letters);
  lay_out();
}

void AlphabetRuler::lay_out() {
  if (!m_table || !m_button) return;
  const int32_t borders = m_table->border_min().y + m_table->border_max().y;
  const int32_t room = std::max(0, m_button->h() - borders);
  size_t count = 0;
  // A button 200 high with borders of 4 and labels of 15 has room for 196 / 15 = 13. A label
  // height below 1 gives no labels and avoids dividing by zero.
  if (m_label_height >= 1) count = std::min(m_letters.size(), size_t(room / m_label_height));

  while (m_labels.size() > count) {
    m_labels.back()->detach();  // and deleted with the returned owner
    m_labels.pop_back();
  }
  const SkinNode node = m_skin.find_node(m_label_node);
  while (m_labels.size() < count) {
    std::unique_ptr<TextElement> label = make_label(m_skin, m_label_node);
    m_labels.push_back(label.get());
    m_table->add_child(std::move(label), m_table->child_count(), m_skin, node, u"text");
  }
  for (size_t i = 0; i < count; ++i) {
    // Spreads the labels over the list: 26 letters on 10 labels show indexes 0, 2, 5, 7 and so on
    // up to 23. With a label for each letter the index is simply i.
    m_labels[i]->set_own_text(m_letters[i * m_letters.size() / count]);
  }
  m_table->invalidate_measures_up();
}

int32_t AlphabetRuler::letter_at(int32_t y) const {
  if (m_letters.empty() || m_labels.empty() || !m_table || m_table->h() < 1) return -1;
  const int64_t n = int64_t(m_letters.size());
  // 64 bits: a tall table times many letters must not overflow.
  const int64_t index = int64_t(y - m_table->y()) * n / m_table->h();
  // For a table at y 10, 260 high, with 26 letters, row 45 gives 35 * 26 / 260 = 3. Rows above the
  // table clamp to the first letter.
  return int32_t(std::clamp<int64_t>(index, 0, n - 1));
}

const std::u16string& AlphabetRuler::label_text(size_t i) const {
  return i < m_labels.size() ? m_labels[i]->text() : kNoLetter;
}

void AlphabetRuler::on_click(Element&, const ButtonClick&) {
  // The release has already been reported through on_press_changed.
}

void AlphabetRuler::on_press_changed(Element& button, const ButtonPress& press) {
  auto* touched = dynamic_cast<ButtonElement*>(&button);
  if (!touched) return;
  // A cancelled press is reported as lifted even if the button still reads as pressed.
  report(press.y, touched->pressed() && !press.cancelled, press.cancelled);
}

void AlphabetRuler::on_drag(Element&, ButtonDrag& drag) { report(drag.y, true, false); }

void AlphabetRuler::vertical_changed(Element& element) {
  if (&element == m_button) lay_out();
}

void AlphabetRuler::report(int32_t y, bool pressed, bool cancelled) {
  if (!m_listener) return;
  const int32_t index = letter_at(y);
  if (index < 0) {
    // Nothing to point at; a hint shown earlier must still go away.
    if (!pressed) m_listener->ruler_touched(-1, kNoLetter, false, true);
    return;
  }
  m_listener->ruler_touched(index, m_letters[size_t(index)], pressed, cancelled);
}

}  // namespace teldora
