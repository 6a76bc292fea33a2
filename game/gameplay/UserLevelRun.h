#pragma once
// Plays an added level (UserLevels.h) in the gameplay scene: once the level
// controller has set up the shipped level the stored choice names, this puts
// the added level in its place (its gates and hazards built from the file,
// the vehicle at its start, its objective and countdown) when the stored
// "UserLevelFile" names one.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/reflect.h"
#include "game/gameplay/UserLevels.h"

namespace sr::game {

// The scene-object tree of a level, as a template's root object (named "UserLevel").
nlohmann::json userLevelObjects(const UserLevel& level);

class UserLevelRun : public Component {
 public:
  static inline Ref<UserLevelRun> Instance;

  void onCreated() override;
  void onUpdate() override;

  // The added level's root while one is played, else none.
  SceneObject* levelRoot() const { return root_.tryGet(); }
  bool playing() const { return playing_; }
  // The level controller's completion, for an added level: its own best time and the next one opened.
  void LevelCompleted();

  static void bind(Binder<UserLevelRun>& b);

 private:
  void begin();
  bool begun_ = false;
  bool playing_ = false;
  std::string file_;
  int index_ = -1;  // among the map's added levels; -1 for a file from elsewhere
  int count_ = 0;
  Ref<SceneObject> root_;
};

}  // namespace sr::game
