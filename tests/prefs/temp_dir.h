#pragma once
// A private directory for one test, removed with everything in it.
#include <filesystem>

#include "engine/prefs/data_dir.h"

namespace sr::test {

class TempDir {
 public:
  TempDir() : path_(makeTempDataDir()) {}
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
