#pragma once
// Where the game keeps its files (the preference store and its lock).
#include <filesystem>
#include <string>
#include <string_view>

namespace sr {

// The data directory by rule, without touching the disk: `flag` (the
// --data-dir value) when not empty, else XDG_DATA_HOME/sirenroute when that is
// an absolute path, else HOME/.local/share/sirenroute. Throws PrefStoreError
// when none of them gives a place.
std::filesystem::path chooseDataDir(std::string_view flag, std::string_view xdgDataHome, std::string_view home);

// chooseDataDir with the process environment (HOME falls back to the
// password database), then creates the directory (mode 0700, parents too).
// Throws PrefStoreError naming the path when it cannot be used.
std::filesystem::path resolveDataDir(std::string_view flag = {});

// Creates the directory and any missing parents with mode 0700; an existing
// directory is kept as it is. Throws PrefStoreError when the path cannot be a
// directory.
void ensureDataDir(const std::filesystem::path& dir);

// The app's folder under an XDG base directory, by the same rule without
// touching the disk: `xdgValue/sirenroute` when that is an absolute path, else
// `home/homeFallback/sirenroute`; empty when neither gives one.
std::filesystem::path chooseBaseDir(std::string_view xdgValue, std::string_view home, std::string_view homeFallback);
// With the process environment: state kept between runs that is not the
// player's data, such as logs (XDG_STATE_HOME, ~/.local/state), and data that
// can be made again (XDG_CACHE_HOME, ~/.cache). Empty when there is no home.
std::filesystem::path userStateDir();
std::filesystem::path userCacheDir();

// A new, empty, private directory under the system temp dir, for runs that
// must start from a fresh install. The caller removes it.
std::filesystem::path makeTempDataDir();

}  // namespace sr
