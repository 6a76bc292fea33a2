#include "game/audio/register.h"

namespace sr::game {

void registerAudioComponents(Registry& registry) {
  registry.registerModule("audio", [](Registry& r) {
    (void)r;
  });
}

}  // namespace sr::game
