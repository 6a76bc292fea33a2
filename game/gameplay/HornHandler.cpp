/*
 * Plays and stops the horn through the audio source on its own object, and publishes both
 * operations by name for scene bindings.
 */
#include "game/gameplay/HornHandler.h"

#include "engine/core/log.h"

namespace sr::game {

void HornHandler::bind(Binder<HornHandler>& b) {
  b.field("HornSound", &HornHandler::HornSound);
  b.op("PlayHornSound", &HornHandler::PlayHornSound).op("StopHornSound", &HornHandler::StopHornSound);
}

// Replaces any source the scene bound to the field.
void HornHandler::onFirstFrame() { HornSound.reset(getComponent<AudioSource>()); }

void HornHandler::PlayHornSound() { HornSound->Play(); }
void HornHandler::StopHornSound() { HornSound->Stop(); }

void HornHandler::onPointerDown(const PointerEvent&) { Log::error("OnPointerDown"); }
void HornHandler::onPointerUp(const PointerEvent&) { Log::error("OnPointerup"); }

}  // namespace sr::game
