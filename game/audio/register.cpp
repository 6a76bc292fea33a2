/*
 * Adds the audio components to the registry as one module named "game audio", each under a string
 * equal to its class name. The lambda does the adding through the registry it is handed.
 */
#include "game/audio/register.h"

#include "game/audio/EnableSound.h"
#include "game/audio/GPSoundSettings.h"
#include "game/audio/MuteAudio.h"
#include "game/audio/SoundAndMusicController.h"
#include "game/audio/SoundManager.h"

namespace sr::game {

void registerAudioComponents(Registry& registry) {
  // "audio" is the engine module of sources and listeners.
  registry.registerModule("game audio", [](Registry& r) {
    r.add<SoundAndMusicController>("SoundAndMusicController");
    r.add<SoundManager>("SoundManager");
    r.add<EnableSound>("EnableSound");
    r.add<GPSoundSettings>("GPSoundSettings");
    r.add<MuteAudio>("MuteAudio");
  });
}

}  // namespace sr::game
