/*
 * Looks the managers up afresh on each call, so no pointer is cached here; the settings helpers
 * fall back to fixed values without a live GameSettings.
 */
#include "game/gameplay/Managers.h"

#include "game/ads/AdsHandler.h"
#include "game/audio/SoundAndMusicController.h"
#include "game/frontend/GameSettings.h"

namespace sr::game::managers {

SoundAndMusicController* music() { return SoundAndMusicController::Instance.tryGet(); }

AdsHandler* ads() { return AdsHandler::Instance(); }

float pausedTimeScale() {
  GameSettings* s = GameSettings::Instance.tryGet();
  // The fallback is a thousandth of normal speed, not a full stop.
  return s ? s->pausedTimeScale : 0.001f;
}

float resumedTimeScale() {
  GameSettings* s = GameSettings::Instance.tryGet();
  return s ? s->resumedTimeScale : 1.0f;
}

std::string loadingSceneName() {
  GameSettings* s = GameSettings::Instance.tryGet();
  return s ? s->loadingSceneName : std::string("Loading");
}

}  // namespace sr::game::managers
