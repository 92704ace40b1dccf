#pragma once
// ReloadScreen: pushed as an overlay after a language or skin switch. On its
// first tick (the screen below shows dimmed) it has every screen rebuild
// from the skin object, with the new skin or the new texts, and then pops
// itself. It has no skin node and no children.

#include "ui/element.h"

namespace teldora {

class LoadedSkin;

class ReloadScreen : public Element {
 public:
  explicit ReloadScreen(LoadedSkin& skin);

  void tick(double seconds) override;

 private:
  LoadedSkin& m_skin;
  bool m_reloaded = false;
};

}  // namespace teldora
