#include "game/audio/SoundManager.h"

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/core/scene_names.h"

namespace sr::game {

namespace {
constexpr double kMainMenuDelay = 2.0;
}  // namespace

void SoundManager::bind(Binder<SoundManager>& b) {
  b.op("PlayButtonClickedSound", &SoundManager::PlayButtonClickedSound).op("LoadMainmenu", &SoundManager::LoadMainmenu);
}

void SoundManager::onCreated() { world().keepAcrossScenes(&object()); }

void SoundManager::onFirstFrame() { invoke("LoadMainmenu", kMainMenuDelay); }

void SoundManager::PlayButtonClickedSound() {
  auto* source = getComponent<AudioSource>();
  if (!source) {
    // Callers run the rest of their button after the click: warn, never throw.
    if (!warnedNoSource_) Log::warning("SoundManager on " + object().name() + " has no AudioSource for the click");
    warnedNoSource_ = true;
    return;
  }
  source->Play();
}

void SoundManager::LoadMainmenu() {
  // The splash hands over to the main menu a second earlier; a second load
  // would start the menu twice (its launch counters and app-open ad with it).
  if (world().sceneName() == scenes::MainMenu) return;
  scenes::go(scenes::MainMenu);
}

}  // namespace sr::game
