#pragma once
// Survives scene loads, loads the main menu two seconds after its first
// frame, and then serves the click of the gameplay screen buttons. Callers
// find it by searching the loaded objects and skip the click without one:
//   if (auto* s = world().find<SoundManager>(true)) s->PlayButtonClickedSound();
#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace sr::game {

class SoundManager : public Component {
 public:
  // Restarts the audio source of this object (a running click is restarted, not layered).
  void PlayButtonClickedSound();
  // Loads "MainMenu"; only its own scheduled call uses it.
  void LoadMainmenu();

  void onCreated() override;
  void onFirstFrame() override;

  static void bind(Binder<SoundManager>& b);

 private:
  bool warnedNoSource_ = false;
};

}  // namespace sr::game
