#pragma once
// The gameplay scene's parallel lists, read once when the scene starts into
// one record per environment and one per vehicle. The scene data keeps the
// lists (scene files bind them); the controller reads only the records, so a
// list shorter than its partners cannot be indexed past its end.
#include <string>
#include <vector>

#include "engine/core/reflect.h"
#include "game/gameplay/LevelInfo.h"

namespace sr::game {

// Where level i starts and what it switches on, in one environment.
struct LevelPlace {
  Ref<SceneObject> startPose;
  Ref<SceneObject> root;
};

struct EnvironmentRecord {
  // One per level the environment's start-pose list names; a missing root is empty.
  std::vector<LevelPlace> levels;
  // The village map poses its levels from the level records and so admits any of them.
  bool posesFromLevelInfo = false;

  // True when the environment has a start pose slot for that level.
  bool hasLevel(int level) const;
  // The level's place, or an empty one outside the list.
  LevelPlace place(int level) const;
};

// One vehicle of the stored vehicle index: what spawns and what belongs to it.
struct VehicleRecord {
  TemplateRef drive;
  Ref<SceneObject> endingDummy;
  Ref<SceneObject> rearCamera;
  Ref<SceneObject> rearCameraPlanner;
};

// An empty list is a scene without that part and is not warned about.
//
// Zips a start-pose list and a level-root list. When their lengths differ, one
// warning names both lists; the records follow the start poses, a root past
// its list's end is empty.
EnvironmentRecord environmentRecord(const std::vector<Ref<SceneObject>>& poses, const char* posesName,
                                    const std::vector<Ref<SceneObject>>& roots, const char* rootsName);

// The village map's record: start poses and roots come from the level records.
EnvironmentRecord environmentRecordFromLevels(const std::vector<LevelInfo>& levels);

struct VehicleLists {
  const std::vector<TemplateRef>& drives;
  const std::vector<Ref<SceneObject>>& endingDummies;
  const std::vector<Ref<SceneObject>>& rearCameras;
  const std::vector<Ref<SceneObject>>& rearCameraPlanners;
};

// One record per vehicle template; a shorter partner list is named in one
// warning and its missing entries are empty.
std::vector<VehicleRecord> vehicleRecords(const VehicleLists& lists);

}  // namespace sr::game
