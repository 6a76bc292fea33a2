#pragma once
// The desktop's per-user folders the game writes into besides its data folder.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace sr::app {

// The environment as these functions read it; tests pass their own.
using Environment = std::function<std::optional<std::string>(const char* name)>;
Environment processEnvironment();

// The user's pictures folder: $XDG_PICTURES_DIR when it names an absolute
// folder, else its line in $XDG_CONFIG_HOME/user-dirs.dirs (default
// ~/.config/user-dirs.dirs, as the desktop's xdg-user-dirs writes it). None
// when neither says, or the file gives the home folder itself (which turns the
// folder off).
std::optional<std::filesystem::path> picturesFolder(const Environment& env);

// Where F12 puts screenshots: "<pictures>/<product name>", else the data folder.
std::filesystem::path screenshotFolder(const Environment& env, const std::string& productName,
                                       const std::filesystem::path& dataDir);

// The app's own icon for its desktop notifications: the installed one under
// the binary's prefix (<prefix>/share/icons/hicolor/256x256/apps/<identifier>.png),
// else the picture the build ships (`builtIcon`), else the identifier as a
// theme icon name.
std::string notificationIcon(const std::filesystem::path& executable, const std::string& identifier,
                             const std::filesystem::path& builtIcon);

}  // namespace sr::app
