#pragma once
// The one way the engine reads a whole file: never more than a stated size,
// so a folder, an endless device or a huge file given where a script or a
// scene was meant gives a clear error instead of an empty text or a run out
// of memory.
#include <cstddef>
#include <filesystem>
#include <string>

namespace sr {

inline constexpr std::size_t kMiB = std::size_t{1} << 20;

// Reads the file into out. Returns "" on success, else why it cannot be read,
// worded to follow the file's name: "does not exist", "is a folder, not a
// file", "is larger than 32 MiB", ...
std::string readWholeFile(const std::filesystem::path& path, std::string& out, std::size_t maxBytes);

// "32 MiB", "512 KiB", "100 bytes".
std::string describeSize(std::size_t bytes);

}  // namespace sr
