/*
 * Forwards the click message to the shared sound controller's button sound, when there is one.
 */
#include "game/garage/GarageSounds.h"

#include "game/audio/SoundAndMusicController.h"

namespace sr::game {

void GarageSounds::ButtonClick() {
  if (SoundAndMusicController* sounds = SoundAndMusicController::Instance.tryGet()) sounds->PlayButtonPressedSound();
}

}  // namespace sr::game
