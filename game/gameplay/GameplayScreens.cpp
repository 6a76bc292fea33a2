/*
 * Handles the pause, result and dialog buttons of the driving screen, fades a black image and
 * moves a marker along a row of arrows. Pausing and resuming switch the pause screen, the time
 * scale, the level controller's ad timer and the banner together. Leaving the scene goes one way:
 * the stored level is changed if needed, the target is handed to the loading scene, and the time
 * scale is put back. The fader runs as a sequence over frames, and a delayed call switches its
 * image off once it is clear.
 */
#include "game/gameplay/GameplayScreens.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/graphic.h"
#include "game/ads/AdsHandler.h"
#include "game/audio/SoundManager.h"
#include "game/core/prefs_keys.h"
#include "game/core/scene_names.h"
#include "game/gameplay/GameController.h"
#include "game/frontend/Managers.h"

namespace sr::game {

// --- pause and result buttons ---

void GamePlayButtonHandler::onCreated() {
  Soundmanager.reset(world().find<SoundManager>(true));
  totalLevels = keys::TotalLevels.get(keys::kNextLevelTotalDefault);
}

void GamePlayButtonHandler::click() {
  if (Soundmanager) Soundmanager->PlayButtonClickedSound();
}

void GamePlayButtonHandler::PauseBtnClicked() {
  click();
  // A missing pause screen is only logged: the time scale, the ad timer and the ads are still
  // handled as for any pause.
  if (pauseScreen) {
    pauseScreen->setActive(true);
  } else {
    Log::error("Pause Screen Missing!!!");
  }
  Time::setTimeScale(managers::pausedTimeScale());
  if (GameController::Instance) GameController::Instance->advirtismentTimer.Stop();
  if (auto* a = managers::ads()) a->ShowLargeBanner();
  if (auto* a = managers::ads()) a->AdmobThenVantix();
}

void GamePlayButtonHandler::ResumeBtnClicked() {
  click();
  if (pauseScreen) {
    pauseScreen->setActive(false);
  } else {
    Log::error("Pause Screen Missing!!!");
  }
  Time::setTimeScale(managers::resumedTimeScale());
  if (GameController::Instance) {
    GameController::Instance->advirtismentTimer.Reset();
    GameController::Instance->advirtismentTimer.Start();
  }
  if (auto* a = managers::ads()) a->ShowBannerOnTop();
}

void GamePlayButtonHandler::leaveFor(std::string_view target) {
  scenes::handOver(target, managers::loadingSceneName());
  // The time scale outlives the pause screen, so without this line a scene left while paused would
  // pass its paused speed on to the next one.
  Time::setTimeScale(managers::resumedTimeScale());
}

void GamePlayButtonHandler::NextLevelBtnClicked() {
  click();
  // The selected level is stored by environment, so the step below moves on only in the
  // environment being played.
  IntKey level = environmentKeysOrTerrain(keys::EnvironmentType.get()).selectedLevel;
  // A stored total of 0 or less still leaves level 0 to play.
  int last = std::max(totalLevels - 1, 0);
  // With 10 levels last is 9: level 4 moves on to 5, while 9 would become 10 and stays 9, so the
  // last level is played again. A negative stored level comes out as 0.
  level.set(std::clamp(level.get() + 1, 0, last));
  leaveFor("GamePlay");
}

void GamePlayButtonHandler::RestartBtnClicked() {
  click();
  leaveFor("GamePlay");
}

void GamePlayButtonHandler::BackToHomeBtnClicked() {
  click();
  leaveFor("MainMenu");
  if (auto* a = managers::ads()) a->admobonly();
}

void GamePlayButtonHandler::bind(Binder<GamePlayButtonHandler>& b) {
  b.field("car", &GamePlayButtonHandler::car)
      .field("pauseScreen", &GamePlayButtonHandler::pauseScreen)
      .readOnly("totalLevels", &GamePlayButtonHandler::totalLevels)
      .readOnly("Soundmanager", &GamePlayButtonHandler::Soundmanager);
  b.op("PauseBtnClicked", &GamePlayButtonHandler::PauseBtnClicked)
      .op("ResumeBtnClicked", &GamePlayButtonHandler::ResumeBtnClicked)
      .op("NextLevelBtnClicked", &GamePlayButtonHandler::NextLevelBtnClicked)
      .op("RestartBtnClicked", &GamePlayButtonHandler::RestartBtnClicked)
      .op("BackToHomeBtnClicked", &GamePlayButtonHandler::BackToHomeBtnClicked);
}

// --- dialogs ---

void ObjectiveScreenDisabler::OnStartButtonClicked() {
  if (ObjectiveScreen) ObjectiveScreen->setActive(false);
}

void ObjectiveScreenDisabler::bind(Binder<ObjectiveScreenDisabler>& b) {
  b.field("ObjectiveScreen", &ObjectiveScreenDisabler::ObjectiveScreen);
  b.op("OnStartButtonClicked", &ObjectiveScreenDisabler::OnStartButtonClicked);
}

void GameplayKeyDisabler::onFirstFrame() {
  if (KeyScreen) KeyScreen->setActive(true);
}

void GameplayKeyDisabler::DisbletheKeyScreen() {
  if (KeyScreen) KeyScreen->setActive(false);
}

void GameplayKeyDisabler::bind(Binder<GameplayKeyDisabler>& b) {
  b.field("KeyScreen", &GameplayKeyDisabler::KeyScreen);
  b.op("DisbletheKeyScreen", &GameplayKeyDisabler::DisbletheKeyScreen);
}

void GamePlayRateUsHandler::showRateUsDialog() {
  if (!RateUsPrefeb) {
    Log::error("GamePlayRateUsHandler: no rate-us dialog to show");
    return;
  }
  Rateusdialogue.reset(world().spawn(RateUsPrefeb));
  // At a thousandth of normal speed one second of game time lasts about 1000 real seconds, so the
  // game all but stands still behind the dialog.
  Time::setTimeScale(0.001);
}

void GamePlayRateUsHandler::bind(Binder<GamePlayRateUsHandler>& b) {
  b.field("RateUsPrefeb", &GamePlayRateUsHandler::RateUsPrefeb)
      .readOnly("Rateusdialogue", &GamePlayRateUsHandler::Rateusdialogue)
      .readOnly("gamepayrateuscount", &GamePlayRateUsHandler::gamepayrateuscount);
  b.op("showRateUsDialog", &GamePlayRateUsHandler::showRateUsDialog);
}

// --- fader ---

void FadeInandFadeOut::setAlpha(float a) {
  alpha_ = a;
  if (!BlackoutImage) return;
  if (auto* image = BlackoutImage->getComponent<Graphic>()) image->color = Color(0.0f, 0.0f, 0.0f, a);
}

// Fading in means that the black comes in: the image is switched on first, then goes from clear to
// opaque.
void FadeInandFadeOut::StartFadingIn() {
  if (BlackoutImage) BlackoutImage->setActive(true);
  FadeImage(false);
}

void FadeInandFadeOut::StartFadingOut() {
  FadeImage(true);
  // Fading to clear takes about 0.1 + 1 seconds, so the image is already clear when it is switched
  // off at 2 seconds; a delay shorter than the fade would cut it off.
  invoke("DisabletheImageNow", 2.0);
}

void FadeInandFadeOut::DisabletheImageNow() {
  if (BlackoutImage) BlackoutImage->setActive(false);
}

void FadeInandFadeOut::FadeImage(bool fadeAway) { startSequence(fade(fadeAway)); }

// Changes the alpha by each frame's length, so a fade takes about a second at any frame rate. With
// frames of 0.25 s fading away shows 1, 0.75, 0.5, 0.25, 0 and stops when the next step falls
// below 0. A step past the end is not shown, so other frame lengths can finish slightly short of 0
// or 1.
Sequence FadeInandFadeOut::fade(bool fadeAway) {
  if (fadeAway) {
    co_await seconds(0.1);
    float a = 1.0f;
    setAlpha(a);
    co_await nextFrame();
    for (a -= static_cast<float>(Time::deltaTime()); a >= 0.0f; a -= static_cast<float>(Time::deltaTime())) {
      setAlpha(a);
      co_await nextFrame();
    }
  } else {
    float a = 0.0f;
    setAlpha(a);
    co_await nextFrame();
    for (a += static_cast<float>(Time::deltaTime()); a <= 1.0f; a += static_cast<float>(Time::deltaTime())) {
      setAlpha(a);
      co_await nextFrame();
    }
  }
}

void FadeInandFadeOut::bind(Binder<FadeInandFadeOut>& b) {
  b.field("BlackoutImage", &FadeInandFadeOut::BlackoutImage).readOnly("alpha", &FadeInandFadeOut::alpha_);
  b.op("StartFadingIn", &FadeInandFadeOut::StartFadingIn)
      .op("StartFadingOut", &FadeInandFadeOut::StartFadingOut)
      .op("DisabletheImageNow", &FadeInandFadeOut::DisabletheImageNow)
      .op("FadeImage", &FadeInandFadeOut::FadeImage);
}

void BlackoutImageHandler::Hide() { object().setActive(false); }

void BlackoutImageHandler::bind(Binder<BlackoutImageHandler>& b) { b.op("Hide", &BlackoutImageHandler::Hide); }

// --- demonstration path ---

void DemoPathShowing::onFirstFrame() {
  LengthofPatharrows = static_cast<int>(PathArrows.size());
  startSequence(walk());
  Log::error("PathArrows are" + std::to_string(LengthofPatharrows));
}

Sequence DemoPathShowing::walk() {
  while (true) {
    // Without arrows there is nothing to walk (and no wait to yield on).
    if (LengthofPatharrows <= 0 || PathArrows.empty()) co_return;
    while (i < LengthofPatharrows) {
      // LengthofPatharrows was counted on the first frame; if the list is shorter by now, the
      // index passes its second without moving the marker.
      if (static_cast<std::size_t>(i) < PathArrows.size()) {
        const Ref<SceneObject>& arrow = PathArrows[static_cast<std::size_t>(i)];
        if (GlowingArrow && arrow) {
          GlowingArrow->setPosition(arrow->position() + Vec3(0.0f, 0.001f, 0.0f));
          GlowingArrow->setRotation(arrow->rotation());
        }
      }
      ++i;
      co_await seconds(1.0);
    }
    i = 0;
  }
}

void DemoPathShowing::bind(Binder<DemoPathShowing>& b) {
  b.field("GlowingArrow", &DemoPathShowing::GlowingArrow)
      .field("PathArrows", &DemoPathShowing::PathArrows)
      .readOnly("LengthofPatharrows", &DemoPathShowing::LengthofPatharrows)
      .readOnly("i", &DemoPathShowing::i);
}

}  // namespace sr::game
