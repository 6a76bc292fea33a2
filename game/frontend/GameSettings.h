#pragma once
// The scene names and the two time scales the gameplay screens use; one copy
// survives every scene load and the newest copy answers Instance.
#include <string>

#include "engine/core/reflect.h"
#include "game/core/singletons.h"

namespace sr::game {

class GameSettings : public Component {
 public:
  // The newest GameSettings created (a scene loaded again adds one more).
  static inline InstanceSlot<GameSettings> Instance;

  float pausedTimeScale = 0.001f;
  float resumedTimeScale = 1.0f;
  // Must stay equal to the names the other screens spell out.
  std::string gamePlaySceneName = "GamePlay";
  std::string homeSceneName = "MainMenu";
  std::string loadingSceneName = "Loading";
  std::string garageSceneName = "VehicleSelection";

  void onCreated() override;

  static void bind(Binder<GameSettings>& b) {
    b.field("pausedTimeScale", &GameSettings::pausedTimeScale)
        .field("resumedTimeScale", &GameSettings::resumedTimeScale)
        .field("gamePlaySceneName", &GameSettings::gamePlaySceneName)
        .field("homeSceneName", &GameSettings::homeSceneName)
        .field("loadingSceneName", &GameSettings::loadingSceneName)
        .field("garageSceneName", &GameSettings::garageSceneName);
  }
};

}  // namespace sr::game
