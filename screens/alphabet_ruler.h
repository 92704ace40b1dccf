#pragma once
// AlphabetRuler: the strip of group letters beside the contacts list,
// bound to the skin element "ContactsListRuler". Its touch area is the
// button "ruler_button" (and "ruler_button2" when the skin has one); the
// letters are text labels built from the top-level node "AlphabetRulerText"
// and placed in the table "ruler_table". When not every letter fits, the
// labels sample the letters evenly.
//
// A pen on the ruler is mapped to a letter by its y over the table: the
// table's first pixel row is the first letter, its last row (and anything
// below) the last one. The listener hears the letter while the pen is down
// and once more, not pressed, when it is lifted.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/binding_role.h"

namespace teldora {

class ButtonElement;
class Element;
class LoadedSkin;
class TextElement;

class AlphabetRulerListener {
 public:
  virtual ~AlphabetRulerListener() = default;
  // The pen is on the letter at index of the ruler's letters (pressed), or
  // was lifted there (not pressed). A cancelled press reports not pressed
  // with cancelled set: the pen did not choose anything.
  virtual void ruler_touched(int32_t index, const std::u16string& letter, bool pressed,
                             bool cancelled) = 0;
};

class AlphabetRuler : public ButtonRole {
 public:
  // The skin outlives the ruler; labels are built from label_node.
  AlphabetRuler(const LoadedSkin& skin, std::u16string label_node);
  ~AlphabetRuler() override;
  AlphabetRuler(const AlphabetRuler&) = delete;
  AlphabetRuler& operator=(const AlphabetRuler&) = delete;

  void set_listener(AlphabetRulerListener* listener) { m_listener = listener; }

  // Binds the ruler element: "ruler_button" and "ruler_table" are required
  // (NodeNotFound naming the ruler and the child), "ruler_button2" is
  // optional. Measures one label for the label height. Labels of an
  // earlier binding are forgotten (they went with their tree).
  void bind(Element& ruler);
  // The ruler's letters, in order; lays the labels out.
  void set_letters(std::vector<std::u16string> letters);
  // Makes as many labels as fit the touch button's height (at most one per
  // letter), each showing its sampled letter. Also run when "ruler_button"
  // changes its height.
  void lay_out();

  // The index of the letter at screen row y, or -1 when there are no
  // letters, no labels or the table is less than a pixel high.
  int32_t letter_at(int32_t y) const;

  const std::vector<std::u16string>& letters() const { return m_letters; }
  size_t label_count() const { return m_labels.size(); }
  // The letter label i shows.
  const std::u16string& label_text(size_t i) const;
  int32_t label_height() const { return m_label_height; }
  Element* table() const { return m_table; }
  ButtonElement* button() const { return m_button; }

  // ButtonHandler and ElementObserver of the touch buttons.
  void on_click(Element& button, const ButtonClick& click) override;
  void on_press_changed(Element& button, const ButtonPress& press) override;
  void on_drag(Element& button, ButtonDrag& drag) override;
  void vertical_changed(Element& element) override;

 private:
  void report(int32_t y, bool pressed, bool cancelled);

  const LoadedSkin& m_skin;
  std::u16string m_label_node;
  AlphabetRulerListener* m_listener = nullptr;
  ButtonElement* m_button = nullptr;
  ButtonElement* m_button2 = nullptr;
  Element* m_table = nullptr;
  int32_t m_label_height = 0;
  std::vector<std::u16string> m_letters;
  std::vector<TextElement*> m_labels;  // children of m_table
};

}  // namespace teldora
