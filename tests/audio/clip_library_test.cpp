// Clips made in code: the not-ready assets, the worker that builds them, the
// hand-over on the main loop, the checked cache, and the song sequencer's
// errors.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include <unistd.h>

#include "audio_test_util.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/clip_library.h"
#include "engine/audio/music.h"
#include "engine/audio/null_backend.h"
#include "engine/audio/sound_emitter.h"
#include "engine/core/error.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace sr::test {
namespace {

// A recipe of a steady tone; `gate`, when given, holds the build until released.
ClipRecipe toneRecipe(const std::string& name, double seconds, std::shared_future<void> gate = {}) {
  ClipRecipe r;
  r.name = name;
  // The key covers the name and the length, so two tones that differ in either get different keys.
  r.key = RecipeKey().add(name).value(seconds).get();
  r.make = [seconds, gate](int rate) {
    // A default-made future has no shared state and must not be waited on, hence the check. The
    // gate is captured by value, so the recipe can be copied and still wait on the same promise.
    if (gate.valid()) gate.wait();
    synth::Buffer b(rate, 1, synth::framesFor(seconds, rate));
    for (std::size_t i = 0; i < b.frames(); ++i) b.data[i] = 0.3f * synth::sine(440.0 * static_cast<double>(i) / rate);
    return b;
  };
  return r;
}

// Assets is shared by the whole process, so it is emptied before and after each test. The cache
// folder is named after the process and the test, which keeps parallel runs apart; it is only used
// by tests that pass it to a library.
class ClipLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Assets::clear();
    dir = std::filesystem::temp_directory_path() / ("sr_clip_cache_" + std::to_string(::getpid()) + "_" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
  }
  void TearDown() override {
    Assets::clear();
    std::filesystem::remove_all(dir);
  }
  static void waitFor(const std::function<bool()>& done) {
    // Polls up to 2000 times with 2 ms sleeps, so it gives up after roughly four seconds. The
    // assertion returns from this helper only; the calling test carries on after a failure.
    for (int i = 0; i < 2000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(done());
  }
  std::filesystem::path dir;
};

TEST_F(ClipLibraryTest, FinishCachedLeavesTheLongClipsForLater) {
  ClipLibrary lib;
  ClipRecipe song = toneRecipe("song", 0.3);
  // Turning cached off is what marks this clip as one that finishCached passes over; it stays
  // unready until makeNow builds it by itself.
  song.cached = false;
  lib.add({toneRecipe("click", 0.05), song});
  lib.finishCached();
  EXPECT_TRUE(Assets::find<AudioClip>("click")->ready());
  EXPECT_FALSE(Assets::find<AudioClip>("song")->ready());
  lib.makeNow(*Assets::find<AudioClip>("song"));
  EXPECT_TRUE(Assets::find<AudioClip>("song")->ready());
}

TEST_F(ClipLibraryTest, NamesExistAtOnceAndASecondRecipeOfANameIsIgnored) {
  ClipLibrary lib;
  lib.add({toneRecipe("a", 0.1), toneRecipe("b", 0.2)});
  lib.add({toneRecipe("a", 0.5)});
  ASSERT_EQ(lib.recipes().size(), 2u);
  // This pointer is taken before the build and checked again after it: the same object turns
  // ready, so references taken early stay good.
  AudioClip* a = Assets::find<AudioClip>("a");
  ASSERT_NE(a, nullptr) << "scene files can refer to a clip before it is made";
  EXPECT_FALSE(a->ready());
  EXPECT_EQ(a->frames(), 0u);
  lib.finishAll();
  EXPECT_TRUE(a->ready());
  // A length of 0.1 s and not 0.5 s shows that the first recipe for the name was the one built.
  EXPECT_NEAR(a->lengthSeconds(), 0.1, 1e-3);
  EXPECT_EQ(lib.readyCount(), 2u);
  EXPECT_THROW(a->fill(44100, 1, {}), EngineError) << "a made clip never changes under a voice";
}

// The gate holds the worker inside the build of "music", which makes the order of events certain:
// a frame while building, then the build finishing, then the frame that hands the clips over.
TEST_F(ClipLibraryTest, WorkerClipsBecomeReadyOnlyAtStepTwoOfAFrame) {
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  ClipLibrary lib;
  ClipRecipe song = toneRecipe("music", 0.3, gate);
  song.cached = false;
  lib.add({toneRecipe("first", 0.05), song, toneRecipe("late", 0.1)});
  World world;
  // Of the two clips named here only "first" is made before start() returns, because "music" is
  // not cached.
  lib.start(world.mainQueue(), {"first", "music"});
  // The first scene's short clip is made inside start(); its song and the rest wait on the worker.
  EXPECT_TRUE(Assets::find<AudioClip>("first")->ready());
  AudioClip* music = Assets::find<AudioClip>("music");
  world.frame(1.0 / 60);
  EXPECT_FALSE(music->ready()) << "the frame never waits for the worker";
  release.set_value();
  // Idle means both remaining clips are built. They still show as not ready because the hand-over
  // waits in the main queue until the next frame runs it.
  waitFor([&] { return lib.workerIdle(); });
  EXPECT_FALSE(music->ready()) << "built, but not handed over off the main loop";
  EXPECT_FALSE(Assets::find<AudioClip>("late")->ready());
  world.frame(1.0 / 60);
  EXPECT_TRUE(music->ready());
  EXPECT_TRUE(Assets::find<AudioClip>("late")->ready());
  // The world was declared after the library and is destroyed before it, so the worker is stopped
  // while the queue it was given still exists.
  lib.stop();
}

TEST_F(ClipLibraryTest, StoppingLeavesUnfinishedClipsForALaterStart) {
  std::promise<void> release;
  ClipLibrary lib;
  lib.add({toneRecipe("slow", 0.1, release.get_future().share()), toneRecipe("other", 0.1)});
  {
    // This world ends with the block and never runs a frame, so nothing reaches the assets through
    // its queue. The later start gets a new world's queue and must still account for both clips.
    World world;
    lib.start(world.mainQueue());
    // Only the promise can end a wait on the gate, so it is released before stop(). How far the
    // worker gets in between varies from run to run; the final count must be 2 either way.
    release.set_value();
    lib.stop();
  }
  World world;
  lib.start(world.mainQueue());
  lib.finishAll();
  EXPECT_EQ(lib.readyCount(), 2u);
}

// A first library fills the folder, three of its four files are then spoiled in different ways,
// and a second library must end up with the same samples as the first for every recipe.
TEST_F(ClipLibraryTest, CacheRoundTripsAndADamagedOrStaleFileIsRebuiltNeverPlayed) {
  std::vector<ClipRecipe> recipes = {toneRecipe("damaged", 0.2), toneRecipe("stale", 0.2), toneRecipe("short", 0.2),
                                     toneRecipe("fine", 0.2)};
  ClipRecipe song = toneRecipe("song", 0.3);
  song.cached = false;
  recipes.push_back(song);
  std::vector<std::vector<std::int16_t>> built;
  {
    ClipLibrary lib;
    lib.setCacheDir(dir);
    lib.add(recipes);
    lib.finishAll();
    // The samples are copied out because the clips themselves are dropped when the assets are
    // cleared below.
    for (const auto& r : recipes) built.push_back(Assets::find<AudioClip>(r.name)->samples());
  }
  for (const char* name : {"damaged", "stale", "short", "fine"})
    EXPECT_TRUE(std::filesystem::exists(dir / (std::string(name) + ".pcm")));
  EXPECT_FALSE(std::filesystem::exists(dir / "song.pcm")) << "uncached recipes stay out of the folder";

  {
    // Opening for both reading and writing keeps the old contents. One byte changes and the length
    // does not, so only a check of the contents can notice it.
    std::fstream f(dir / "damaged.pcm", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(100);
    f.put('\x7f');
  }
  {
    // Writes a well-formed file of the right length whose samples are all 1000, under a key one
    // higher. Nothing but the key gives it away, and playing it would fail the comparison with the
    // built samples.
    auto stale = readClipFile(dir / "stale.pcm", "stale", recipes[1].key);
    ASSERT_NE(stale, nullptr);
    std::vector<std::int16_t> other(stale->samples().size(), 1000);
    ASSERT_TRUE(writeClipFile(dir / "stale.pcm", AudioClip("stale", 44100, 1, other), recipes[1].key + 1));
  }
  // At 44100 Hz, 0.2 s of mono 16-bit sound takes 8820 samples or 17640 bytes, so 1000 bytes hold
  // only its beginning.
  std::filesystem::resize_file(dir / "short.pcm", 1000);
  std::ofstream(dir / "old_song.pcm") << "an older version cached the songs here";

  // Without this the second library would find the clips of the first one already made, and the
  // files would not be put to the test.
  Assets::clear();
  LogCapture log;
  World world;
  ClipLibrary lib;
  lib.setCacheDir(dir);
  lib.add(recipes);
  lib.start(world.mainQueue());
  lib.finishAll();
  for (std::size_t i = 0; i < recipes.size(); ++i) {
    SCOPED_TRACE(recipes[i].name);
    EXPECT_EQ(Assets::find<AudioClip>(recipes[i].name)->samples(), built[i]);
  }
  EXPECT_TRUE(
      log.contains("audio: cached sound " + (dir / "damaged.pcm").string() + " is damaged samples; building it again"));
  EXPECT_TRUE(log.contains("audio: cached sound " + (dir / "short.pcm").string() +
                           " is truncated or overlong; building it again"));
  // The two lines are those for "damaged" and "short". The changed key, the removed leftover file
  // and the uncached song must add none.
  EXPECT_EQ(log.lines().size(), 2u) << "a stale recipe is rebuilt quietly";
  std::string problem;
  // The first four recipes are the cached ones; the song at index 4 has no file. Reading with the
  // original key shows that the spoiled files were replaced on disk, not just in memory.
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NE(readClipFile(dir / (recipes[i].name + ".pcm"), recipes[i].name, recipes[i].key, &problem), nullptr)
        << recipes[i].name << " written again: " << problem;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "old_song.pcm")) << "files of no cached recipe are removed";
  EXPECT_EQ(readClipFile(dir / "nothing.pcm", "x", 1, &problem), nullptr);
  EXPECT_EQ(problem, "missing");
}

// A cache that moved leaves nothing of its own behind, and nothing else is touched.
TEST_F(ClipLibraryTest, AFormerCacheFolderLosesOnlyItsClipFiles) {
  {
    ClipLibrary lib;
    lib.setCacheDir(dir);
    lib.add({toneRecipe("one", 0.1), toneRecipe("two", 0.1)});
    lib.finishAll();
  }
  ASSERT_TRUE(std::filesystem::exists(dir / "one.pcm"));
  std::ofstream(dir / "notes.txt") << "the player's own file";
  // The folder still holds a file that is not a clip, so it has to survive this call; once that
  // file is gone, the second call removes the folder as well.
  ClipLibrary::removeCacheFolder(dir);
  EXPECT_FALSE(std::filesystem::exists(dir / "one.pcm"));
  EXPECT_FALSE(std::filesystem::exists(dir / "two.pcm"));
  EXPECT_TRUE(std::filesystem::exists(dir / "notes.txt"));
  std::filesystem::remove(dir / "notes.txt");
  ClipLibrary::removeCacheFolder(dir);
  EXPECT_FALSE(std::filesystem::exists(dir)) << "an emptied folder goes";
  ClipLibrary::removeCacheFolder(dir);  // already gone: nothing to do
  ClipLibrary::removeCacheFolder({});
}

// Covers three cases on one audio system: a clip that becomes ready while an emitter waits, a clip
// made on demand, and a wait that is cancelled.
TEST_F(ClipLibraryTest, AClipAskedForBeforeItIsReadyStartsOnceItIs) {
  auto backend = std::make_unique<NullBackend>(44100);
  AudioSystem system(std::move(backend));
  ClipLibrary lib;
  lib.add({toneRecipe("menu_music", 0.5), toneRecipe("click", 0.05)});
  const AudioClip* music = Assets::find<AudioClip>("menu_music");
  const AudioClip* click = Assets::find<AudioClip>("click");
  SoundEmitter e(&system);
  e.settings.loop = true;
  EXPECT_TRUE(e.play(music));
  EXPECT_FALSE(e.playOneShot(click)) << "a late one-shot is skipped";
  EXPECT_TRUE(e.isPlaying()) << "waiting counts as playing, so the game does not ask again";
  system.update(0.1);
  EXPECT_EQ(system.totalStartCount("menu_music"), 0);
  lib.finishAll();
  // The waiting music starts from update(), not from the moment the clip is finished. The click
  // was dropped when it was asked for, so its count stays 0.
  system.update(0.1);
  EXPECT_EQ(system.totalStartCount("menu_music"), 1);
  EXPECT_TRUE(e.mainPlaying());
  EXPECT_EQ(system.totalStartCount("click"), 0);

  // With a maker for missing clips (headless runs) the clip is made on the spot and starts at once.
  Assets::clear();
  ClipLibrary onDemand;
  onDemand.add({toneRecipe("song", 0.5), toneRecipe("ding", 0.05)});
  // The maker holds onDemand by reference, while the system outlives it; it is therefore taken out
  // again below. Leaving it in would also build the clip of the last case at once, and that case
  // needs one that waits.
  system.makeMissing = [&](const AudioClip& c) { onDemand.makeNow(c); };
  SoundEmitter e3(&system);
  EXPECT_TRUE(e3.play(Assets::find<AudioClip>("song")));
  EXPECT_TRUE(e3.playOneShot(Assets::find<AudioClip>("ding")));
  EXPECT_EQ(system.totalStartCount("song"), 1);
  EXPECT_EQ(system.totalStartCount("ding"), 1);
  EXPECT_EQ(onDemand.readyCount(), 2u);
  system.makeMissing = nullptr;

  // Stopped while waiting: nothing starts later.
  Assets::clear();
  ClipLibrary lib2;
  lib2.add({toneRecipe("menu_music", 0.5)});
  SoundEmitter e2(&system);
  e2.play(Assets::find<AudioClip>("menu_music"));
  e2.stop();
  lib2.finishAll();
  system.update(0.1);
  EXPECT_FALSE(e2.isPlaying());
}

TEST(Sequencer, ARenderGivesUpWhenItsThreadIsAskedToStop) {
  synth::Song song;
  song.name = "long_song";
  song.bpm = 120;
  song.bass = "1...............";
  song.form = {{"C G C G", ""}};
  std::atomic<bool> stop{true};
  // The flag is already set, so the first render must throw. With the flag lowered the same song
  // renders, which shows that the cancel and not the song caused the exception.
  synth::setCancelFlag(&stop);
  EXPECT_THROW(synth::renderSong(song, 8000), synth::Cancelled);
  stop = false;
  EXPECT_NO_THROW(synth::renderSong(song, 8000));
  // The flag is a local variable, so its address is withdrawn before it goes out of scope.
  synth::setCancelFlag(nullptr);
}

TEST(Sequencer, BadSongDataIsReportedWithTheSongName) {
  synth::Song base;
  base.name = "broken_song";
  base.bpm = 120;
  base.bass = "1...............";
  base.form = {{"C G", "C5 - - - - - - - | G5 - - - - - - - |"}};
  // The unspoiled song must render first; otherwise the failures below could come from the base
  // and not from the one change each case makes.
  EXPECT_NO_THROW(synth::renderSong(base, 8000));

  // Each case breaks one rule and keeps the others where it can. The 7-step bar is followed by one
  // of 9, so the total of 16 is right and only the count per bar is wrong; the pattern with the
  // unknown step still has its 16 steps.
  const struct {
    const char* name;
    std::function<void(synth::Song&)> spoil;
    const char* message;
  } cases[] = {
      {"unknown chord", [](synth::Song& s) { s.form[0].chords = "C Gx"; }, "unknown quality"},
      {"not a chord", [](synth::Song& s) { s.form[0].chords = "C 7"; }, "note name"},
      {"short melody", [](synth::Song& s) { s.form[0].melody = "C5 - - -"; }, "8 a bar"},
      {"bar of 7 steps", [](synth::Song& s) { s.form[0].melody = "C5 - - - - - - | G5 - - - - - - - - |"; }, "8 steps"},
      {"bad note", [](synth::Song& s) { s.form[0].melody = "H5 - - - - - - - | G5 - - - - - - - |"; }, "not a note"},
      {"pattern length", [](synth::Song& s) { s.kick = "x..."; }, "16 steps"},
      {"pattern step", [](synth::Song& s) { s.bass = "1......9........"; }, "unknown step"},
      {"tempo", [](synth::Song& s) { s.bpm = 0; }, "tempo"},
      {"empty form", [](synth::Song& s) { s.form.clear(); }, "no bars"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    synth::Song s = base;
    c.spoil(s);
    // Caught by hand because the text matters too: it must name the song and the fault. An
    // exception of another type is not caught here and fails the test.
    try {
      synth::renderSong(s, 8000);
      ADD_FAILURE() << "no error";
    } catch (const EngineError& e) {
      EXPECT_NE(std::string(e.what()).find("broken_song"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace sr::test
