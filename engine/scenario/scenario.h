#pragma once
// The headless scenario runner: drives the game frame by frame on the
// virtual clock and checks what it shows. The language is documented in
// docs/scenario-format.md; every word is listed by scenarioHelp().
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/scenario/autodrive.h"

namespace sr::scenario {

// What the runner needs from the rest of the game. A hook left empty makes
// the words that need it exit 2 with "not available in this build".
struct Hooks {
  // Preference store.
  std::function<void(const std::string& key, const std::string& kind, const std::string& value)> prefSet;
  // The stored value as (kind, text) with kind "int", "float" or "text"; nullopt when never written.
  std::function<std::optional<std::pair<std::string, std::string>>(const std::string& key)> prefGet;
  // User interface: a press and release of the element, or a toggle set as a press would, in the next frame.
  std::function<void(SceneObject&)> click;
  std::function<void(SceneObject&, bool)> toggle;
  // Physics.
  std::function<void(float throttle, float steer, float brake)> drive;
  // The driving keys as a player holds them: throttle 1 accelerate, -1 brake or reverse, 0 neither;
  // steer 1 right, -1 left, 0 neither; the hand brake. Only changes are fed as key presses.
  std::function<void(int throttle, int steer, bool handbrake)> driveKeys;
  std::function<void(SceneObject&, const Vec3&)> teleport;
  // Autodrive: the player's vehicle as it stands (nullopt when there is none),
  // and the level's route in order (empty, with the reason in error, when there is none).
  std::function<std::optional<VehiclePose>()> vehicle;
  std::function<std::vector<SceneObject*>(std::string& error)> route;
  // Something solid (or a hazard zone) between two points at the vehicle's height, the vehicle
  // itself and the ground not counted; autodrive plans round it. Empty: it drives straight.
  BlockedFn blocked;
  // The target has solid parts of its own beside its pass-through volume (a gate's posts).
  std::function<bool(SceneObject&)> solidParts;
  // What walks its own path (animals): each one's identity (the same while it lives), where it is
  // and how big it is across. The runner works out how it moves from one frame to the next.
  struct WalkerAt {
    const void* id = nullptr;
    Vec3 position{0.0f};
    float radius = 1.0f;
  };
  std::function<std::vector<WalkerAt>()> walkers;
  // Bodies coming down from above (x, y, z and radius): a line at the vehicle's height does not
  // see them, a driver does, and waits for them to land.
  std::function<std::vector<Vec4>()> falling;
  // Audio: clip starts since the last mark.
  std::function<int(const std::string& clip)> soundCount;
  std::function<void()> soundMark;
  // Ad networks: network "primary" / "second", format banner / interstitial / rewarded / appopen.
  std::function<void(const std::string& network, const std::string& format, const std::string& outcome, double after)>
      adsLoad;
  std::function<void(const std::string& network, const std::string& format, const std::string& outcome, double after)>
      adsShow;
  std::function<int(const std::string& network, const std::string& format)> adShownCount;
  std::function<void()> adsMark;
  // Local notifications pending.
  std::function<int()> notificationsPending;
  // Random seed.
  std::function<void(std::uint64_t)> seed;
  // Loads the first scene (or the named one) and starts the game.
  std::function<bool(const std::string& scene)> start;
};

struct Result {
  int passed = 0;
  int failed = 0;
  int exitCode = 0;  // 0 all passed, 1 an expectation failed, 2 the script is wrong
};

// The highest frame rate `fps` and the binary's --fps take.
inline constexpr double kMaxFps = 10000.0;

// How a run starts before its first line; the script's own words override it.
struct Options {
  double fps = 60.0;  // frames per second of the virtual clock (the binary's --fps)
};

// Runs the script text. Failures go to err as "FAIL line N: WHAT (got: ACTUAL)",
// script errors as "line N: ..."; the summary "N passed, N failed" goes to out.
// A script without a command is a script error too.
Result run(World& world, const std::string& script, const Hooks& hooks, std::FILE* out = stdout,
           std::FILE* err = stderr, const Options& options = {});

// The command and expectation list for --help.
std::string scenarioHelp();

}  // namespace sr::scenario
