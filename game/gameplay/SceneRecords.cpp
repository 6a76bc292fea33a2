/*
 * Turns parallel scene lists into records, so a lookup by index yields an empty entry where a
 * partner list has run out. In each zip one list sets the record count, the start poses or the
 * vehicle templates, and the partners are read through one bounds-checked helper. Length
 * mismatches are logged while building, and building goes on regardless.
 */
#include "game/gameplay/SceneRecords.h"

#include "engine/core/log.h"

namespace sr::game {
namespace {

template <class T>
T entry(const std::vector<T>& list, std::size_t i) {
  return i < list.size() ? list[i] : T();
}

std::string counted(const char* name, std::size_t n) { return "\"" + std::string(name) + "\" (" + std::to_string(n) + ")"; }

}  // namespace

// With posesFromLevelInfo set, even a negative or too large index is admitted, so true does not
// promise a filled place.
bool EnvironmentRecord::hasLevel(int level) const {
  return posesFromLevelInfo || (level >= 0 && static_cast<std::size_t>(level) < levels.size());
}

LevelPlace EnvironmentRecord::place(int level) const {
  if (level < 0) return {};
  return entry(levels, static_cast<std::size_t>(level));
}

EnvironmentRecord environmentRecord(const std::vector<Ref<SceneObject>>& poses, const char* posesName,
                                    const std::vector<Ref<SceneObject>>& roots, const char* rootsName) {
  // Start poses alone set the count: 3 poses with 5 roots give 3 records and the last two roots
  // are dropped. Roots without any poses give no records, and no warning.
  if (!poses.empty() && !roots.empty() && poses.size() != roots.size()) {
    Log::warning("GameController: the lists " + counted(posesName, poses.size()) + " and " +
                 counted(rootsName, roots.size()) +
                 " differ in length; a level past the shorter one has no entry there");
  }
  EnvironmentRecord record;
  for (std::size_t i = 0; i < poses.size(); ++i) record.levels.push_back({poses[i], entry(roots, i)});
  return record;
}

EnvironmentRecord environmentRecordFromLevels(const std::vector<LevelInfo>& levels) {
  EnvironmentRecord record;
  record.posesFromLevelInfo = true;
  for (const LevelInfo& level : levels) record.levels.push_back({level.vehiclePosition, level.parentLevelObject});
  return record;
}

std::vector<VehicleRecord> vehicleRecords(const VehicleLists& lists) {
  const std::size_t n = lists.drives.size();
  std::string shorter;
  auto check = [&](const std::vector<Ref<SceneObject>>& list, const char* name) {
    // Any non-empty list of another length is named, longer ones too; their surplus entries reach
    // no record.
    if (list.empty() || list.size() == n) return;
    if (!shorter.empty()) shorter += ", ";
    shorter += counted(name, list.size());
  };
  check(lists.endingDummies, "EndingSceneDummyCars");
  check(lists.rearCameras, "RearCameras");
  check(lists.rearCameraPlanners, "RearCameraPlanners");
  if (!shorter.empty()) {
    Log::warning("GameController: the vehicle lists " + shorter + " differ in length from " + counted("vehicleArray", n) +
                 "; a vehicle past a list's end has no entry there");
  }
  std::vector<VehicleRecord> records;
  for (std::size_t i = 0; i < n; ++i) {
    records.push_back({lists.drives[i], entry(lists.endingDummies, i), entry(lists.rearCameras, i),
                       entry(lists.rearCameraPlanners, i)});
  }
  return records;
}

}  // namespace sr::game
