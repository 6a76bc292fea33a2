/*
 * Works out where files go in two layers: the choose functions turn given strings into a path, and
 * the functions around them read the environment and feed it in. An empty string stands for "not
 * set" all the way through, so an unset variable and a blank one take the same branch. For the
 * data directory a missing place is an exception, while the state and cache folders come back as
 * an empty path that callers must check for.
 */
#include "engine/prefs/data_dir.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/prefs/pref_store.h"

namespace sr {
namespace {

constexpr const char* kAppDirName = "sirenroute";

std::string envOrEmpty(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string homeDir() {
  std::string home = envOrEmpty("HOME");
  if (!home.empty()) return home;
  // Services and some containers run without HOME.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf answers -1 when the system states no limit, hence the fixed size.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* result = nullptr;
  // A user without an entry gives a return of 0 with a null result, so both are tested. pw_dir
  // points into buffer and is copied into the returned string before buffer goes away.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir) {
    return result->pw_dir;
  }
  return {};
}

}  // namespace

std::filesystem::path chooseDataDir(std::string_view flag, std::string_view xdgDataHome, std::string_view home) {
  // The flag is used exactly as given: it may be relative, and no app folder is added.
  if (!flag.empty()) return std::filesystem::path(flag);
  // The base directory rules say a relative XDG_DATA_HOME is to be ignored.
  if (!xdgDataHome.empty() && xdgDataHome.front() == '/') {
    return std::filesystem::path(xdgDataHome) / kAppDirName;
  }
  if (!home.empty()) return std::filesystem::path(home) / ".local" / "share" / kAppDirName;
  throw PrefStoreError("Cannot find a data directory: HOME is not set; pass --data-dir DIR");
}

void ensureDataDir(const std::filesystem::path& dir) {
  // mkdir one level at a time so every directory we create gets 0700.
  std::filesystem::path built;
  for (const auto& part : dir) {
    built /= part;
    // The root is not created, and a trailing slash ("/a/b/") yields an empty last part.
    if (built == built.root_path() || part.empty()) continue;
    if (mkdir(built.c_str(), 0700) == 0) continue;
    // Kept now because the stat below may overwrite errno.
    int err = errno;
    struct stat info {};
    // stat follows links, so a link to a directory is accepted.
    if (err == EEXIST && stat(built.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
    if (err == EEXIST) {
      throw PrefStoreError("Cannot use data directory " + dir.string() + ": " + built.string() +
                           " exists and is not a directory");
    }
    throw PrefStoreError("Cannot create data directory " + dir.string() + ": " + std::strerror(err));
  }
}

std::filesystem::path resolveDataDir(std::string_view flag) {
  std::filesystem::path dir =
      flag.empty() ? chooseDataDir({}, envOrEmpty("XDG_DATA_HOME"), homeDir()) : chooseDataDir(flag, {}, {});
  ensureDataDir(dir);
  return dir;
}

std::filesystem::path chooseBaseDir(std::string_view xdgValue, std::string_view home, std::string_view homeFallback) {
  if (!xdgValue.empty() && xdgValue.front() == '/') return std::filesystem::path(xdgValue) / kAppDirName;
  if (!home.empty()) return std::filesystem::path(home) / homeFallback / kAppDirName;
  return {};
}

std::filesystem::path userStateDir() {
  return chooseBaseDir(envOrEmpty("XDG_STATE_HOME"), homeDir(), ".local/state");
}

std::filesystem::path userCacheDir() { return chooseBaseDir(envOrEmpty("XDG_CACHE_HOME"), homeDir(), ".cache"); }

std::filesystem::path makeTempDataDir() {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / "sirenroute-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's, so it needs a writable, zero-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (!mkdtemp(buffer.data())) {
    throw PrefStoreError("Cannot create a temporary data directory in " + base.string() + ": " + std::strerror(errno));
  }
  return std::filesystem::path(buffer.data());
}

}  // namespace sr
