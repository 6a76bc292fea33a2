/*
 * Looks up this object's own audio source on the first frame, then flips its enabled state
 * whenever P is released.
 */
#include "game/audio/EnableSound.h"

#include "engine/core/world.h"

namespace sr::game {

void EnableSound::bind(Binder<EnableSound>& b) { b.field("pSound", &EnableSound::pSound); }

void EnableSound::onFirstFrame() { pSound.reset(getComponent<AudioSource>()); }

void EnableSound::onUpdate() {
  if (!world().input().getKeyUp(Key::P)) return;
  pSound->setEnabled(!pSound->enabled());
}

}  // namespace sr::game
