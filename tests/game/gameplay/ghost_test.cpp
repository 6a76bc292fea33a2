// The ghost of the best run: the file it is kept in (read back exactly, hostile
// copies refused), and a level driven twice, the second time against the
// first run's ghost, which must be where the first run's vehicle was at the
// same moments of the level's clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/file_text.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "game/gameplay/BestTimes.h"
#include "game/gameplay/GhostRace.h"
#include "gameplay_fixture.h"

namespace sr::test {
namespace {

namespace fs = std::filesystem;

// Gives a test its own ghost folder and "c0ffee" as the current content hash, which a kept track
// must carry to be accepted. The destructor unsets the store before deleting the folder, and uses
// the error code form of the removal so that a failure there can't throw.
struct GhostFolder {
  fs::path path;
  GhostFolder() {
    std::string pattern = (fs::temp_directory_path() / "sr-ghost-XXXXXX").string();
    path = mkdtemp(pattern.data());
    game::setGhostStore(path, [] { return std::string("c0ffee"); });
  }
  ~GhostFolder() {
    game::setGhostStore({}, {});
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  void write(const fs::path& file, const std::string& text) const {
    std::ofstream out(file, std::ios::binary);
    out << text;
  }
};

// Eleven poses from 0 to 1 second, moving evenly: at time s the position is (10s, 1, -3s), turned
// by s radians. The refusal test searches the written text for these values, including the first
// pose's "-0", so a change here has to be repeated there.
game::GhostTrack sampleTrack() {
  game::GhostTrack t;
  t.environment = 1;
  t.level = 4;
  t.contentHash = "c0ffee";
  // These times have exact binary fractions, so they can be compared for equality after the trip
  // through text.
  t.totalTime = 12.25f;
  t.splits = {3.5f, 7.125f};
  for (int i = 0; i <= 10; ++i) {
    float s = 0.1f * static_cast<float>(i);
    t.samples.push_back({s, Vec3(s * 10.0f, 1.0f, -s * 3.0f), glm::angleAxis(s, Vec3(0, 1, 0))});
  }
  return t;
}

TEST(GhostFile, ReadsBackWhatWasWrittenAndInterpolatesBetweenSamples) {
  game::GhostTrack t = sampleTrack();
  std::string error;
  auto back = game::readGhost(game::writeGhost(t), error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->environment, 1);
  EXPECT_EQ(back->level, 4);
  EXPECT_EQ(back->contentHash, "c0ffee");
  EXPECT_EQ(back->totalTime, 12.25f);
  EXPECT_EQ(back->splits, t.splits);
  ASSERT_EQ(back->samples.size(), t.samples.size());
  for (std::size_t i = 0; i < t.samples.size(); ++i) {
    EXPECT_EQ(back->samples[i].time, t.samples[i].time);
    EXPECT_EQ(back->samples[i].position, t.samples[i].position);
    // Rotations are compared by their dot product, where 1 means equal, which leaves room for
    // rounding.
    EXPECT_NEAR(glm::dot(back->samples[i].rotation, t.samples[i].rotation), 1.0f, 1e-6f);
  }
  // Halfway between two samples, and held at both ends.
  game::GhostSample mid = back->poseAt(0.25f);
  // 0.25 s lies between the samples at 0.2 and 0.3: x goes from 2 to 3 and gives 2.5, z goes from
  // -0.6 to -0.9 and gives -0.75.
  EXPECT_NEAR(mid.position.x, 2.5f, 1e-4f);
  EXPECT_NEAR(mid.position.z, -0.75f, 1e-4f);
  EXPECT_NEAR(glm::angle(mid.rotation), 0.25f, 1e-4f);
  EXPECT_EQ(back->poseAt(-5.0f).position, t.samples.front().position);
  EXPECT_EQ(back->poseAt(99.0f).position, t.samples.back().position);
}

TEST(GhostFile, RefusesDamagedAndHostileCopiesNamingTheLine) {
  const std::string good = game::writeGhost(sampleTrack());
  // Changes the first match in a good file. If the text isn't found, replace() throws, so a row
  // can't quietly test an undamaged file.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    s.replace(s.find(from), from.size(), to);
    return s;
  };
  struct Case {
    const char* what;
    std::string text;
    const char* line;
  };
  const Case cases[] = {
      {"empty", "", "line 0"},
      {"another file", "P3\n1 1\n", "line 1"},
      {"no hash", replaced("content c0ffee", "content"), "line 2"},
      {"level not a number", replaced("level 1 4", "level 1 four"), "line 3"},
      {"a time of zero", replaced("time 12.25", "time 0"), "line 4"},
      {"a time of nan", replaced("time 12.25", "time nan"), "line 4"},
      {"more splits promised than given", replaced("splits 2", "splits 3"), "line 5"},
      {"splits going back", replaced("splits 2 3.5 7.125", "splits 2 7.125 3.5"), "line 5"},
      {"a huge pose count", replaced("poses 11", "poses 99999999999"), "line 6"},
      {"more poses promised than given", replaced("poses 11", "poses 12"), "line 18"},
      {"a pose short of a number", replaced("\n0 0 1 -0 1 0 0 0\n", "\n0 0 1 -0 1 0 0\n"), "line 7"},
      {"a pose beyond float range", replaced("\n0 0 1 -0 1 0 0 0\n", "\n0 1e300 1 -0 1 0 0 0\n"), "line 7"},
      {"a zero rotation", replaced("\n0 0 1 -0 1 0 0 0\n", "\n0 0 1 -0 0 0 0 0\n"), "line 7"},
      {"cut before the end", good.substr(0, good.size() - 4), "line 17"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(game::readGhost(c.text, error));
    EXPECT_NE(error.find(c.line), std::string::npos) << error;
  }
}

TEST(GhostFile, AnUnusableFileIsDroppedWithALogLineAndAFolderInItsPlaceIsLeftAlone) {
  GhostFolder folder;
  // Collects what is logged, so that the test can tell a silent refusal from an explained one.
  std::vector<LogLine> lines;
  int sink = Log::addSink([&](const LogLine& l) { lines.push_back(l); });
  game::GhostTrack t = sampleTrack();
  ASSERT_TRUE(game::keepGhost(t));
  EXPECT_TRUE(game::loadGhost(1, 4));
  EXPECT_FALSE(game::loadGhost(1, 5));  // none kept: nothing said
  EXPECT_TRUE(lines.empty());

  struct Case {
    const char* what;
    std::string text;
    const char* why;
  };
  // The same track is written twice with one thing wrong each time: first the hash, then, with the
  // hash restored, the level. Both texts are well formed, so they are refused for what they say
  // and not for their form.
  t.contentHash = "beef";
  std::string otherContent = game::writeGhost(t);
  t.contentHash = "c0ffee";
  t.level = 3;
  std::string otherLevel = game::writeGhost(t);
  const Case cases[] = {{"other content", otherContent, "other content"},
                        {"another level's", otherLevel, "another level"},
                        {"garbage", std::string(5000, '\x01'), "not a ghost file"},
                        {"too large", std::string(game::kMaxGhostFileBytes + 1, 'x'), "larger than"}};
  fs::path file = game::ghostFile(1, 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each row, so the single expected line belongs to this load. The file is written
    // anew as well, because the refusal before it removed the last one.
    lines.clear();
    folder.write(file, c.text);
    EXPECT_FALSE(game::loadGhost(1, 4));
    EXPECT_FALSE(fs::exists(file));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Warning);
    EXPECT_NE(lines[0].text.find(c.why), std::string::npos) << lines[0].text;
  }
  // The last refused file is gone, so its name is free for a folder. Loading fails here too, but
  // without removing what is there.
  fs::create_directory(file);
  EXPECT_FALSE(game::loadGhost(1, 4));
  EXPECT_TRUE(fs::is_directory(file));
  // The sink writes to a local vector, so it must be removed before that vector goes out of scope.
  Log::removeSink(sink);
}

// The fixture's level, with the driving screen's tracker and ghost.
struct GhostRun : GameplayWorld {
  // As a member it is ready before a test starts a level, and it is destroyed before the world in
  // the base class.
  GhostFolder folder;

  // The setting is stored before the level starts. A test may call this again for a second run,
  // and must then use the newly returned race.
  game::GhostRace& startLevel(int shown = 1) {
    game::keys::GhostShown.set(shown);
    start();
    SceneObject* hud = world.createObject("Guidance");
    hud->addComponent<game::BestTimeTracker>();
    auto* race = hud->addComponent<game::GhostRace>();
    race->sampleInterval = 0.0f;  // every frame: the ghost must sit exactly where the vehicle was
    frames(1);
    return *race;
  }
  // A curving drive: the velocity turns a little every frame.
  void drive(int frameNo) {
    auto* body = gc().vehicle()->getComponent<RigidBody>();
    // The direction turns 0.02 radians a frame at a steady 8 m/s, starting along +z. 240 frames
    // make 4.8 radians, less than a full circle, so the path doesn't come back on itself.
    float a = 0.02f * static_cast<float>(frameNo);
    body->setVelocity(Vec3(8.0f * std::sin(a), 0.0f, 8.0f * std::cos(a)));
    body->angularVelocity = Vec3(0.0f, 0.4f, 0.0f);
  }
};

TEST_F(GhostRun, TheBestRunIsKeptAndItsGhostDrivesItInStepWithTheClock) {
  struct Seen {
    float elapsed;
    Vec3 position;
    Quat rotation;
  };
  std::vector<Seen> first;
  {
    game::GhostRace& race = startLevel();
    EXPECT_FALSE(race.ghost());
    for (int f = 0; f < 240; ++f) {
      drive(f);
      frames(1);
      // Takes frames 20, 60, 100, 140, 180 and 220, six in all. Each is stored with the level's
      // clock, which is what the second run is matched by.
      if (f % 40 == 20) {
        SceneObject* v = gc().vehicle();
        first.push_back({game::BestTimeTracker::Instance->elapsed(), v->position(), v->rotation()});
      }
      // Two checkpoints, which become the two splits expected in the kept ghost.
      if (f == 100 || f == 180) game::GhostRace::CheckpointPassed();
    }
    gc().LevelCompleted();
    // The frames after completion give the ghost time to be written before its file is looked for.
    frames(2);
    EXPECT_TRUE(game::BestTimeTracker::Instance->newBest());
    ASSERT_TRUE(fs::exists(game::ghostFile(0, 0)));
  }
  ASSERT_GE(first.size(), 5u);
  // Moved along: the ghost is worth checking.
  EXPECT_GT(glm::distance(first.front().position, first.back().position), 10.0f);

  game::GhostRace& race = startLevel();
  ASSERT_TRUE(race.ghost());
  ASSERT_TRUE(race.ghostObject());
  EXPECT_EQ(race.ghost()->splits.size(), 2u);
  std::size_t next = 0;
  // The vehicle isn't driven this time, so the movement seen is the ghost's own. Frames whose
  // clock doesn't match the next stored moment are skipped; if one is never met, next stops there
  // and the count check after the loop fails.
  for (int f = 0; f < 240 && next < first.size(); ++f) {
    frames(1);
    float now = game::BestTimeTracker::Instance->elapsed();
    if (std::fabs(now - first[next].elapsed) > 1e-5f) continue;
    SCOPED_TRACE("at " + std::to_string(now) + " s");
    EXPECT_LT(glm::distance(race.ghostObject()->position(), first[next].position), 1e-3f);
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_GT(std::fabs(glm::dot(race.ghostObject()->rotation(), first[next].rotation)), 0.99999f);
    ++next;
  }
  EXPECT_EQ(next, first.size());
  // The ghost is seen, never touched: nothing of it collides.
  std::vector<SceneObject*> stack{race.ghostObject()};
  // Visits the ghost's root and all its descendants, since a collider on a child would be enough
  // to touch the vehicle.
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    EXPECT_FALSE(o->getComponent<Collider>()) << o->name();
    EXPECT_FALSE(o->getComponent<RigidBody>()) << o->name();
    for (SceneObject* c : o->children()) stack.push_back(c);
  }
}

TEST_F(GhostRun, TheGapAtACheckpointIsTheClockAgainstTheGhostsSplit) {
  game::GhostTrack t;
  t.contentHash = "c0ffee";
  t.totalTime = 10.0f;
  // After one second on the clock, the first split gives a gap of about 1 - 0.5 = 0.5 and the
  // second about 1 - 100 = -99. Positive means behind the ghost.
  t.splits = {0.5f, 100.0f};
  t.samples = {{0.0f, Vec3(0.0f), Quat(1, 0, 0, 0)}, {10.0f, Vec3(0, 0, 50), Quat(1, 0, 0, 0)}};
  ASSERT_TRUE(game::keepGhost(t));
  // The run lasts over a second, so it misses this stored best although it beats the ghost's own
  // total of 10. The ghost must stay, which shows that the stored best time decides.
  prefs.setFloat("BestTime0_0", 0.9f);  // this run is slower
  game::GhostRace& race = startLevel();
  ASSERT_TRUE(race.ghost());
  advance(1.0);
  game::GhostRace::CheckpointPassed();
  EXPECT_GT(race.lastGap(), 0.4f);  // half a second behind
  game::GhostRace::CheckpointPassed();
  EXPECT_LT(race.lastGap(), -90.0f);  // far ahead
  // A slower run keeps the ghost as it was.
  gc().LevelCompleted();
  frames(2);
  std::string error;
  std::string text;
  // An empty result from the read means success, since it returns the error text.
  ASSERT_TRUE(readWholeFile(game::ghostFile(0, 0), text, game::kMaxGhostFileBytes).empty());
  auto kept = game::readGhost(text, error);
  ASSERT_TRUE(kept) << error;
  EXPECT_EQ(kept->totalTime, 10.0f);
}

TEST_F(GhostRun, SwitchedOffNoGhostIsShownButTheBestRunIsStillKept) {
  // A 50 second ghost is kept beforehand so that there is one to hide, and so that a replacement
  // can be told by its total.
  ASSERT_TRUE(game::keepGhost([] {
    game::GhostTrack t;
    t.contentHash = "c0ffee";
    t.totalTime = 50.0f;
    t.samples = {{0.0f, Vec3(0.0f), Quat(1, 0, 0, 0)}};
    return t;
  }()));
  game::GhostRace& race = startLevel(0);
  advance(1.0);
  EXPECT_FALSE(race.ghost());
  EXPECT_FALSE(race.ghostObject());
  EXPECT_FALSE(world.findByPath("Ghost"));
  gc().LevelCompleted();
  frames(2);
  EXPECT_TRUE(race.kept());
  auto kept = game::loadGhost(0, 0);
  ASSERT_TRUE(kept);
  // The run takes about a second, so a total under 5 proves that the 50 second track was replaced.
  EXPECT_LT(kept->totalTime, 5.0f);
}

}  // namespace
}  // namespace sr::test
