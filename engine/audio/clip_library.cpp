/*
 * Turns recipes into finished clips, from cache files where possible and by synthesis otherwise.
 * add() pairs each recipe with an empty asset, build() produces samples without touching that
 * asset, and deliver() fills it. The worker passes its results through finished_ under a mutex and
 * posts deliverFinished() to the main queue; the direct paths build and deliver on the calling
 * thread. Jobs point into recipes_, so add() must not run while any job is outstanding.
 */
#include "engine/audio/clip_library.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>

#include "engine/core/log.h"
#include "engine/core/main_queue.h"

namespace sr {

// --- recipe keys and the cache file ---

RecipeKey& RecipeKey::add(const void* data, std::size_t n) {
  // Xor first, then multiply, as in FNV-1a. The key is stored in cache files, so changing this
  // step makes existing files count as made from another recipe.
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < n; ++i) {
    h_ ^= p[i];
    h_ *= 1099511628211ull;
  }
  return *this;
}

RecipeKey& RecipeKey::add(std::string_view text) {
  add(text.data(), text.size());
  return add("\0", 1);
}

namespace {

constexpr char kMagic[8] = {'S', 'R', 'P', 'C', 'M', '0', '0', '1'};
constexpr const char* kExtension = ".pcm";

// Written and read as raw bytes, so this layout is the file format, in the machine's own byte
// order. A changed layout needs a changed kMagic; old files then fail the first check and are
// rebuilt.
struct FileHeader {
  char magic[8];
  std::uint64_t recipe;
  std::uint32_t rate;
  std::uint32_t channels;
  std::uint64_t samples;
  std::uint64_t checksum;
};

// FNV-style over 64-bit words: a cache read should cost little more than the disk.
std::uint64_t checksumOf(const std::vector<std::int16_t>& s) {
  // Four samples go into each 64-bit word and the rest follow singly: 10 samples make two words
  // and two single steps.
  std::uint64_t h = 1469598103934665603ull;
  std::size_t i = 0;
  for (; i + 4 <= s.size(); i += 4) {
    std::uint64_t w;
    std::memcpy(&w, s.data() + i, sizeof w);
    h = (h ^ w) * 1099511628211ull;
  }
  // The cast keeps a negative sample from spreading its sign over the upper bits: -1 goes in as
  // 65535.
  for (; i < s.size(); ++i) h = (h ^ static_cast<std::uint16_t>(s[i])) * 1099511628211ull;
  return h ^ s.size();
}

}  // namespace

bool writeClipFile(const std::filesystem::path& file, const AudioClip& clip, std::uint64_t recipe) {
  FileHeader h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.recipe = recipe;
  h.rate = static_cast<std::uint32_t>(clip.sampleRate());
  h.channels = static_cast<std::uint32_t>(clip.channels());
  h.samples = clip.samples().size();
  h.checksum = checksumOf(clip.samples());
  // Written aside and renamed into place, so a crash never leaves half a file under the real name.
  std::filesystem::path tmp = file;
  tmp += ".tmp";
  {
    // The block closes the file before the rename, which some platforms refuse for an open file;
    // flush() brings out write errors that buffering would hide.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    out.write(reinterpret_cast<const char*>(clip.samples().data()),
              static_cast<std::streamsize>(clip.samples().size() * sizeof(std::int16_t)));
    if (!out.flush()) return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, file, ec);
  if (ec) std::filesystem::remove(tmp, ec);
  return !ec;
}

// The reason strings are part of the contract: build() compares two of them word for word to
// decide whether to warn.
std::shared_ptr<AudioClip> readClipFile(const std::filesystem::path& file, std::string_view name, std::uint64_t recipe,
                                        std::string* problem) {
  auto bad = [&](const char* why) -> std::shared_ptr<AudioClip> {
    if (problem) *problem = why;
    return nullptr;
  };
  std::ifstream in(file, std::ios::binary);
  if (!in) return bad("missing");
  FileHeader h{};
  if (!in.read(reinterpret_cast<char*>(&h), sizeof h) || std::memcmp(h.magic, kMagic, sizeof kMagic) != 0) {
    return bad("not a clip file");
  }
  if (h.recipe != recipe) return bad("made from another recipe");
  // The format limits match the AudioClip constructor's, and the size cap applies before the
  // buffer is allocated. Five samples in stereo are rejected, as 5 % 2 is 1.
  if ((h.channels != 1 && h.channels != 2) || h.rate < 8000 || h.rate > 192000 || h.samples % h.channels != 0 ||
      h.samples > (std::uint64_t{1} << 31)) {
    return bad("damaged header");
  }
  std::vector<std::int16_t> samples(static_cast<std::size_t>(h.samples));
  // read() stops right after the last expected sample, so it takes the peek() to tell whether more
  // bytes follow.
  if (!in.read(reinterpret_cast<char*>(samples.data()),
               static_cast<std::streamsize>(samples.size() * sizeof(std::int16_t))) ||
      in.peek() != std::char_traits<char>::eof()) {
    return bad("truncated or overlong");
  }
  if (checksumOf(samples) != h.checksum) return bad("damaged samples");
  return std::make_shared<AudioClip>(std::string(name), static_cast<int>(h.rate), static_cast<int>(h.channels),
                                     std::move(samples));
}

// --- the library ---

ClipLibrary::~ClipLibrary() { stop(); }

ClipLibrary& ClipLibrary::shared() {
  static ClipLibrary library;
  return library;
}

void ClipLibrary::add(std::vector<ClipRecipe> recipes) {
  for (ClipRecipe& r : recipes) {
    if (Assets::find<AudioClip>(r.name)) continue;
    if (std::any_of(recipes_.begin(), recipes_.end(), [&](const ClipRecipe& known) { return known.name == r.name; })) {
      continue;
    }
    assets_.push_back(Assets::add(std::make_shared<AudioClip>(r.name)));
    recipes_.push_back(std::move(r));
  }
}

std::size_t ClipLibrary::readyCount() const {
  return static_cast<std::size_t>(
      std::count_if(assets_.begin(), assets_.end(), [](const auto& a) { return a->ready(); }));
}

// Lists clips that are not ready, in recipe order and not in the order of `names`; `wanted` picks
// the named ones or the others. With no names and false, that is every clip not ready.
std::vector<ClipLibrary::Job> ClipLibrary::missing(const std::vector<std::string>& names, bool wanted) const {
  std::vector<Job> out;
  for (std::size_t i = 0; i < recipes_.size(); ++i) {
    if (assets_[i]->ready()) continue;
    const bool named = std::find(names.begin(), names.end(), recipes_[i].name) != names.end();
    if (named == wanted) out.push_back({assets_[i], &recipes_[i]});
  }
  return out;
}

// An exception from the recipe becomes a warning text, because one that left the worker thread
// would end the process; deliver() logs the text later.
ClipLibrary::Built ClipLibrary::build(const Job& job) const {
  Built out;
  out.asset = job.asset;
  const ClipRecipe& r = *job.recipe;
  const bool useCache = r.cached && !cacheDir_.empty();
  const std::filesystem::path file = cacheDir_ / (r.name + kExtension);
  if (useCache) {
    std::string problem;
    if (auto clip = readClipFile(file, r.name, r.key, &problem)) {
      out.made = true;
      out.rate = clip->sampleRate();
      out.channels = clip->channels();
      out.samples = clip->samples();
      return out;
    }
    // A missing file or a changed recipe is an ordinary case and stays silent; other problems are
    // worth a line.
    if (problem != "missing" && problem != "made from another recipe") {
      out.warning = "audio: cached sound " + file.string() + " is " + problem + "; building it again";
    }
  }
  std::shared_ptr<AudioClip> clip;
  try {
    synth::Buffer b = r.make(synth::kSampleRate);
    clip = std::make_shared<AudioClip>(r.name, b.rate, b.channels, synth::toPcm16(b));
  } catch (const synth::Cancelled&) {
    return out;  // the worker was asked to stop; a later start() makes it
  } catch (const std::exception& e) {
    out.warning = "audio: the sound \"" + r.name + "\" cannot be made: " + e.what();
    return out;
  }
  if (useCache) {
    std::error_code ec;
    std::filesystem::create_directories(cacheDir_, ec);
    if (ec || !writeClipFile(file, *clip, r.key)) {
      if (!out.warning.empty()) out.warning += "; ";
      out.warning +=
          "audio: cannot write the sound cache " + cacheDir_.string() + "; the sound is built at every start";
    }
  }
  out.made = true;
  out.rate = clip->sampleRate();
  out.channels = clip->channels();
  out.samples = clip->samples();
  return out;
}

void ClipLibrary::deliver(Built built) {
  if (!built.warning.empty()) Log::warning(built.warning);
  // The worker and makeNow() can both build the same clip. The first delivery wins and the later
  // one is dropped, because fill() is for clips that are not ready.
  if (!built.made || built.asset->ready()) return;
  built.asset->fill(built.rate, built.channels, std::move(built.samples));
}

void ClipLibrary::deliverFinished() {
  std::vector<Built> batch;
  {
    std::lock_guard lock(finishedMutex_);
    // Swapped out so that the lock is not held while assets are filled. One call takes everything
    // finished so far, so later posted calls may find nothing to do.
    batch.swap(finished_);
  }
  for (Built& b : batch) deliver(std::move(b));
}

void ClipLibrary::start(MainQueue& queue, const std::vector<std::string>& first) {
  // The first scene's short clips now; its long ones lead the worker's list.
  std::vector<Job> named = missing(first, true);
  std::vector<Job> later;
  for (const Job& job : named) {
    if (job.recipe->cached) deliver(build(job));
    else later.push_back(job);
  }
  // The thread stays joinable after its last job until stop() or finishAll() joins it, so jobs_ is
  // not replaced under a running worker.
  if (worker_.joinable()) return;
  jobs_ = std::move(later);
  for (Job& job : missing(first, false)) jobs_.push_back(job);
  next_ = 0;
  remaining_ = jobs_.size();
  stopping_ = false;
  queue_ = &queue;
  worker_ = std::thread([this] { work(); });
}

void ClipLibrary::work() {
  // A song being made when stop() is called is given up, so quitting never waits for one.
  synth::setCancelFlag(&stopping_);
  for (;;) {
    if (stopping_) break;
    // Each index goes to one taker, here or in finishAll(), so no job on the list is built twice.
    const std::size_t i = next_.fetch_add(1);
    if (i >= jobs_.size()) break;
    Built b = build(jobs_[i]);
    {
      std::lock_guard lock(finishedMutex_);
      finished_.push_back(std::move(b));
    }
    remaining_.fetch_sub(1);
    // The asset changes on the main loop only.
    queue_->post([this] { deliverFinished(); });
  }
  if (!stopping_) removeStaleCacheFiles();
}

void ClipLibrary::finishAll() {
  // Take jobs from the worker's list alongside it.
  if (worker_.joinable()) {
    for (;;) {
      const std::size_t i = next_.fetch_add(1);
      if (i >= jobs_.size()) break;
      Built b = build(jobs_[i]);
      remaining_.fetch_sub(1);
      deliver(std::move(b));
    }
    // Waits for the clip the worker may still be building. Its results are then delivered
    // directly, and calls already posted to the queue find an empty list.
    worker_.join();
  }
  deliverFinished();
  // What no list held: built on a few threads (the caller is waiting), handed over here.
  const std::vector<Job> rest = missing({}, false);
  // Sized in advance, so each thread writes only the slot whose index it claimed and needs no
  // lock.
  std::vector<Built> built(rest.size());
  std::atomic<std::size_t> next{0};
  auto take = [&] {
    for (std::size_t i = next.fetch_add(1); i < rest.size(); i = next.fetch_add(1)) built[i] = build(rest[i]);
  };
  // This thread works too: 1 clip needs no helper, 3 clips get 2, and 10 clips get the limit of 3.
  const std::size_t helpers = std::min<std::size_t>(rest.size() > 1 ? rest.size() - 1 : 0, 3);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < helpers; ++t) threads.emplace_back(take);
  take();
  for (auto& t : threads) t.join();
  for (Built& b : built) deliver(std::move(b));
}

void ClipLibrary::finishCached() {
  for (const Job& job : missing({}, false)) {
    if (job.recipe->cached) deliver(build(job));
  }
}

void ClipLibrary::makeNow(const AudioClip& asset) {
  for (std::size_t i = 0; i < assets_.size(); ++i) {
    // Matched by address, so a clip from elsewhere is ignored. The build runs on the calling
    // thread, which waits for it.
    if (assets_[i].get() == &asset && !asset.ready()) deliver(build({assets_[i], &recipes_[i]}));
  }
}

void ClipLibrary::stop() {
  stopping_ = true;
  if (worker_.joinable()) worker_.join();
  // Cleared only after the join, or the worker could miss the request.
  stopping_ = false;
  // Built but not handed over: dropped with the world that was to take them.
  std::lock_guard lock(finishedMutex_);
  finished_.clear();
  jobs_.clear();
  remaining_ = 0;
}

void ClipLibrary::removeCacheFolder(const std::filesystem::path& dir) {
  std::error_code ec;
  if (dir.empty() || !std::filesystem::is_directory(dir, ec)) return;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    std::error_code ignored;
    // Only files with the clip extension go; anything else stays and keeps the folder in place.
    if (entry.path().extension() == kExtension && entry.is_regular_file(ignored)) std::filesystem::remove(entry.path(), ignored);
  }
  std::filesystem::remove(dir, ec);  // only succeeds when empty
}

void ClipLibrary::removeStaleCacheFiles() const {
  // Files of clips that are no longer cached (older versions kept the songs
  // there too) would keep the folder large for nothing.
  if (cacheDir_.empty()) return;
  // Files are kept by name, not content: an outdated file of a cached clip stays, since build()
  // writes the new one under the same name.
  std::set<std::string> kept;
  for (const ClipRecipe& r : recipes_) {
    if (r.cached) kept.insert(r.name + kExtension);
  }
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(cacheDir_, ec)) {
    const std::string file = entry.path().filename().string();
    if (entry.path().extension() == kExtension && !kept.count(file)) {
      std::error_code ignored;
      std::filesystem::remove(entry.path(), ignored);
    }
  }
}

}  // namespace sr
