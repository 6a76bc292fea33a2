#pragma once
// "Is there a manager?", answered in one place. The managers live in the
// first scene's objects and are kept across loads; a scene run on its own (a
// test fixture, `--scene GamePlay`, a garage opened directly) has none of them:
// each helper answers nullptr and the caller skips its call, so a missing
// manager never ends a start sequence or a button half-way. The `...For`
// forms also say what was skipped, in one warning line per call.
#include <string>
#include <string_view>

namespace sr::game {
class SoundAndMusicController;
class AdsHandler;
}  // namespace sr::game

namespace sr::game::managers {

SoundAndMusicController* music();  // SoundAndMusicController.Instance, if live
AdsHandler* ads();                 // AdsHandler.Instance, if registered

// The same, warning "No sound controller for <purpose>" / "No ad handler to <purpose>" when absent.
SoundAndMusicController* musicFor(std::string_view purpose);
AdsHandler* adsTo(std::string_view purpose);

// GameSettings.Instance's values, or their defaults without one.
float pausedTimeScale();
float resumedTimeScale();
std::string loadingSceneName();

}  // namespace sr::game::managers
