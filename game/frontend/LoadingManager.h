#pragma once
// The loading scene: loads the scene named under "SceneToLoad" in the
// background with its activation held, fills the progress line for a fixed
// stretch of real time (12 s before gameplay, 8 s before the other screens)
// and only then lets the target appear. The large banner covers the wait.
#include <memory>
#include <string>

#include "engine/core/reflect.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"

namespace sr {
class SceneLoad;
}

namespace sr::game {

class LoadingManager : public Component {
 public:
  // Scene data kept for the layout; no operation reads them.
  Ref<SceneObject> loadingScreen;
  Ref<Slider> slider;
  Ref<Text> loadingText;
  // The progress line: the fill amount of the image on it is the visible progress.
  Ref<RectTransform> LoadingLine;

  void onFirstFrame() override;
  void LoadScene(std::string sceneName);
  void HideLoading();

  // How long the loading screen stays up before sceneName, or a negative
  // value for a name the loading scene does not load.
  static double waitFor(std::string_view sceneName);

  static void bind(Binder<LoadingManager>& b) {
    b.field("loadingScreen", &LoadingManager::loadingScreen)
        .field("slider", &LoadingManager::slider)
        .field("loadingText", &LoadingManager::loadingText)
        .field("LoadingLine", &LoadingManager::LoadingLine);
    b.readOnly("sceneName", &LoadingManager::sceneName_).readOnly("waiting", &LoadingManager::waiting_);
    b.op("LoadScene", &LoadingManager::LoadScene).op("HideLoading", &LoadingManager::HideLoading);
  }

 private:
  Sequence loadAsychronously(std::string sceneName);
  Image* line() const;

  std::shared_ptr<SceneLoad> operation_;
  SequenceId running_ = 0;
  std::string sceneName_;
  bool waiting_ = false;
};

}  // namespace sr::game
