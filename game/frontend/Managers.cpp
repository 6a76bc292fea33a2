/*
 * Looks up the sound controller, the ad handler and the game settings for callers that must also
 * work without them. Each call asks the instance again and keeps no pointer, so a manager that
 * comes or goes is noticed at the next call.
 */
#include "game/frontend/Managers.h"

#include <string>

#include "engine/core/log.h"
#include "game/ads/AdsHandler.h"
#include "game/audio/SoundAndMusicController.h"
#include "game/frontend/GameSettings.h"

namespace sr::game::managers {

SoundAndMusicController* music() { return SoundAndMusicController::Instance.tryGet(); }

AdsHandler* ads() { return AdsHandler::Instance(); }

SoundAndMusicController* musicFor(std::string_view purpose) {
  SoundAndMusicController* m = music();
  if (!m) Log::warning("No sound controller for " + std::string(purpose));
  return m;
}

AdsHandler* adsTo(std::string_view purpose) {
  AdsHandler* a = ads();
  if (!a) Log::warning("No ad handler to " + std::string(purpose));
  return a;
}

float pausedTimeScale() {
  GameSettings* s = GameSettings::Instance.tryGet();
  // The fallbacks here and below repeat the defaults in GameSettings; change both together.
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
