#pragma once
// The one way the engine reads a whole file: only a regular file, and never
// more than a stated size, so a folder, a pipe, a device or a huge file given
// where a script or a scene was meant gives a clear error instead of an empty
// text, a run that waits for ever or one out of memory.
#include <cstddef>
#include <filesystem>
#include <string>

namespace sr {

inline constexpr std::size_t kMiB = std::size_t{1} << 20;
// readWholeFile's answer for a name that leads nowhere (a dangling link too),
// which some callers take as "use the defaults".
inline constexpr const char* kFileDoesNotExist = "does not exist";

// Reads the file into out, which holds no more than the file's bytes at any
// time. Returns "" on success, else why it cannot be read, worded to follow
// the file's name: "does not exist", "is a folder, not a file", "is a pipe,
// not a file", "is larger than 32 MiB", ...
std::string readWholeFile(const std::filesystem::path& path, std::string& out, std::size_t maxBytes);

// "32 MiB", "512 KiB", "100 bytes".
std::string describeSize(std::size_t bytes);

}  // namespace sr
