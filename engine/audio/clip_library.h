#pragma once
// Clips made in code: each recipe is registered at once as a named asset that
// is not ready yet, so scene files can refer to it; the clips a first scene
// needs are built before it loads, the rest on one worker thread. A finished
// clip is handed to its asset only on the main loop (through the world's
// main queue), so nothing the game holds ever changes under it mid-frame.
//
// Short clips are kept in a cache folder as checked PCM files: a file that is
// damaged, truncated or made from another recipe is rebuilt, never played.
// Long loops (the songs) are rebuilt at every start instead of being cached:
// they would make the cache tens of megabytes.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/synth.h"

namespace sr {

class MainQueue;

struct ClipRecipe {
  std::string name;
  std::string what;       // a few words for listings
  bool loops = false;     // made to repeat without a seam
  bool cached = true;     // kept in the cache folder
  std::uint64_t key = 0;  // changes whenever the clip would sound different
  std::function<synth::Buffer(int rate)> make;
};

// Builds a recipe key from the things a clip's sound depends on.
class RecipeKey {
 public:
  RecipeKey& add(const void* data, std::size_t n);
  RecipeKey& add(std::string_view text);  // with a terminator, so "ab"+"c" differs from "a"+"bc"
  template <class T>
  RecipeKey& value(T v) {
    return add(&v, sizeof v);
  }
  std::uint64_t get() const { return h_; }

 private:
  std::uint64_t h_ = 1469598103934665603ull;
};

// The cache file of one clip: header (magic, recipe key, format, checksum) and samples.
bool writeClipFile(const std::filesystem::path& file, const AudioClip& clip, std::uint64_t recipe);
// nullptr when missing, damaged or of another recipe; `problem` says which.
std::shared_ptr<AudioClip> readClipFile(const std::filesystem::path& file, std::string_view name, std::uint64_t recipe,
                                        std::string* problem = nullptr);

class ClipLibrary {
 public:
  ClipLibrary() = default;
  // Stops the worker (see stop()).
  ~ClipLibrary();
  ClipLibrary(const ClipLibrary&) = delete;
  ClipLibrary& operator=(const ClipLibrary&) = delete;

  // The process's library (clips are process-wide assets).
  static ClipLibrary& shared();

  // Registers a not-ready asset for each recipe; a name that is already an
  // asset keeps the asset it has and its recipe is ignored.
  void add(std::vector<ClipRecipe> recipes);
  // Where cached clips live; empty: no cache. Set before start().
  void setCacheDir(const std::filesystem::path& dir) { cacheDir_ = dir; }
  // Removes the clip files a former cache folder holds, then the folder if
  // nothing else is left in it (a cache that moved: no stale megabytes).
  static void removeCacheFolder(const std::filesystem::path& dir);
  const std::vector<ClipRecipe>& recipes() const { return recipes_; }

  // Builds the named short clips now (unknown names are ignored), then starts
  // the worker on every other clip that is not ready: the named long ones
  // first, then the rest in recipe order. Each finished clip becomes ready at
  // step 2 of a frame of the world whose queue this is. A second call while
  // the worker runs only builds the named short clips.
  void start(MainQueue& queue, const std::vector<std::string>& first = {});
  // Builds everything not ready yet, on this thread alongside the worker,
  // and makes it ready before returning (headless runs and tools).
  void finishAll();
  // Makes the short clips (those kept in the cache) now, leaving the long
  // ones for makeNow() (headless runs: a song is made when first played).
  void finishCached();
  // Makes one registered clip now if it is not ready (main loop only).
  void makeNow(const AudioClip& asset);
  // Asks the worker to stop after the clip it is building and waits for it.
  // Clips not handed over stay not ready; a later start() builds them.
  void stop();
  // The worker has built everything it was given (handed over or not).
  bool workerIdle() const { return remaining_.load() == 0; }
  std::size_t readyCount() const;

 private:
  struct Job {
    std::shared_ptr<AudioClip> asset;
    const ClipRecipe* recipe;
  };
  struct Built {
    std::shared_ptr<AudioClip> asset;
    bool made = false;
    int rate = 0, channels = 0;
    std::vector<std::int16_t> samples;
    std::string warning;
  };
  // Reads the cache or synthesizes; safe on any thread (touches no asset).
  Built build(const Job& job) const;
  void deliver(Built built);
  void deliverFinished();
  void work();
  std::vector<Job> missing(const std::vector<std::string>& names, bool wanted) const;
  void removeStaleCacheFiles() const;

  std::vector<ClipRecipe> recipes_;
  std::vector<std::shared_ptr<AudioClip>> assets_;  // same order as recipes_
  std::filesystem::path cacheDir_;

  std::thread worker_;
  std::vector<Job> jobs_;
  std::atomic<std::size_t> next_{0};
  std::atomic<std::size_t> remaining_{0};
  std::atomic<bool> stopping_{false};
  MainQueue* queue_ = nullptr;
  mutable std::mutex finishedMutex_;
  std::vector<Built> finished_;
};

}  // namespace sr
