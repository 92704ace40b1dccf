#pragma once
// An object that rebuilds itself from the skin after a skin change (the
// screens). It registers with LoadedSkin::add_listener when made and
// removes itself before it goes; LoadedSkin never owns a listener.

namespace teldora {

class LoadedSkin;

class SkinListener {
 public:
  virtual ~SkinListener() = default;
  virtual void reload_skin(LoadedSkin& properties) = 0;
};

}  // namespace teldora
