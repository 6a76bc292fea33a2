#pragma once
// The ghost of a level's best run: while a level is driven the player
// vehicle's poses are sampled on the level's clock; a run that sets a new
// best time is kept as a small text file in the data folder (one per
// environment and level, with the content's hash). The next time the level is
// played a see-through copy of the vehicle drives those poses in step with the
// clock, and each checkpoint shows the gap to it. The ghost has no colliders
// and nothing of the player's run reads it.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/reflect.h"
#include "engine/ui/graphic.h"

namespace sr {
class Material;
}

namespace sr::game {

struct GhostSample {
  float time = 0.0f;  // seconds of the level's clock
  Vec3 position{0.0f};
  Quat rotation{1, 0, 0, 0};
};

struct GhostTrack {
  int environment = 0;
  int level = 0;
  std::string contentHash;
  float totalTime = 0.0f;       // the run's completion time
  std::vector<float> splits;    // clock at each checkpoint passed, in order
  std::vector<GhostSample> samples;  // in time order

  // The pose at `time`, between the two samples around it (held at either end).
  GhostSample poseAt(float time) const;
};

// Limits of a ghost file: a level of an hour at the sampling rate, and room for the splits.
inline constexpr std::size_t kMaxGhostSamples = 100000;
inline constexpr std::size_t kMaxGhostSplits = 1000;
inline constexpr std::size_t kMaxGhostFileBytes = 8u << 20;

std::string writeGhost(const GhostTrack& track);
// The track in `text`, or none with `error` naming the line that is wrong.
std::optional<GhostTrack> readGhost(const std::string& text, std::string& error);

// Where ghosts are kept and the hash of the content they must match; the app
// sets both once the store and the content are open. No folder: no ghosts.
void setGhostStore(std::filesystem::path folder, std::function<std::string()> contentHash);
std::filesystem::path ghostFile(int environment, int level);
// The content hash, worked out on first use.
const std::string& ghostContentHash();

// Loads the ghost of a level: none when there is no file; a file that cannot
// be used (damaged, another level's, other content) is removed with a log line.
std::optional<GhostTrack> loadGhost(int environment, int level);
// Writes the ghost of a level (through a temporary file, so a cut-off write leaves the old one); false when it could not.
bool keepGhost(const GhostTrack& track);

// On the driving screen next to the best-time tracker.
class GhostRace : public Component {
 public:
  static inline Ref<GhostRace> Instance;

  Ref<SceneObject> gapPanel;   // shown for a while after each checkpoint
  Ref<Text> gapText;           // "-1.4 s" ahead of the ghost, "+0.8 s" behind
  Ref<Material> ghostMaterial; // see-through: every part of the ghost draws with it
  float sampleInterval = 0.05f;
  float gapShownFor = 3.0f;
  Color aheadColor{0.45f, 0.95f, 0.5f, 1.0f};
  Color behindColor{1.0f, 0.5f, 0.4f, 1.0f};

  void onCreated() override;
  void onUpdate() override;

  // A checkpoint, stone gate or collectible was passed by the player.
  static void CheckpointPassed();

  const GhostTrack& recorded() const { return recorded_; }
  const std::optional<GhostTrack>& ghost() const { return ghost_; }
  SceneObject* ghostObject() const { return ghostObject_.tryGet(); }
  float lastGap() const { return lastGap_; }
  bool kept() const { return kept_; }

  static void bind(Binder<GhostRace>& b);

 private:
  bool levelRunning() const;
  void begin();
  void record(float elapsed, SceneObject& vehicle);
  void buildGhost(SceneObject& vehicle);
  void moveGhost(float elapsed);
  void passed(float elapsed);
  void keepIfBest();

  bool begun_ = false;
  bool kept_ = false;
  bool hasGhost_ = false;
  float nextSample_ = 0.0f;
  float gapLeft_ = 0.0f;
  float lastGap_ = 0.0f;
  int splitsPassed_ = 0;
  GhostTrack recorded_;
  std::optional<GhostTrack> ghost_;
  Ref<SceneObject> ghostObject_;
};

// The settings dialog's ghost switch ("GhostShown").
class GhostSetting : public Component {
 public:
  Ref<Text> stateText;   // "ON" / "OFF"
  Ref<Image> stateFace;  // lit while on
  Color onColor{0.18f, 0.62f, 0.32f, 1.0f};
  Color offColor{0.33f, 0.38f, 0.48f, 1.0f};

  void onFirstFrame() override { show(); }
  void Flip();

  static void bind(Binder<GhostSetting>& b);

 private:
  void show();
};

}  // namespace sr::game
