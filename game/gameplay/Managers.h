#pragma once
// The managers other subsystems own, as the gameplay scene reaches them. A
// gameplay scene run on its own (a test fixture, `--scene GamePlay`) has none
// of them loaded: each helper answers nullptr and the caller skips its call,
// so a missing manager never ends a start sequence or a button half-way.
#include <string>

namespace sr::game {
class SoundAndMusicController;
class AdsHandler;
}  // namespace sr::game

namespace sr::game::managers {

SoundAndMusicController* music();  // SoundAndMusicController.Instance, if live
AdsHandler* ads();                 // AdsHandler.Instance, if registered

// GameSettings.Instance's values, or their defaults without one.
float pausedTimeScale();
float resumedTimeScale();
std::string loadingSceneName();

}  // namespace sr::game::managers
