#pragma once
// A world with a few short test clips and the audio managers' shared state
// (the registered controller, the global volume) reset for each test.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/asset.h"
#include "game/audio/SoundAndMusicController.h"
#include "game_fixture.h"

namespace sr::test {

struct SoundWorld : GameWorld {
  SoundWorld() {
    for (const char* name : {"t_menu_a", "t_menu_b", "t_menu_c", "t_game", "t_key", "t_click", "t_fail", "t_done"}) {
      Assets::add(std::make_shared<AudioClip>(name, 8000, 1, std::vector<std::int16_t>(1600, 1000)));
    }
    game::SoundAndMusicController::Instance.reset();
    AudioListener::setVolume(1.0f);
  }
  ~SoundWorld() override {
    game::SoundAndMusicController::Instance.reset();
    AudioListener::setVolume(1.0f);
  }

  // Scene files here must load without a skipped field.
  bool loadedCleanly() const {
    return std::none_of(lines.begin(), lines.end(), [](const LogLine& l) { return l.level == LogLevel::Error; });
  }
  AudioSystem& audio() { return AudioModule::of(world)->system(); }
  int starts(const std::string& clip) { return audio().startCount(clip); }
};

// A controller named OBJECT with its music and four effect sources as children.
inline std::string controllerObject(const std::string& object,
                                    const std::string& menuTracks = R"([{"asset": "t_menu_a"}])") {
  const std::string p = object + "/";
  return R"({"name": ")" + object + R"(", "components": [{"type": "SoundAndMusicController",
      "mainMenuMusic": )" +
         menuTracks + R"(, "gameplayMusic": [{"asset": "t_game"}],
      "Music": {"ref": ")" +
         p + R"(Music"}, "KeyHit": {"ref": ")" + p + R"(Key"},
      "buttonClick": {"ref": ")" +
         p + R"(Click"}, "missionFailed": {"ref": ")" + p + R"(Fail"},
      "missionCompleted": {"ref": ")" +
         p + R"(Done"}}],
    "children": [
      {"name": "Music", "components": [{"type": "AudioSource", "loop": true}]},
      {"name": "Key", "components": [{"type": "AudioSource", "clip": {"asset": "t_key"}}]},
      {"name": "Click", "components": [{"type": "AudioSource", "clip": {"asset": "t_click"}}]},
      {"name": "Fail", "components": [{"type": "AudioSource", "clip": {"asset": "t_fail"}}]},
      {"name": "Done", "components": [{"type": "AudioSource", "clip": {"asset": "t_done"}}]}]})";
}

inline std::string sceneOf(const std::string& name, const std::string& objects) {
  return R"({"scene": ")" + name + R"(", "objects": [)" + objects + "]}";
}

}  // namespace sr::test
