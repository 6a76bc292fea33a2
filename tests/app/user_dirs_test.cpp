// Where F12 puts pictures and which icon a reminder carries, from the
// environment and the files the desktop keeps.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "app/user_dirs.h"

namespace sr::app {
namespace {

namespace fs = std::filesystem;

// Gives each test a throwaway home folder and a map that stands in for the process environment, so
// the real user's settings never affect a result.
struct Desktop : ::testing::Test {
  fs::path root = fs::temp_directory_path() / ("sr_userdirs_" + std::to_string(getpid()));
  std::map<std::string, std::string> vars;
  Desktop() {
    // Clears what an earlier run with the same process id may have left behind.
    fs::remove_all(root);
    fs::create_directories(root / "home" / ".config");
    vars["HOME"] = (root / "home").string();
  }
  ~Desktop() override { fs::remove_all(root); }
  // The returned function reads vars when it is called, not when it is made, and holds this, so it
  // must not outlive the fixture. An unset variable gives nullopt, which is distinct from an empty
  // value.
  Environment env() {
    return [this](const char* name) -> std::optional<std::string> {
      auto it = vars.find(name);
      if (it == vars.end()) return std::nullopt;
      return it->second;
    };
  }
  void userDirs(const std::string& text, const fs::path& config = {}) {
    fs::path dir = config.empty() ? root / "home" / ".config" : config;
    fs::create_directories(dir);
    // Opening truncates, so each call replaces the previous list, and the temporary stream closes
    // at the end of the statement, before the code under test reads the file.
    std::ofstream(dir / "user-dirs.dirs") << text;
  }
};

TEST_F(Desktop, ThePicturesFolderComesFromTheEnvironmentOrTheDesktopsList) {
  const std::string home = (root / "home").string();
  struct Case {
    const char* file;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", home + "/Pictures"},
      {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_PICTURES_DIR=\"/srv/pics\"  \n",
       "/srv/pics"},
      {"XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_PICTURES_DIR=\"$HOME/Fotos\"\n", home + "/Fotos"},  // the last wins
      {"XDG_PICTURES_DIR=\"$HOME/\"\n", std::nullopt},      // the home folder itself: turned off
      {"XDG_PICTURES_DIR=$HOME/Pictures\n", std::nullopt},  // unquoted: not the desktop's format
      {"XDG_PICTURES_DIR=\"Pictures\"\n", std::nullopt},    // relative
      {"XDG_PICTURES_DIR=\"$HOMEWORK/x\"\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    userDirs(c.file);
    auto got = picturesFolder(env());
    // The path is turned into an optional string so that one comparison covers both a wrong folder
    // and a folder where none was expected.
    EXPECT_EQ(got ? std::optional<std::string>(got->string()) : std::nullopt, c.expected) << c.file;
  }
}

// Both lists exist throughout, so each answer shows which source won: an absolute
// XDG_PICTURES_DIR, then the list in XDG_CONFIG_HOME, ahead of the one in the home's .config.
TEST_F(Desktop, TheEnvironmentAndTheConfigFolderGoFirst) {
  userDirs("XDG_PICTURES_DIR=\"$HOME/Pictures\"\n");
  userDirs("XDG_PICTURES_DIR=\"/elsewhere\"\n", root / "config");
  vars["XDG_CONFIG_HOME"] = (root / "config").string();
  EXPECT_EQ(picturesFolder(env()), fs::path("/elsewhere"));
  vars["XDG_PICTURES_DIR"] = "relative/pics";
  EXPECT_EQ(picturesFolder(env()), fs::path("/elsewhere")) << "only an absolute folder counts";
  vars["XDG_PICTURES_DIR"] = "/direct";
  EXPECT_EQ(picturesFolder(env()), fs::path("/direct"));
}

TEST_F(Desktop, ScreenshotsGoUnderTheProductsNameElseIntoTheDataFolder) {
  const fs::path data = root / "data";
  EXPECT_EQ(screenshotFolder(env(), "Siren Route", data), data) << "no pictures folder known";
  vars["XDG_PICTURES_DIR"] = "/pics";
  EXPECT_EQ(screenshotFolder(env(), "Siren Route", data), fs::path("/pics/Siren Route"));
  // The slashes become underscores, which keeps the result a single folder directly under /pics.
  // The name ".." has no slash to replace and would mean the parent folder, so the data folder is
  // used instead.
  EXPECT_EQ(screenshotFolder(env(), "Bus/../Game", data), fs::path("/pics/Bus_.._Game")) << "a name, not a path";
  EXPECT_EQ(screenshotFolder(env(), "..", data), data);
}

TEST_F(Desktop, ARemindersIconIsTheInstalledOneElseTheBuildsElseTheThemesName) {
  const fs::path prefix = root / "prefix";
  const fs::path exe = prefix / "games" / "sirenroute";
  const fs::path built = root / "icon-256.png";
  // Neither icon file exists yet, so the bare name is returned. The files are then created in
  // rising order of preference, and each new one must displace the answer before it.
  EXPECT_EQ(notificationIcon(exe, "io.sirenroute.game", built), "io.sirenroute.game");
  std::ofstream(built) << "png";
  EXPECT_EQ(notificationIcon(exe, "io.sirenroute.game", built), built.string());
  // The prefix is found from the executable's path, two levels up from prefix/games/sirenroute.
  // The executable itself is never created here.
  const fs::path installed = prefix / "share/icons/hicolor/256x256/apps/io.sirenroute.game.png";
  fs::create_directories(installed.parent_path());
  std::ofstream(installed) << "png";
  EXPECT_EQ(notificationIcon(exe, "io.sirenroute.game", built), installed.string());
}

}  // namespace
}  // namespace sr::app
