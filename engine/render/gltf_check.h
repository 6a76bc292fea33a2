#pragma once
// What a glTF model file (.glb or .gltf) is held to before the importer reads
// it. The importer trusts a file's own numbers: a chunk that says it is 4 GB
// long is allocated as such, a chain of 20,000 nodes is walked by recursion
// until the stack runs out. So the file's structure is checked here first,
// with every size measured against the bytes that really exist and nothing
// allocated on the file's word; a file that breaks a limit is refused with
// what is wrong and never parsed.
#include <cstddef>
#include <filesystem>
#include <string>

#include "engine/core/file_text.h"

namespace sr {

struct ModelLimits {
  static constexpr std::size_t kMaxFileBytes = 32 * kMiB;
  static constexpr std::size_t kMaxJsonBytes = 8 * kMiB;
  // Arrays and objects inside one another in the JSON.
  static constexpr int kMaxJsonDepth = 64;
  // Nodes inside one another, counted from a root.
  static constexpr int kMaxNodeDepth = 128;
  // Entries of any one list (nodes, accessors, materials, ...).
  static constexpr std::size_t kMaxEntries = 32768;
  // Meshes, materials, images and the other lists the importer builds large records for.
  static constexpr std::size_t kMaxHeavyEntries = 1024;
  // Over every mesh primitive of the file, morph targets counted as vertices too.
  static constexpr std::size_t kMaxVertices = std::size_t{1} << 18;
  static constexpr std::size_t kMaxIndices = 3 * (std::size_t{1} << 20);
  // Over every animation channel.
  static constexpr std::size_t kMaxKeyframes = std::size_t{1} << 20;
  // Either side of a texture, embedded or in its own file.
  static constexpr int kMaxTextureSide = 4096;
  // All the textures of one model: two of the largest.
  static constexpr std::size_t kMaxTexturePixels = 2 * std::size_t{kMaxTextureSide} * kMaxTextureSide;
};

// Why the model file cannot be handed to the importer ("its nodes are nested
// 20000 deep (at most 128)"); empty when it can.
std::string gltfProblem(const std::filesystem::path& file);

// Why an image of this size is not used as a texture; empty when it is.
std::string textureSizeProblem(int width, int height);

}  // namespace sr
