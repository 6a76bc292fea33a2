/*
 * Reads the stored loudness and passes on only a finite value from 0 to 1, both ends included; 1.5
 * or NaN logs a warning and yields the fallback.
 */
#include "game/audio/sound_level.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "game/core/prefs_keys.h"

namespace sr::game {

float storedSoundLevel(const char* reader) {
  const float level = keys::AudioStateLevel.get();
  if (std::isfinite(level) && level >= 0.0f && level <= 1.0f) return level;
  Log::warning(std::string(reader) + ": stored \"" + std::string(keys::AudioStateLevel.name) + "\" " +
               std::to_string(level) + " is outside 0 to 1; using 1");
  return keys::AudioStateLevel.fallback;
}

}  // namespace sr::game
