#pragma once
// A private directory for one test, removed with everything in it.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/prefs/data_dir.h"

namespace sr::test {

// Tests that open and close hundreds of stores keep them in memory where the
// system offers a folder for it: every close syncs, and on a disk that adds up.
inline std::filesystem::path memoryBackedBase() {
  std::error_code ec;
  if (std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
  return {};
}

class TempDir {
 public:
  TempDir() : path_(makeTempDataDir()) {}
  // A folder under `base` (the system temp dir when empty).
  explicit TempDir(const std::filesystem::path& base) {
    if (base.empty()) {
      path_ = makeTempDataDir();
      return;
    }
    std::string pattern = (base / "sirenroute-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : makeTempDataDir();
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const char* name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace sr::test
