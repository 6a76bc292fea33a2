#include "game/audio/SoundAndMusicController.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "game/audio/sound_level.h"
#include "game/core/prefs_keys.h"

namespace sr::game {

void SoundAndMusicController::bind(Binder<SoundAndMusicController>& b) {
  b.field("mainMenuMusic", &SoundAndMusicController::mainMenuMusic)
      .field("gameplayMusic", &SoundAndMusicController::gameplayMusic)
      .field("Music", &SoundAndMusicController::Music)
      .field("KeyHit", &SoundAndMusicController::KeyHit)
      .field("buttonClick", &SoundAndMusicController::buttonClick)
      .field("missionFailed", &SoundAndMusicController::missionFailed)
      .field("missionCompleted", &SoundAndMusicController::missionCompleted);
  b.op("SetMainMenuMusic", &SoundAndMusicController::SetMainMenuMusic)
      .op("SetGameplayMusic", &SoundAndMusicController::SetGameplayMusic)
      .op("PlayMusic", &SoundAndMusicController::PlayMusic)
      .op("MuteMusic", &SoundAndMusicController::MuteMusic)
      .op("PlayButtonPressedSound", &SoundAndMusicController::PlayButtonPressedSound)
      .op("PlayKeyHitSound", &SoundAndMusicController::PlayKeyHitSound)
      .op("PlayMissionCompleteSound", &SoundAndMusicController::PlayMissionCompleteSound)
      .op("PlayMissionFailSound", &SoundAndMusicController::PlayMissionFailSound);
}

void SoundAndMusicController::onFirstFrame() {
  if (Instance && Instance.tryGet() != this) {
    // A later scene brought a copy: it goes within this frame so the music
    // of the first one plays on.
    world().destroyImmediate(&object());
    // Leaving here keeps Instance on the surviving controller and stops the volume being scaled
    // again: a stored 0.6 applied twice would give 0.36.
    return;
  }
  Instance.reset(this);
  world().keepAcrossScenes(&object());
  // The stored loudness holds from launch on, not only once a settings
  // screen has been touched (the toggles store 0 or 1, the bar its level).
  // It scales what the launch set, so a run started muted stays muted.
  AudioListener::setVolume(AudioListener::volume() * storedSoundLevel("SoundAndMusicController"));
}

// listName serves only the warning, to tell which of the two lists the scene left empty.
void SoundAndMusicController::chooseTrack(const std::vector<Ref<AudioClip>>& tracks, const char* listName) {
  if (tracks.empty()) {
    Log::warning(std::string("SoundAndMusicController on ") + object().name() + ": " + listName +
                 " is empty; the music keeps its track");
    return;
  }
  // The empty check above guards this draw, as an empty list has no valid index. With three tracks
  // the call is range(0, 3) and the indexes that fit are 0 to 2. Nothing remembers the last pick,
  // so the same track can come up again.
  const int index = Random::range(0, static_cast<int>(tracks.size()));
  Music->clip = tracks[static_cast<std::size_t>(index)];
}

void SoundAndMusicController::SetMainMenuMusic() { chooseTrack(mainMenuMusic, "mainMenuMusic"); }
void SoundAndMusicController::SetGameplayMusic() { chooseTrack(gameplayMusic, "gameplayMusic"); }

void SoundAndMusicController::PlayMusic() { Music->Play(); }
// Stops the source itself and leaves the listener volume and the stored settings alone; PlayMusic
// starts it again.
void SoundAndMusicController::MuteMusic() { Music->Stop(); }

void SoundAndMusicController::playEffect(const Ref<AudioSource>& source) {
  if (keys::Sound.get() != 1) return;
  source->PlayOneShot(source->clip.tryGet(), 1.0f);
}

void SoundAndMusicController::PlayButtonPressedSound() { playEffect(buttonClick); }
void SoundAndMusicController::PlayKeyHitSound() { playEffect(KeyHit); }
void SoundAndMusicController::PlayMissionCompleteSound() { playEffect(missionCompleted); }
void SoundAndMusicController::PlayMissionFailSound() { playEffect(missionFailed); }

}  // namespace sr::game
