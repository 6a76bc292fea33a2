#pragma once
// The game's own sounds and music, synthesised in code at start-up and
// registered as named clips that scene files refer to.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/synth.h"

namespace sr {

struct GameClipInfo {
  std::string name;
  std::string what;
  bool loops;  // made to repeat without a seam
};

// Every clip the game can refer to, in a fixed order.
const std::vector<GameClipInfo>& gameClipList();

// The float rendering of one clip; throws EngineError for an unknown name.
synth::Buffer synthesizeGameBuffer(std::string_view name, int rate = synth::kSampleRate);
// One clip as an asset (not registered).
std::shared_ptr<AudioClip> synthesizeGameClip(std::string_view name, int rate = synth::kSampleRate);
// All of them, in list order.
std::vector<std::shared_ptr<AudioClip>> synthesizeGameClips(int rate = synth::kSampleRate);
// Builds every clip once and adds it to the asset registry (a second call
// answers the clips already registered). Returns them in list order.
// With a cache folder (the data directory's "audio" folder, say) each clip
// is read from there when a valid copy of the same recipe exists, and
// written there after it is built; a damaged copy is rebuilt, with one
// warning line, and a cache that cannot be written only costs the time.
std::vector<std::shared_ptr<AudioClip>> registerGameClips(const std::filesystem::path& cacheDir = {});

// The cache file format, exposed for the tests: the recipe key of a clip
// (changes whenever the clip would sound different) and the file round trip.
std::uint64_t gameClipRecipe(std::string_view name, int rate);
bool writeClipFile(const std::filesystem::path& file, const AudioClip& clip, std::uint64_t recipe);
// nullptr when missing, damaged or of another recipe; `problem` says which.
std::shared_ptr<AudioClip> readClipFile(const std::filesystem::path& file, std::string_view name, std::uint64_t recipe,
                                        std::string* problem = nullptr);

}  // namespace sr
