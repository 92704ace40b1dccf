#pragma once
// Told after an element's placement changed; screens observe the elements
// they bind. Both notifications do nothing unless overridden.

namespace teldora {

class Element;

class ElementObserver {
 public:
  virtual ~ElementObserver() = default;
  // After the element's x or width changed.
  virtual void horizontal_changed(Element& element) { (void)element; }
  // After its y or height changed.
  virtual void vertical_changed(Element& element) { (void)element; }
};

}  // namespace teldora
