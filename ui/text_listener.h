#pragma once
// Told after each change of an edit box's text.

namespace teldora {

class EditElement;

class TextListener {
 public:
  virtual ~TextListener() = default;
  virtual void text_changed(EditElement& edit) = 0;
};

}  // namespace teldora
