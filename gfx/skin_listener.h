#pragma once
// An object that rebuilds itself from the skin after a skin change (the
// screens). It registers with Properties::add_listener when made and
// removes itself before it goes; Properties never owns a listener.

namespace teldora {

class Properties;

class SkinListener {
 public:
  virtual ~SkinListener() = default;
  virtual void reload_skin(Properties& properties) = 0;
};

}  // namespace teldora
