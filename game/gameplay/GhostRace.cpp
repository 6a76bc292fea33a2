/*
 * Records the vehicle's poses during a level, keeps them in a file when the run is a new best, and
 * plays the kept run back as a ghost the next time. GhostRace waits in onUpdate until the level
 * runs, begins once, then samples the vehicle and moves the ghost by the clock of BestTimeTracker.
 * Checkpoints add splits and show the gap to the ghost's own. After the finish keepGhost writes
 * the run, which loadGhost reads back at a later start. Files lie in the folder given to
 * setGhostStore; without one nothing is loaded or kept.
 */
#include "game/gameplay/GhostRace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/core/file_text.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/quote.h"
#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/core/prefs_keys.h"
#include "game/gameplay/BestTimes.h"
#include "game/gameplay/GameController.h"
#include "game/gameplay/Timer.h"
#include "game/gameplay/UserLevelRun.h"

namespace sr::game {
namespace {

// readGhost compares the first line with this text, so changing it makes loadGhost drop and remove
// the files already kept.
constexpr const char* kGhostHeader = "sirenroute ghost 1";

struct GhostStore {
  std::filesystem::path folder;
  std::function<std::string()> hashOf;
  std::optional<std::string> hash;
};

GhostStore& store() {
  static GhostStore s;
  return s;
}

// Nine significant digits are enough for a float to read back as the same value; 0.1f is written
// as 0.100000001.
std::string number(float f) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
  return buf;
}

// The words point into the line's text, which has to outlive them. Only spaces separate words.
std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

std::optional<float> finiteFloat(std::string_view word) {
  auto d = parseFiniteNumber(word);
  if (!d || std::fabs(*d) > 1.0e30) return std::nullopt;
  return static_cast<float>(*d);
}

std::optional<int> smallInt(std::string_view word, int lo, int hi) {
  auto i = parseWholeInteger(word);
  if (!i || *i < lo || *i > hi) return std::nullopt;
  return static_cast<int>(*i);
}

}  // namespace

// Before the first sample the first pose is held, and after the last one the last. In between, the
// two neighbours are blended: with samples at 1.0 s and 1.2 s, time 1.05 gives k = 0.25, a quarter
// of the way. The samples have to be in order of time.
GhostSample GhostTrack::poseAt(float time) const {
  if (samples.empty()) return {};
  if (time <= samples.front().time) return samples.front();
  if (time >= samples.back().time) return samples.back();
  // The returns above leave a time strictly between the first and last samples, so the search
  // finds neither begin nor end, and the sample before the found one exists.
  auto after = std::upper_bound(samples.begin(), samples.end(), time,
                                [](float t, const GhostSample& s) { return t < s.time; });
  const GhostSample& b = *after;
  const GhostSample& a = *(after - 1);
  float span = b.time - a.time;
  float k = span > 0.0f ? (time - a.time) / span : 1.0f;
  GhostSample out;
  out.time = time;
  out.position = glm::mix(a.position, b.position, k);
  out.rotation = glm::normalize(glm::slerp(a.rotation, b.rotation, k));
  return out;
}

std::string writeGhost(const GhostTrack& track) {
  std::string out;
  out.reserve(64 * track.samples.size() + 256);
  out += kGhostHeader;
  out += "\ncontent " + track.contentHash + "\n";
  out += "level " + std::to_string(track.environment) + " " + std::to_string(track.level) + "\n";
  out += "time " + number(track.totalTime) + "\n";
  out += "splits " + std::to_string(track.splits.size());
  for (float s : track.splits) out += " " + number(s);
  out += "\nposes " + std::to_string(track.samples.size()) + "\n";
  for (const GhostSample& s : track.samples) {
    out += number(s.time);
    // The rotation is written w first, the order in which readGhost hands the numbers to Quat.
    for (float f : {s.position.x, s.position.y, s.position.z, s.rotation.w, s.rotation.x, s.rotation.y, s.rotation.z})
      out += " " + number(f);
    out += "\n";
  }
  out += "end\n";
  return out;
}

// Takes the lines in the order writeGhost puts them and gives up at the first that does not fit,
// leaving the line number and the reason in error.
std::optional<GhostTrack> readGhost(const std::string& text, std::string& error) {
  GhostTrack track;
  std::size_t pos = 0;
  int lineNo = 0;
  auto nextLine = [&](std::string_view& line) {
    if (pos >= text.size()) return false;
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    line = std::string_view(text).substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    return true;
  };
  auto bad = [&](const std::string& why) {
    error = "line " + std::to_string(lineNo) + ": " + why;
    return std::nullopt;
  };
  std::string_view line;
  if (!nextLine(line) || line != kGhostHeader) return bad("not a ghost file");
  // The header lines, in their order.
  if (!nextLine(line)) return bad("cut short before the content hash");
  auto w = words(line);
  if (w.size() != 2 || w[0] != "content" || w[1].size() > 64) return bad("expected content HASH, found " + excerpt(line));
  track.contentHash = std::string(w[1]);
  if (!nextLine(line)) return bad("cut short before the level");
  w = words(line);
  std::optional<int> env, level;
  if (w.size() == 3 && w[0] == "level") {
    env = smallInt(w[1], 0, 1000);
    level = smallInt(w[2], 0, 100000);
  }
  if (!env || !level) return bad("expected level ENVIRONMENT LEVEL, found " + excerpt(line));
  track.environment = *env;
  track.level = *level;
  if (!nextLine(line)) return bad("cut short before the time");
  w = words(line);
  std::optional<float> total;
  if (w.size() == 2 && w[0] == "time") total = finiteFloat(w[1]);
  if (!total || *total <= 0.0f) return bad("expected time SECONDS above 0, found " + excerpt(line));
  track.totalTime = *total;
  if (!nextLine(line)) return bad("cut short before the splits");
  w = words(line);
  std::optional<int> splitCount;
  if (w.size() >= 2 && w[0] == "splits") splitCount = smallInt(w[1], 0, static_cast<int>(kMaxGhostSplits));
  // The words are the name, the count and the times: a line of splits 2 10.5 21 has four words,
  // which is 2 + 2.
  if (!splitCount || w.size() != static_cast<std::size_t>(*splitCount) + 2)
    return bad("expected splits COUNT and that many times (at most " + std::to_string(kMaxGhostSplits) + ")");
  float previous = 0.0f;
  for (int i = 0; i < *splitCount; ++i) {
    auto s = finiteFloat(w[static_cast<std::size_t>(i) + 2]);
    if (!s || *s < previous) return bad("split " + std::to_string(i + 1) + " is not a time after the one before");
    track.splits.push_back(*s);
    previous = *s;
  }
  if (!nextLine(line)) return bad("cut short before the poses");
  w = words(line);
  std::optional<int> poseCount;
  if (w.size() == 2 && w[0] == "poses") poseCount = smallInt(w[1], 1, static_cast<int>(kMaxGhostSamples));
  if (!poseCount) return bad("expected poses COUNT (1 to " + std::to_string(kMaxGhostSamples) + ")");
  track.samples.reserve(static_cast<std::size_t>(*poseCount));
  for (int i = 0; i < *poseCount; ++i) {
    if (!nextLine(line)) return bad("cut short after " + std::to_string(i) + " of " + std::to_string(*poseCount) + " poses");
    w = words(line);
    if (w.size() != 8) return bad("a pose is a time and seven numbers, found " + excerpt(line));
    float f[8];
    for (std::size_t k = 0; k < 8; ++k) {
      auto v = finiteFloat(w[k]);
      if (!v) return bad("not a number: " + quote(w[k]));
      f[k] = *v;
    }
    GhostSample s;
    s.time = f[0];
    // poseAt searches by time and needs this order; equal times are allowed.
    if (s.time < 0.0f || (!track.samples.empty() && s.time < track.samples.back().time))
      return bad("the poses' times must not go back");
    s.position = Vec3(f[1], f[2], f[3]);
    Quat q(f[4], f[5], f[6], f[7]);
    float len = glm::length(q);
    // Written as a negated range so that a NaN length is refused too. The range leaves room for
    // rounding, which the division below evens out, and keeps a zero rotation away from that
    // division.
    if (!(len > 0.5f && len < 2.0f)) return bad("a pose's rotation is not a unit quaternion");
    s.rotation = q / len;
    track.samples.push_back(s);
  }
  if (!nextLine(line) || line != "end") return bad("expected end after the poses");
  return track;
}

void setGhostStore(std::filesystem::path folder, std::function<std::string()> contentHash) {
  GhostStore& s = store();
  s.folder = std::move(folder);
  s.hashOf = std::move(contentHash);
  s.hash.reset();
}

// Environment 1, level 4 gives ghost1_4.txt in the store's folder. An empty path means there is no
// store, and callers test for it.
std::filesystem::path ghostFile(int environment, int level) {
  if (store().folder.empty()) return {};
  return store().folder / ("ghost" + std::to_string(environment) + "_" + std::to_string(level) + ".txt");
}

// Asked for only when first needed, then reused until setGhostStore is called again.
const std::string& ghostContentHash() {
  GhostStore& s = store();
  if (!s.hash) s.hash = s.hashOf ? s.hashOf() : std::string();
  return *s.hash;
}

// A level without a kept file is the normal case and stays silent. A file that cannot be read, or
// belongs to another level or other content, is warned about and removed, so that later starts do
// not meet it again.
std::optional<GhostTrack> loadGhost(int environment, int level) {
  std::filesystem::path path = ghostFile(environment, level);
  if (path.empty()) return std::nullopt;
  std::string text;
  std::string problem = readWholeFile(path, text, kMaxGhostFileBytes);
  if (problem == kFileDoesNotExist) return std::nullopt;
  std::string why;
  std::optional<GhostTrack> track;
  if (problem.empty()) {
    track = readGhost(text, why);
    if (track && (track->environment != environment || track->level != level)) {
      why = "it is the ghost of another level";
      track.reset();
    } else if (track && track->contentHash != ghostContentHash()) {
      why = "it was recorded against other content";
      track.reset();
    }
  } else {
    why = problem;
  }
  if (track) return track;
  Log::warning("Ghost " + path.string() + " dropped: " + why);
  // symlink_status does not follow links, so a link is not taken for a regular file and stays.
  std::error_code ec;
  // Only a file of ours is removed; a folder or a device put in its place is left alone.
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec))) std::filesystem::remove(path, ec);
  return std::nullopt;
}

// Writes beside the old ghost and renames over it only when the writing has succeeded, so a full
// disk costs the new run and not the kept one.
bool keepGhost(const GhostTrack& track) {
  std::filesystem::path path = ghostFile(track.environment, track.level);
  if (path.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::filesystem::path temp = path;
  temp += ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << writeGhost(track);
    out.flush();
    if (!out) {
      Log::warning("Ghost of the best run not kept: cannot write " + temp.string());
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    Log::warning("Ghost of the best run not kept: " + ec.message());
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

// --- the race on the driving screen ---

void GhostRace::onCreated() { Instance.reset(this); }

// begin uses the controller and its vehicle without testing them and relies on this check.
bool GhostRace::levelRunning() const {
  GameController* gc = GameController::Instance.tryGet();
  return gc && !gc->freeMode() && gc->vehicle() && Timer::Instance && Timer::Instance->isRunning &&
         BestTimeTracker::Instance;
}

void GhostRace::begin() {
  begun_ = true;
  GameController* gc = GameController::Instance.tryGet();
  recorded_ = {};
  recorded_.environment = keys::EnvironmentType.get();
  recorded_.level = gc->levelNumber();
  // An added level is not the shipped level whose number it borrows: no ghost of its own yet.
  if (UserLevelRun::Instance && UserLevelRun::Instance->playing()) {
    // Marks the run as dealt with, so keepIfBest returns at once and nothing is written under the
    // borrowed number.
    kept_ = true;
    return;
  }
  // The setting decides only whether a ghost is shown: with it off the run is still recorded and
  // can be kept.
  if (keys::GhostShown.get() != 0) ghost_ = loadGhost(recorded_.environment, recorded_.level);
  hasGhost_ = ghost_.has_value();
  if (ghost_) {
    Log::info("Ghost race: best run " + formatLapTime(ghost_->totalTime));
    buildGhost(*gc->vehicle());
  }
}

void GhostRace::onUpdate() {
  if (gapLeft_ > 0.0f) {
    // Unscaled time lets the panel close even while the game is paused or slowed.
    gapLeft_ -= static_cast<float>(Time::unscaledDeltaTime());
    if (gapLeft_ <= 0.0f && gapPanel) gapPanel->setActive(false);
  }
  BestTimeTracker* tracker = BestTimeTracker::Instance.tryGet();
  if (!tracker) return;
  if (!begun_) {
    if (!levelRunning()) return;
    begin();
  }
  float elapsed = tracker->elapsed();
  GameController* gc = GameController::Instance.tryGet();
  SceneObject* vehicle = gc ? gc->vehicle() : nullptr;
  if (vehicle && !tracker->finished()) record(elapsed, *vehicle);
  moveGhost(elapsed);
  if (tracker->finished()) keepIfBest();
}

void GhostRace::record(float elapsed, SceneObject& vehicle) {
  if (elapsed < nextSample_ || recorded_.samples.size() >= kMaxGhostSamples) return;
  GhostSample s;
  s.time = elapsed;
  s.position = vehicle.position();
  s.rotation = vehicle.rotation();
  recorded_.samples.push_back(s);
  // The next sample is due one interval after this one was taken, not on a fixed grid: a sample at
  // 2.04 s with an interval of 0.1 makes 2.14 the next. The lower bound holds the rate to 200 a
  // second when the field is 0 or negative.
  nextSample_ = elapsed + std::max(sampleInterval, 0.005f);
}

void GhostRace::buildGhost(SceneObject& vehicle) {
  // The vehicle's visible parts, copied without colliders, bodies or scripts.
  SceneObject* root = world().createObject("Ghost");
  root->setTag("Ghost");
  Mat4 toVehicle = vehicle.worldToLocal();
  std::vector<SceneObject*> stack{&vehicle};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    for (SceneObject* child : o->children()) stack.push_back(child);
    if (!o->activeInHierarchy()) continue;
    auto* filter = o->getComponent<MeshFilter>();
    auto* renderer = o->getComponent<MeshRenderer>();
    if (!filter || !renderer || !filter->mesh) continue;
    SceneObject* part = world().createObject(o->name(), root);
    // Leads from the part's own space to the vehicle's, so parts can sit straight under the root
    // however deep they were. Column 3 is the position; the lengths of columns 0 to 2 are the
    // scale, and dividing by them leaves the rotation: a column (0, 0, 2) gives scale 2 and
    // direction (0, 0, 1).
    Mat4 local = toVehicle * o->localToWorld();
    part->setLocalPosition(Vec3(local[3]));
    Vec3 scale(glm::length(Vec3(local[0])), glm::length(Vec3(local[1])), glm::length(Vec3(local[2])));
    glm::mat3 turn(Vec3(local[0]) / scale.x, Vec3(local[1]) / scale.y, Vec3(local[2]) / scale.z);
    part->setLocalRotation(glm::quat_cast(turn));
    part->setLocalScale(scale);
    part->addComponent<MeshFilter>()->mesh = filter->mesh;
    auto* drawn = part->addComponent<MeshRenderer>();
    if (ghostMaterial) drawn->setSharedMaterial(ghostMaterial.get());
    else drawn->materials = renderer->materials;
  }
  ghostObject_.reset(root);
  // moveGhost works through ghostObject_, so the line above has to come first.
  moveGhost(0.0f);
}

void GhostRace::moveGhost(float elapsed) {
  SceneObject* ghost = ghostObject_.tryGet();
  if (!ghost || !ghost_) return;
  GhostSample s = ghost_->poseAt(elapsed);
  ghost->setPosition(s.position);
  ghost->setRotation(s.rotation);
}

// Static, so it looks up the race itself; a checkpoint before the race has begun or after the
// finish is ignored.
void GhostRace::CheckpointPassed() {
  GhostRace* race = Instance.tryGet();
  BestTimeTracker* tracker = BestTimeTracker::Instance.tryGet();
  if (!race || !tracker || !race->begun_ || tracker->finished()) return;
  race->passed(tracker->elapsed());
}

void GhostRace::passed(float elapsed) {
  if (recorded_.splits.size() < kMaxGhostSplits) recorded_.splits.push_back(elapsed);
  std::size_t i = static_cast<std::size_t>(splitsPassed_++);
  if (!ghost_ || i >= ghost_->splits.size()) return;
  // Splits are matched by the order of passing. Negative means ahead: 12.0 s now against 12.5 s
  // then gives -0.5, shown in aheadColor. A gap of 0 counts as ahead.
  lastGap_ = elapsed - ghost_->splits[i];
  if (gapText) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%+.1f s", static_cast<double>(lastGap_));
    gapText->text = buf;
    gapText->color = lastGap_ <= 0.0f ? aheadColor : behindColor;
  }
  if (gapPanel) gapPanel->setActive(true);
  gapLeft_ = gapShownFor;
}

void GhostRace::keepIfBest() {
  if (kept_) return;
  // Set before the test, so a run is judged once although onUpdate calls this each frame after the
  // finish.
  kept_ = true;
  BestTimeTracker* tracker = BestTimeTracker::Instance.tryGet();
  if (!tracker->newBest() || recorded_.samples.empty()) return;
  recorded_.totalTime = tracker->finishedTime();
  recorded_.contentHash = ghostContentHash();
  if (keepGhost(recorded_)) Log::info("Ghost of the best run kept: " + ghostFile(recorded_.environment, recorded_.level).string());
}

void GhostRace::bind(Binder<GhostRace>& b) {
  b.field("gapPanel", &GhostRace::gapPanel)
      .field("gapText", &GhostRace::gapText)
      .field("ghostMaterial", &GhostRace::ghostMaterial)
      .field("sampleInterval", &GhostRace::sampleInterval)
      .field("gapShownFor", &GhostRace::gapShownFor)
      .field("aheadColor", &GhostRace::aheadColor)
      .field("behindColor", &GhostRace::behindColor)
      .readOnly("hasGhost", &GhostRace::hasGhost_)
      .readOnly("kept", &GhostRace::kept_)
      .readOnly("lastGap", &GhostRace::lastGap_)
      .readOnly("splitsPassed", &GhostRace::splitsPassed_)
      .readOnly("ghostObject", &GhostRace::ghostObject_);
}

void GhostSetting::Flip() {
  // Any value but 0 counts as on and turns into 0. A race already begun keeps its ghost, since
  // begin has read the setting by then.
  keys::GhostShown.set(keys::GhostShown.get() != 0 ? 0 : 1);
  show();
}

void GhostSetting::show() {
  bool on = keys::GhostShown.get() != 0;
  if (stateText) stateText->text = on ? "ON" : "OFF";
  if (stateFace) stateFace->color = on ? onColor : offColor;
}

void GhostSetting::bind(Binder<GhostSetting>& b) {
  b.field("stateText", &GhostSetting::stateText)
      .field("stateFace", &GhostSetting::stateFace)
      .field("onColor", &GhostSetting::onColor)
      .field("offColor", &GhostSetting::offColor);
  b.op("Flip", &GhostSetting::Flip);
}

}  // namespace sr::game
