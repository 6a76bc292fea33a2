#pragma once
// Calls from the gameplay scene into the managers other subsystems own (the
// music controller, the sound manager, the ad façade, the scene settings).
// They are reached by their registered type names, so a gameplay scene run on
// its own (a test fixture, `--scene GamePlay`) plays without them: a missing
// manager skips the call. Each call names its manager's operation exactly.
#include <string>
#include <string_view>

namespace sr::game::managers {

// SoundAndMusicController.Instance.<op>() when a controller is loaded.
void music(std::string_view op);
// The first loaded SoundManager's PlayButtonClickedSound(); false when there is none.
bool buttonClick();
// AdsHandler.Instance.<op>() when a façade is loaded.
void ads(std::string_view op);

// GameSettings.Instance's values, or their defaults without one.
float pausedTimeScale();
float resumedTimeScale();
std::string loadingSceneName();

}  // namespace sr::game::managers
