#include "game/audio/register.h"

#include "game/audio/SoundAndMusicController.h"
#include "game/audio/SoundManager.h"

namespace sr::game {

void registerAudioComponents(Registry& registry) {
  registry.registerModule("audio", [](Registry& r) {
    r.add<SoundAndMusicController>("SoundAndMusicController");
    r.add<SoundManager>("SoundManager");
  });
}

}  // namespace sr::game
