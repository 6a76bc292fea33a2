/*
 * Works out where screenshots go and which icon a notification names. The folder lookup runs from
 * screenshotFolder() through picturesFolder() to the parser of user-dirs.dirs; when these find no
 * usable path, the data folder is the answer. Folders are only named here, not created, and
 * variables are read through the Environment passed in.
 */
#include "app/user_dirs.h"

#include <cstdlib>
#include <sstream>

#include "engine/core/file_text.h"

namespace sr::app {

Environment processEnvironment() {
  return [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    // An empty variable counts as unset. picturesFolder() depends on this, as it calls front() on
    // the value without looking at its length.
    if (!v || !*v) return std::nullopt;
    return std::string(v);
  };
}

namespace {
// A line of user-dirs.dirs: XDG_PICTURES_DIR="$HOME/Pictures" (or an absolute path), quotes required.
std::optional<std::filesystem::path> fromUserDirs(const std::string& text, const std::string& home) {
  std::istringstream in(text);
  std::string line;
  std::optional<std::filesystem::path> found;
  while (std::getline(in, line)) {
    const std::string key = "XDG_PICTURES_DIR=";
    auto start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    std::string value = line.substr(start + key.size());
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) value.pop_back();
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
    value = value.substr(1, value.size() - 2);
    std::string path;
    // "$HOME/Pictures" with the home /home/u becomes /home/u/Pictures. The test of the sixth
    // character keeps "$HOMEPAGE/x" from being read as $HOME.
    if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) {
      if (home.empty()) continue;
      path = home + value.substr(5);
    } else if (!value.empty() && value.front() == '/') {
      path = value;
    } else {
      continue;
    }
    // The last line wins, as the desktop's own tools read it.
    found = std::filesystem::path(path).lexically_normal();
  }
  if (found && !home.empty()) {
    auto h = std::filesystem::path(home).lexically_normal();
    // The second form catches "$HOME/", which normalises to /home/u/ and as a path differs from
    // /home/u. Tested after the loop, so only the line that won counts.
    if (found == h || *found == h / "") return std::nullopt;
  }
  return found;
}
}  // namespace

std::optional<std::filesystem::path> picturesFolder(const Environment& env) {
  if (auto direct = env("XDG_PICTURES_DIR"); direct && direct->front() == '/') return std::filesystem::path(*direct);
  const std::string home = env("HOME").value_or("");
  std::filesystem::path config;
  if (auto xdg = env("XDG_CONFIG_HOME"); xdg && xdg->front() == '/') config = *xdg;
  else if (!home.empty()) config = std::filesystem::path(home) / ".config";
  else return std::nullopt;
  std::string text;
  // The file is a dozen short lines; anything big is not it.
  if (!readWholeFile(config / "user-dirs.dirs", text, std::size_t{64} * 1024).empty()) return std::nullopt;
  return fromUserDirs(text, home);
}

std::filesystem::path screenshotFolder(const Environment& env, const std::string& productName,
                                       const std::filesystem::path& dataDir) {
  std::string folder = productName;
  for (char& c : folder) {
    if (c == '/') c = '_';  // a name, never a path of its own
  }
  auto pictures = picturesFolder(env);
  // ".." would lead out of the pictures folder, and an empty name or "." would put the files
  // straight into it.
  if (pictures && !folder.empty() && folder != "." && folder != "..") return *pictures / folder;
  return dataDir;
}

std::string notificationIcon(const std::filesystem::path& executable, const std::string& identifier,
                             const std::filesystem::path& builtIcon) {
  std::error_code ec;
  if (!executable.empty() && !identifier.empty() && identifier.find('/') == std::string::npos) {
    // For /usr/bin/game the two steps up give the prefix /usr.
    const auto installed = executable.parent_path().parent_path() / "share" / "icons" / "hicolor" / "256x256" / "apps" /
                           (identifier + ".png");
    // With ec a failed lookup does not throw but counts as no file, and the next choice is tried.
    if (std::filesystem::is_regular_file(installed, ec)) return installed.string();
  }
  if (!builtIcon.empty() && std::filesystem::is_regular_file(builtIcon, ec)) return builtIcon.string();
  return identifier;
}

}  // namespace sr::app
