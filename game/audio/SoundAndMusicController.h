#pragma once
// The music player and the shared effect sources, one instance for the whole
// run. Menus and gameplay reach it through Instance:
//   SoundAndMusicController::Instance->PlayButtonPressedSound();
// An empty Instance throws like any empty reference (one error line).
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "game/core/singletons.h"

namespace sr::game {

class SoundAndMusicController : public Component {
 public:
  // The registered controller; the first one to reach its first frame keeps it.
  static inline InstanceSlot<SoundAndMusicController> Instance;

  // --- scene data, never written by code ---
  std::vector<Ref<AudioClip>> mainMenuMusic;  // candidate menu tracks
  std::vector<Ref<AudioClip>> gameplayMusic;  // candidate gameplay tracks
  Ref<AudioSource> Music;                     // plays the chosen track
  // Effect sources: each plays its own assigned clip.
  Ref<AudioSource> KeyHit;
  Ref<AudioSource> buttonClick;
  Ref<AudioSource> missionFailed;
  Ref<AudioSource> missionCompleted;

  // Random track into Music; playback is left to the caller.
  void SetMainMenuMusic();
  void SetGameplayMusic();
  void PlayMusic();
  void MuteMusic();
  // Effects, each a one-shot on its source while the stored "Sound" is 1.
  void PlayButtonPressedSound();
  void PlayKeyHitSound();
  void PlayMissionCompleteSound();
  void PlayMissionFailSound();

  void onFirstFrame() override;

  static void bind(Binder<SoundAndMusicController>& b);

 private:
  void chooseTrack(const std::vector<Ref<AudioClip>>& tracks, const char* listName);
  static void playEffect(const Ref<AudioSource>& source);
};

}  // namespace sr::game
