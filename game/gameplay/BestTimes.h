#pragma once
// Best completion times: the gameplay scene's tracker times the running level
// on the game clock and, when the level is completed, keeps the time if it
// beats the stored one; the level selection's labels show the stored times on
// the level buttons.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/reflect.h"
#include "engine/ui/graphic.h"
#include "game/core/singletons.h"

namespace sr::game {

// "1:23.4"; whole minutes, seconds to a tenth (truncated, so a shown best is never better than the stored one).
std::string formatLapTime(float seconds);

// The stored best of a level, or none when it has never been completed.
std::optional<float> storedBestTime(int environment, int level);
// Keeps `seconds` as the level's best when there is none yet or it is lower; true when kept.
bool offerBestTime(int environment, int level, float seconds);
// The same under any key (the added levels keep theirs by file).
std::optional<float> storedBestTime(const std::string& key);
bool offerBestTime(const std::string& key, float seconds);

class BestTimeTracker : public Component {
 public:
  static inline InstanceSlot<BestTimeTracker> Instance;

  Ref<SceneObject> resultPanel;  // shown over the completion screen while that is up
  Ref<Text> resultText;
  Ref<SceneObject> completionScreen;  // the screen the panel follows; empty: the level controller's

  void onCreated() override;
  void onUpdate() override;

  // Called by the level controller when the level is completed.
  void LevelFinished(int environment, int level);
  void LevelFinishedAs(const std::string& key);

  float elapsed() const { return elapsed_; }
  bool newBest() const { return newBest_; }
  bool finished() const { return finished_; }
  float finishedTime() const { return finishedTime_; }

  static void bind(Binder<BestTimeTracker>& b);

 private:
  float elapsed_ = 0.0f;
  float finishedTime_ = 0.0f;
  float previousBest_ = -1.0f;  // -1: none before this run
  bool finished_ = false;
  bool newBest_ = false;
};

// On the level selection: a small time label on each level button (created at
// the first frame under each direct child of levelsParent), following the
// stored environment.
class LevelBestTimeLabels : public Component {
 public:
  Ref<SceneObject> levelsParent;
  int fontSize = 18;

  void onFirstFrame() override;
  void onUpdate() override;

  static void bind(Binder<LevelBestTimeLabels>& b);

 private:
  void refresh();
  std::vector<Ref<Text>> labels_;
  int shownEnvironment_ = -1;
  int refreshes_ = 0;
};

}  // namespace sr::game
