#pragma once
// The first scene's hand-over: the main menu one second after launch, with the
// launch marked fresh so the menu shows the app-open advertisement.
#include "engine/core/reflect.h"

namespace sr::game {

class SplashHandler : public Component {
 public:
  void onFirstFrame() override;
  void LoadScene();

  static void bind(Binder<SplashHandler>& b) { b.op("LoadScene", &SplashHandler::LoadScene); }
};

}  // namespace sr::game
