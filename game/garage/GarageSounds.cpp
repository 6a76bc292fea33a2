/*
 * Forwards the click message to the shared sound controller, which it looks up afresh on each
 * press.
 */
#include "game/garage/GarageSounds.h"

#include "game/audio/SoundAndMusicController.h"
#include "game/frontend/Managers.h"

namespace sr::game {

void GarageSounds::ButtonClick() {
  if (SoundAndMusicController* sounds = managers::music()) sounds->PlayButtonPressedSound();
}

}  // namespace sr::game
