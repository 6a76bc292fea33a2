#include "game/frontend/LoadingManager.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/tween.h"
#include "engine/prefs/pref_store.h"
#include "game/core/prefs_keys.h"
#include "game/frontend/ad_calls.h"
#include "game/core/scene_names.h"

namespace sr::game {

double LoadingManager::waitFor(std::string_view sceneName) {
  if (sceneName == scenes::GamePlay) return 12.0;
  if (sceneName == scenes::MainMenu || sceneName == scenes::LevelSelection || sceneName == scenes::VehicleSelection)
    return 8.0;
  return -1.0;
}

void LoadingManager::onFirstFrame() {
  // A hand-edited store may hold a number here; the store answers the default then, and we say so.
  const auto kind = Prefs::current().kindOf(keys::SceneToLoad.name);
  if (kind && *kind != PrefKind::Text) {
    Log::warning("Stored SceneToLoad is of kind " + std::string(prefKindName(*kind)) + ", not text; read as " +
                 std::string(keys::SceneToLoad.fallback));
  }
  LoadScene(keys::SceneToLoad.get());
}

void LoadingManager::LoadScene(std::string sceneName) {
  // One hand-over per visit: a second request replaces the first, whose
  // load stays held and is dropped with this scene.
  if (running_ != 0) stopSequence(running_);
  running_ = startSequence(loadAsychronously(std::move(sceneName)));
}

void LoadingManager::HideLoading() {
  askAds("the top banner", [](AdsHandler& ads) { ads.ShowBannerOnTop(); });
}

Image* LoadingManager::line() const { return LoadingLine->object().getComponent<Image>(); }

Sequence LoadingManager::loadAsychronously(std::string sceneName) {
  sceneName_ = sceneName;
  Image* fill = line();
  if (fill) fill->setFillAmount(0.0f);
  Log::error("wHAT IS scene name " + sceneName);
  const double wait = waitFor(sceneName);
  // Any other name keeps the player here with an empty line.
  if (wait < 0.0) co_return;

  // Real time like the wait, so the line is full when the target appears
  // whatever the time scale.
  if (fill) Tweens::fillAmount(*fill, 1.0f, wait).useRealTime();
  operation_ = world().loadSceneAsync(sceneName);
  operation_->allowActivation = false;
  askAds("the large banner", [](AdsHandler& ads) { ads.ShowLargeBanner(); });

  waiting_ = true;
  co_await realSeconds(wait);
  waiting_ = false;

  operation_->allowActivation = true;
  HideLoading();
  operation_.reset();
}

}  // namespace sr::game
