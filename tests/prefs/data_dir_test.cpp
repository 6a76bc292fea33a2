/*
 * Checks which directories are chosen for the store, logs and caches, and how the store's
 * directory is created. The choosing functions take the environment's values as arguments, so
 * tables of cases cover them without touching the process. resolveDataDir() reads the real
 * environment, so its test points the variables into a temporary directory and EnvGuard puts them
 * back.
 */
#include "engine/prefs/data_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "engine/prefs/pref_store.h"
#include "tests/prefs/temp_dir.h"

namespace sr {
namespace {

namespace fs = std::filesystem;

// The flag wins and is used as given, even when relative and without the "sirenroute" folder. Next
// comes XDG, but only if absolute, then home. With none of them usable the call throws.
TEST(DataDir, ChoiceByRule) {
  struct Case {
    const char* flag;
    const char* xdg;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"/srv/run1", "/x", "/home/p", "/srv/run1"},
      {"relative/dir", "", "", "relative/dir"},
      {"", "/x/data", "/home/p", "/x/data/sirenroute"},
      {"", "", "/home/p", "/home/p/.local/share/sirenroute"},
      {"", "not/absolute", "/home/p", "/home/p/.local/share/sirenroute"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(chooseDataDir(c.flag, c.xdg, c.home), fs::path(c.expected)) << c.flag << "|" << c.xdg << "|" << c.home;
  }
  EXPECT_THROW(chooseDataDir("", "", ""), PrefStoreError);
  EXPECT_THROW(chooseDataDir("", "rel", ""), PrefStoreError);
}

// Logs and caches follow the same base-directory rule as the store.
TEST(DataDir, StateAndCacheFoldersByRule) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* fallback;
    const char* expected;
  };
  // Unlike chooseDataDir(), having no usable base gives an empty path here, not an exception.
  const Case cases[] = {
      {"/x/state", "/home/p", ".local/state", "/x/state/sirenroute"},
      {"", "/home/p", ".local/state", "/home/p/.local/state/sirenroute"},
      {"relative", "/home/p", ".cache", "/home/p/.cache/sirenroute"},
      {"/c", "", ".cache", "/c/sirenroute"},
      {"", "", ".cache", ""},
      {"rel", "", ".local/state", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(chooseBaseDir(c.xdg, c.home, c.fallback), fs::path(c.expected)) << c.xdg << "|" << c.home;
  }
}

// The mask keeps the permission, setuid, setgid and sticky bits and drops the file type. If stat
// fails the zeroed struct yields 0.
mode_t modeOf(const fs::path& p) {
  struct stat info {};
  EXPECT_EQ(stat(p.c_str(), &info), 0) << p;
  return info.st_mode & 07777;
}

// Restores one environment variable when the scope ends, also after a failed assertion. It keeps
// the name's pointer, so pass a literal.
class EnvGuard {
 public:
  explicit EnvGuard(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) old_ = v;
  }
  ~EnvGuard() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  // Empty optional means the variable was unset, which differs from being set to "".
  std::optional<std::string> old_;
};

TEST(DataDir, ResolveReadsTheEnvironmentAndCreatesPrivateDirectories) {
  test::TempDir tmp;
  EnvGuard xdg("XDG_DATA_HOME"), home("HOME");

  setenv("XDG_DATA_HOME", (tmp.path() / "xdg" / "data").c_str(), 1);
  setenv("HOME", (tmp.path() / "home").c_str(), 1);
  fs::path dir = resolveDataDir();
  EXPECT_EQ(dir, tmp.path() / "xdg" / "data" / "sirenroute");
  EXPECT_TRUE(fs::is_directory(dir));
  EXPECT_EQ(modeOf(dir), 0700u);
  // Parents created on the way must be private too, not just the last folder.
  EXPECT_EQ(modeOf(tmp.path() / "xdg"), 0700u);

  unsetenv("XDG_DATA_HOME");
  dir = resolveDataDir();
  EXPECT_EQ(dir, tmp.path() / "home" / ".local" / "share" / "sirenroute");
  EXPECT_EQ(modeOf(dir), 0700u);

  setenv("XDG_DATA_HOME", "", 1);
  // A variable set to "" counts as unset, so the home path comes out again.
  EXPECT_EQ(resolveDataDir(), dir);

  const fs::path flagged = tmp.path() / "flag" / "dir";
  EXPECT_EQ(resolveDataDir(flagged.string()), flagged);
  EXPECT_TRUE(fs::is_directory(flagged));
}

TEST(DataDir, ExistingDirectoryIsKeptAndAFileInTheWayIsAnError) {
  test::TempDir tmp;
  fs::create_directory(tmp / "shared");
  fs::permissions(tmp / "shared", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  ensureDataDir(tmp / "shared");
  // 0750 is what the test set above; an existing directory must not be tightened to 0700.
  EXPECT_EQ(modeOf(tmp / "shared"), 0750u);

  std::ofstream(tmp / "plain") << "x";
  try {
    ensureDataDir(tmp.path() / "plain" / "sirenroute");
    FAIL() << "no error";
  } catch (const PrefStoreError& e) {
    // The message has to name the path in the way, so that the user can find it.
    EXPECT_NE(std::string(e.what()).find("plain"), std::string::npos) << e.what();
  }
}

TEST(DataDir, TempDataDirsAreFreshAndPrivate) {
  test::TempDir a, b;
  // Both are alive at once, so they cannot share a path.
  EXPECT_NE(a.path(), b.path());
  EXPECT_TRUE(fs::is_empty(a.path()));
  EXPECT_EQ(modeOf(a.path()), 0700u);
}

}  // namespace
}  // namespace sr
