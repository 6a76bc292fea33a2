#include "app/game_setup.h"

#include "app/recording.h"
#include "app/settings.h"
#include "app/user_dirs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/file_text.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/quote.h"
#include "engine/core/random.h"
#include "engine/core/scene_file.h"
#include "engine/prefs/pref_store.h"
#include "engine/prefs/save_watch.h"
#include "engine/prefs/sqlite_pref_store.h"
#ifdef SR_HAS_SERVICES
#include "engine/services/ad_behaviour.h"
#include "engine/services/ad_module.h"
#include "engine/services/ad_services.h"
#include "engine/services/device.h"
#include "engine/services/device_module.h"
#include "engine/services/notifications.h"
#include "engine/services/process.h"
#endif
#ifdef SR_HAS_PHYSICS
#include "engine/physics/physics.h"
#include "engine/physics/vehicle.h"
#endif
#ifdef SR_HAS_RENDER
#include "engine/render/asset_file.h"
#include "engine/render/display_settings.h"
#include "engine/render/register.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#endif
#if defined(SR_HAS_RENDER) && defined(SR_HAS_SERVICES)
#include "app/ad_screen.h"
#endif
#ifdef SR_HAS_RENDER
#include "app/save_notice.h"
#endif
#ifdef SR_HAS_GAME
#include "game/core/prefs_keys.h"
#include "game/game.h"
#include "game/gameplay/GhostRace.h"
#include "game/gameplay/UserLevels.h"
#endif
#ifdef SR_HAS_UI
#include "engine/render/material.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_renderer.h"
#endif
#ifdef SR_HAS_AUDIO
#include "engine/audio/audio_module.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/clip_library.h"
#endif

namespace sr::app {

namespace {
// Engine settings kept in the preference store beside the game's "QualitySetting".
constexpr const char* kMaxFpsKey = "MaxFps";
constexpr const char* kFrameReadoutKey = "FrameReadout";
constexpr int kDefaultMaxFps = 60;
}  // namespace

// Game declares its Parts after world_, so by default they would be destroyed first; ~Game resets
// the world by hand to turn that round. What is kept here must outlive the world.
struct Game::Parts {
  std::unique_ptr<SqlitePrefStore> prefs;
#ifdef SR_HAS_SERVICES
  std::shared_ptr<AdServices> ads;
  std::shared_ptr<LocalNotifications> notifications;
#endif
};

namespace {
// Every text value of a scene's objects: among them the names of the clips it plays.
[[maybe_unused]] std::vector<std::string> stringsIn(const std::shared_ptr<SceneDocument>& scene) {
  std::vector<std::string> out;
  if (!scene) return out;
  // An explicit stack replaces recursion, so deep nesting costs heap and not call stack. The
  // pointers reach into scene->objects, which must not change during the walk. Duplicates stay in
  // the result, and object keys are not collected.
  std::vector<const nlohmann::json*> stack{&scene->objects};
  while (!stack.empty()) {
    const nlohmann::json* j = stack.back();
    stack.pop_back();
    if (j->is_string()) out.push_back(j->get<std::string>());
    else if (j->is_structured()) {
      for (const auto& child : *j) stack.push_back(&child);
    }
  }
  return out;
}

#ifdef SR_HAS_SERVICES
// The modules' NAME=VALUE flags over what they hold; why the first one is refused, if one is.
std::optional<std::string> applyModuleFlags(const std::vector<std::string>& flags, AdBehaviourTable& table,
                                            DeviceSettings& device, NotificationOptions& notify) {
  for (const std::string& flag : flags) {
    FlagParse results[] = {applyAdFlag(flag, table), applyDeviceFlag(flag, device),
                           applyNotificationFlag(flag, notify)};
    bool mine = false;
    for (const FlagParse& r : results) {
      if (r.status == FlagParse::Status::Invalid) return r.message;
      mine = mine || r.status == FlagParse::Status::Applied;
    }
    if (!mine) return "unknown setting " + excerpt(flag) + " (see --help)";
  }
  return std::nullopt;
}
#endif
}  // namespace

std::optional<std::string> checkModuleFlags(const std::vector<std::string>& flags) {
#ifdef SR_HAS_SERVICES
  AdBehaviourTable table;
  DeviceSettings device;
  NotificationOptions notify;
  return applyModuleFlags(flags, table, device, notify);
#else
  if (!flags.empty()) return "unknown setting " + excerpt(flags.front()) + " (see --help)";
  return std::nullopt;
#endif
}

void registerEverything() {
  static bool done = false;
  if (done) return;
  done = true;
  Registry& r = Registry::instance();
#ifdef SR_HAS_UI
  registerUiTypes(r);
#endif
#ifdef SR_HAS_AUDIO
  registerAudioTypes(r);
#endif
#ifdef SR_HAS_PHYSICS
  registerPhysicsTypes(r);
#endif
#ifdef SR_HAS_RENDER
  registerRenderTypes(r);
#endif
#ifdef SR_HAS_RENDER
  r.registerModule("app", [](Registry& reg) {
#ifdef SR_HAS_SERVICES
    reg.add<AdScreen>("AdScreen");
#endif
    reg.add<SaveNotice>("SaveNotice");
  });
#endif
#ifdef SR_HAS_GAME
  game::registerGameTypes(r);
#endif
  (void)r;
}

void registerAssets(const RunOptions& options) {
  static bool done = false;
  if (done) return;
  done = true;
#ifdef SR_HAS_AUDIO
  // Only names here: the clips are made when a run starts (Game::runWindowed, the scenario start).
  const std::filesystem::path& cache = options.cacheDir;
  ClipLibrary::shared().setCacheDir(cache.empty() ? cache : cache / "audio");
  // Older versions kept the sounds in the player's data folder: gone once the cache lives elsewhere.
  if (!options.temporaryDataDir && !options.dataDir.empty() && cache != options.dataDir)
    ClipLibrary::removeCacheFolder(options.dataDir / "audio");
#ifdef SR_HAS_GAME
  ClipLibrary::shared().add(game::gameClips());
#endif
#endif
#ifdef SR_HAS_RENDER
  registerRenderAssets();
#endif
  (void)options;
}

Game::Game(const RunOptions& options)
    : options_(options), world_(std::make_unique<World>()), parts_(std::make_unique<Parts>()) {
  registerEverything();
  registerAssets(options);
  parts_->prefs = std::make_unique<SqlitePrefStore>(options.dataDir);
  Prefs::setCurrent(parts_->prefs.get());
  // Retries saves that failed (full disk, a lock, a read-only folder) and words the window's notice.
  world_->addModule(std::make_shared<PrefSaveModule>(*world_, *parts_->prefs));
#ifdef SR_HAS_SERVICES
  {
    DeviceSettings device = Device::settings();
    device.identifier = options.identity.identifier;
    device.productName = options.identity.productName;
    NotificationOptions notify;
    notify.useDesktop = !options.headless;
    parts_->ads = std::make_shared<AdServices>(world_->mainQueue());
    parts_->ads->loadSettings(options.dataDir);
    AdBehaviourTable table = parts_->ads->behaviour().snapshot();
    if (auto refused = applyModuleFlags(options.moduleFlags, table, device, notify))
      throw std::invalid_argument(*refused);
    parts_->ads->behaviour().replace(std::move(table));
    parts_->ads->install();
    world_->addModule(std::make_shared<AdServicesModule>(*world_, parts_->ads));
    Device::configure(device);
    world_->addModule(std::make_shared<DeviceModule>());
    notify.appIdentifier = device.identifier;
    notify.appName = device.productName;
    {
      // A reminder carries the game's own icon, not a stock one.
      std::error_code ec;
      notify.iconPath =
          notificationIcon(std::filesystem::read_symlink("/proc/self/exe", ec), device.identifier, SR_ICON_FILE);
    }
    World* world = world_.get();
    Device::setQuitHook([world] { world->requestQuit(); });
    if (options.headless) {
      // A scenario presses link buttons too: it must not start a browser on the tester's desktop.
      ProcessLauncher quiet;
      quiet.run = [](const std::vector<std::string>&) { return 0; };
      quiet.spawn = [](const std::vector<std::string>& argv) {
        Log::info("Headless run: not opening " + (argv.empty() ? std::string() : argv.back()));
        return true;
      };
      Device::setLauncher(std::move(quiet));
    }
    parts_->notifications = std::make_shared<LocalNotifications>(options.dataDir, notify);
    Notifications::install(parts_->notifications);
  }
#endif
#ifdef SR_HAS_PHYSICS
  world_->addModule(makePhysicsModule(*world_));
#endif
#ifdef SR_HAS_RENDER
  // Headless too: particles and camera state advance without drawing.
  world_->addModule(makeRenderModule());
#endif
#ifdef SR_HAS_UI
  world_->addModule(makeUiEventModule(*world_));
#endif
#ifdef SR_HAS_AUDIO
  // Muted, the sound device stays closed: the null output keeps the clock and counts clips all the same.
  AudioModule& audio = AudioModule::install(*world_, options.headless || options.mute);
  if (options.mute) {
    AudioSystem::setVolume(0.0f);
    if (!options.headless) Log::info("audio: muted, no sound device opened");
  }
  (void)audio;
#endif
}

CachedPrefStore& Game::store() { return *parts_->prefs; }

Game::~Game() {
#ifdef SR_HAS_AUDIO
  // The clip worker posts to this world's queue: it stops before the world goes.
  ClipLibrary::shared().stop();
#endif
  // Scene objects go before the services they may still call on teardown.
  world_.reset();
#ifdef SR_HAS_SERVICES
  Notifications::uninstall();
  Device::setQuitHook({});
  Device::setOpenFailedHook({});
#endif
#ifdef SR_HAS_GAME
  game::setGhostStore({}, {});
  game::setUserLevelsFolder({});
#endif
  Prefs::setCurrent(nullptr);
}

std::vector<std::string> registerContentAssets(const std::filesystem::path& dir) {
  std::vector<std::string> problems;
  std::error_code ec;
#ifdef SR_HAS_UI
  if (std::filesystem::is_directory(dir / "sprites", ec)) ui::loadSprites(dir / "sprites");
#endif
#ifdef SR_HAS_RENDER
  // Textures, materials, meshes and models the content describes (content/assets.json).
  if (std::filesystem::exists(dir / "assets.json", ec)) problems = loadRenderAssets(dir / "assets.json");
#endif
  for (const auto& problem : problems) Log::error(problem);
  (void)dir;
  (void)ec;
  return problems;
}

void Game::openContent(const std::filesystem::path& dir) {
  contentDir_ = dir;
#ifdef SR_HAS_GAME
  // Best runs are kept beside the store; a ghost made against other content is dropped when met.
  game::setGhostStore(options_.dataDir.empty() ? std::filesystem::path() : options_.dataDir / "ghosts",
                      [dir] { return contentHash(dir); });
  game::setUserLevelsFolder(options_.dataDir.empty() ? std::filesystem::path() : options_.dataDir / "levels");
#endif
  registerContentAssets(dir);
  auto library = std::make_shared<SceneLibrary>();
  for (const auto& issue : library->open(dir)) Log::error(issue.text());
  world_->setContent(library);
}

std::string Game::firstScene() const {
  std::string text;
  if (readWholeFile(contentDir_ / "content.json", text, kMiB).empty()) {
    // With exceptions off, broken JSON gives a discarded value that is not an object, and the
    // fallback below applies.
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_object() && doc.contains("firstScene") && doc["firstScene"].is_string())
      return doc["firstScene"].get<std::string>();
  }
  return "Splash";
}

namespace {
std::string formatFloat(float f) {
  char buf[64];
  // Nine significant digits bring any finite float back exactly when parsed: 0.5f prints as 0.5,
  // 0.1f as 0.100000001.
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
  return buf;
}
}  // namespace

namespace {

// The preference store's words: `pref set` and `expect pref`.
void addStoreHooks(scenario::Hooks& h, PrefStore* store) {
  h.prefSet = [store](const std::string& key, const std::string& kind, const std::string& value) {
    // The runner checked the word and its range before the script started.
    auto number = [&] { return parseFiniteNumber(value).value(); };
    if (kind == "int") store->setInt(key, narrowInteger<std::int32_t>(parseWholeInteger(value).value()).value());
    else if (kind == "float") store->setFloat(key, floatInRange(number()).value());
    else store->setString(key, value);
  };
  h.prefGet = [store](const std::string& key) -> std::optional<std::pair<std::string, std::string>> {
    auto kind = store->kindOf(key);
    if (!kind) return std::nullopt;
    switch (*kind) {
      case PrefKind::Int: return std::pair<std::string, std::string>{"int", std::to_string(store->getInt(key))};
      case PrefKind::Float: return std::pair<std::string, std::string>{"float", formatFloat(store->getFloat(key))};
      case PrefKind::Text: return std::pair<std::string, std::string>{"text", store->getString(key)};
    }
    return std::nullopt;
  };
}

#ifdef SR_HAS_AUDIO
void addAudioHooks(scenario::Hooks& h, World* world) {
  h.soundCount = [world](const std::string& clip) {
    AudioModule* m = AudioModule::of(*world);
    return m ? m->system().startCount(clip) : 0;
  };
  h.soundMark = [world] {
    if (AudioModule* m = AudioModule::of(*world)) m->system().mark();
  };
}
#endif

#ifdef SR_HAS_SERVICES
void addServiceHooks(scenario::Hooks& h, AdServices* ads) {
  auto network = [](const std::string& n) { return *parseAdNetwork(n); };
  auto format = [](const std::string& f) { return *parseAdFormat(f); };
  h.adsLoad = [=](const std::string& n, const std::string& f, const std::string& outcome, double after) {
    ads->setLoadBehaviour(network(n), format(f), *parseLoadOutcome(outcome), after);
  };
  h.adsShow = [=](const std::string& n, const std::string& f, const std::string& outcome, double after) {
    ads->setShowBehaviour(network(n), format(f), *parseShowOutcome(outcome), after);
  };
  h.adShownCount = [=](const std::string& n, const std::string& f) { return ads->shownCount(network(n), format(f)); };
  h.adsMark = [ads] { ads->mark(); };
  h.notificationsPending = [] { return Notifications::pendingCount(); };
}
#endif

#ifdef SR_HAS_PHYSICS
// The player's vehicle: the one the game names, else the first that reads the driving input.
VehicleController* drivenVehicle(World& world, const std::function<SceneObject*()>& playerVehicle) {
  SceneObject* car = playerVehicle ? playerVehicle() : nullptr;
  if (VehicleController* vc = car ? car->getComponent<VehicleController>() : nullptr) return vc;
  // Without a level controller: the vehicle the chase camera would pick.
  for (VehicleController* v : world.findAll<VehicleController>()) {
    if (v->canControl) return v;
  }
  return nullptr;
}

std::optional<scenario::VehiclePose> vehiclePose(World& world, const std::function<SceneObject*()>& playerVehicle) {
  VehicleController* vc = drivenVehicle(world, playerVehicle);
  if (!vc || !vc->object().activeInHierarchy()) return std::nullopt;
  SceneObject& o = vc->object();
  // Steered from the middle of its wheels: a model's origin may sit anywhere (at the rear bumper of the bus).
  Vec3 middle(0.0f);
  for (const Vec3& w : vc->wheelPositions) middle += w;
  if (!vc->wheelPositions.empty()) middle /= static_cast<float>(vc->wheelPositions.size());
  Vec3 centre = o.position() + o.rotation() * (middle * o.lossyScale());
  scenario::VehiclePose pose{centre, o.forward(), o.right(), vc->forwardSpeed(),
                             !vc->canControl || vc->speedLimited()};
  // Nose to tail: its solid boxes, else about twice the wheelbase.
  float lo = 1e9f, hi = -1e9f;
  for (SceneObject* part : o.children()) {
    for (BoxCollider* box : part->getComponents<BoxCollider>()) {
      if (box->isTrigger) continue;
      float c = part->localPosition().z + box->center.z * part->localScale().z;
      float half = box->size.z * part->localScale().z * 0.5f;
      lo = std::min(lo, c - half);
      hi = std::max(hi, c + half);
    }
  }
  if (hi > lo) pose.length = (hi - lo) * o.lossyScale().z;
  else if (vc->wheelPositions.size() >= 4)
    pose.length = 2.0f * std::abs(vc->wheelPositions[0].z - vc->wheelPositions[2].z);
  for (SceneObject* part : o.children()) {
    for (BoxCollider* box : part->getComponents<BoxCollider>()) {
      if (!box->isTrigger) pose.width = std::max(pose.width, box->size.x * part->localScale().x * o.lossyScale().x);
    }
  }
  pose.steering = vc->steering();
  return pose;
}

// Traffic cars carry the "Traffic" tag; the traffic writes their velocity as it moves them. One
// standing near the vehicle waits for it (pulled over, stopped short of it, at a stop line it is
// in): it moves on only once the vehicle has gone by. Farther off it waits for something else.
bool standingTraffic(const RigidBody& body, const SceneObject* vehicle) {
  if (!body.object().compareTag("Traffic") || glm::length(body.velocity) >= 0.3f || !vehicle) return false;
  Vec3 d = body.object().position() - vehicle->position();
  return d.x * d.x + d.z * d.z < 30.0f * 30.0f;
}

// What stands between a and b for the autodrive: past the vehicle itself, pass-through
// volumes and drivable ground, to the first thing in the way.
scenario::Blocker blockerBetween(World& world, SceneObject* car, const Vec3& a, const Vec3& b) {
  PhysicsModule* physics = PhysicsModule::of(world);
  if (!physics) return scenario::Blocker::None;
  Vec3 from = a, to = b;
  for (int i = 0; i < 16; ++i) {
    auto hit = physics->lineCast(from, to, kAllLayers, true);
    if (!hit) return scenario::Blocker::None;
    SceneObject* o = hit->object.tryGet();
    Collider* c = hit->collider.tryGet();
    bool mine = o && car && (o == car || o->isDescendantOf(car));
    bool trigger = c && c->isTrigger;
    bool hazard = o && o->compareTag("GroundCollider");
    bool ground = hit->normal.y > 0.6f;
    if (!mine && (trigger ? hazard : !ground)) {
      // A body moved by its own path (an animal) walks on, one still rolling comes to rest
      // somewhere else: both are waited for. Everything else stays.
      RigidBody* body = o ? o->getComponent<RigidBody>() : nullptr;
      bool moving = body && (body->isKinematic || glm::length(body->velocity) > 0.3f);
      // A car of the traffic waiting for the vehicle: the way is round it.
      if (body && standingTraffic(*body, car)) moving = false;
      return moving ? scenario::Blocker::Moving : scenario::Blocker::Solid;
    }
    Vec3 dir = to - hit->point;
    if (glm::length(dir) < 0.1f) return scenario::Blocker::None;
    from = hit->point + glm::normalize(dir) * 0.05f;
  }
  return scenario::Blocker::None;
}

// Bodies moved by their own paths (kinematic), the player's left out: it is the one driven,
// and the traffic's: its cars drive lanes, not across them.
std::vector<scenario::Hooks::WalkerAt> walkersIn(World& world) {
  std::vector<scenario::Hooks::WalkerAt> out;
  for (RigidBody* body : world.findAll<RigidBody>()) {
    if (!body->isKinematic || !body->object().activeInHierarchy()) continue;
    // Traffic keeps to its lanes and stops for the player: the line casts see a car in the way.
    if (body->object().compareTag("PlayerCar") || body->object().compareTag("Traffic")) continue;
    float radius = 1.0f;
    if (auto* box = body->getComponent<BoxCollider>()) {
      Vec3 s = box->size * body->object().lossyScale();
      radius = 0.5f * std::sqrt(s.x * s.x + s.z * s.z);
    }
    out.push_back({body, body->object().position(), radius});
  }
  return out;
}

// Presses the first key each driving action is bound to now, as a player's fingers would.
void pressDriveKeys(Input& in, int throttle, int steer, bool handbrake) {
  defineDriveActions(in.bindings());
  const char* actions[] = {kAccelerateAction, kBrakeAction, kSteerLeftAction, kSteerRightAction, kHandbrakeAction};
  const bool want[] = {throttle > 0, throttle < 0, steer < 0, steer > 0, handbrake};
  for (std::size_t i = 0; i < 5; ++i) {
    const ActionBinding b = in.bindings().binding(actions[i]);
    const Key k = b.keys[0] != Key::Unknown ? b.keys[0] : b.keys[1];
    if (k != Key::Unknown && in.getKey(k) != want[i]) in.feedKey(k, want[i]);
  }
}

// Bodies coming down, as x, y, z and radius.
std::vector<Vec4> fallingBodies(World& world) {
  std::vector<Vec4> out;
  for (RigidBody* body : world.findAll<RigidBody>()) {
    if (body->isKinematic || body->velocity.y > -1.0f || !body->object().activeInHierarchy()) continue;
    float radius = 1.0f;
    if (auto* sphere = body->getComponent<SphereCollider>()) radius = sphere->radius * body->object().lossyScale().x;
    Vec3 p = body->object().position();
    out.emplace_back(p.x, p.y, p.z, radius);
  }
  return out;
}

// Driving and the autodrive's eyes; reads the game's playerVehicle hook, so it comes after the game's.
void addPhysicsHooks(scenario::Hooks& h, World* world) {
  h.drive = [world](float throttle, float steer, float brake) {
    Input& in = world->input();
    in.setAnalog("DriveThrottle", throttle);
    in.setAnalog("DriveSteer", steer);
    in.setAnalog("DriveBrake", brake);
  };
  h.driveKeys = [world](int throttle, int steer, bool handbrake) {
    pressDriveKeys(world->input(), throttle, steer, handbrake);
  };
  h.teleport = [](SceneObject& o, const Vec3& p) { teleport(o, p); };
  std::function<SceneObject*()> player = h.playerVehicle;
  h.vehicle = [world, player] { return vehiclePose(*world, player); };
  h.blocked = [world, player](const Vec3& a, const Vec3& b) {
    SceneObject* car = player ? player() : nullptr;
    if (!car) {
      // The last vehicle that reads the driving input, as the chase camera would follow.
      for (VehicleController* v : world->findAll<VehicleController>()) {
        if (v->canControl && v->object().activeInHierarchy()) car = &v->object();
      }
    }
    return blockerBetween(*world, car, a, b);
  };
  // Whether a target has solid parts beside its pass-through volume (a gate's posts or arms).
  h.solidParts = [](SceneObject& gate) {
    for (SceneObject* part : gate.children()) {
      for (Collider* c : part->getComponents<Collider>()) {
        if (!c->isTrigger) return true;
      }
    }
    return false;
  };
  h.walkers = [world] { return walkersIn(*world); };
  h.falling = [world] { return fallingBodies(*world); };
}
#endif

}  // namespace

scenario::Hooks Game::scenarioHooks() {
  scenario::Hooks h;
  World* world = world_.get();
  addStoreHooks(h, parts_->prefs.get());
  h.seed = [](std::uint64_t s) { Random::seed(s); };
#ifdef SR_HAS_AUDIO
  addAudioHooks(h, world);
#endif
#ifdef SR_HAS_SERVICES
  addServiceHooks(h, parts_->ads.get());
#endif
#ifdef SR_HAS_UI
  h.click = [](SceneObject& o) { ui::pressAndRelease(o); };
  h.toggle = [](SceneObject& o, bool on) { ui::setToggle(o, on); };
#endif
#ifdef SR_HAS_GAME
  game::addScenarioHooks(h);
#endif
#ifdef SR_HAS_PHYSICS
  addPhysicsHooks(h, world);
#endif
  h.start = [this, world](const std::string& scene) {
#ifdef SR_HAS_AUDIO
    // The virtual clock waits for no worker: the short clips are made before
    // the first frame, a song the moment it is first played.
    ClipLibrary::shared().finishCached();
    if (AudioModule* m = AudioModule::of(*world)) {
      m->system().makeMissing = [](const AudioClip& clip) { ClipLibrary::shared().makeNow(clip); };
    }
#endif
    return world->loadSceneNow(scene.empty() ? firstScene() : scene);
  };
  return h;
}

int Game::runWindowed(const std::string& startScene, const WindowRequest& request) {
#ifdef SR_HAS_RENDER
  WindowOptions window;
#ifdef SR_HAS_SERVICES
  window.title = Device::productName();
#else
  window.title = options_.identity.productName;
#endif
  window.appId = options_.identity.identifier;  // the desktop entry's name: its StartupWMClass
  window.width = request.width;
  window.height = request.height;
  window.fullscreen = request.fullscreen;
  window.screenshotPath = request.screenshot;
  window.screenshotAfter = request.screenshotAfter;
  if (request.quality >= 0) QualitySettings::setLevel(request.quality, true);
  // Kept with the graphics settings in the store: a cap given once lasts.
  PrefStore* store = parts_->prefs.get();
#ifdef SR_HAS_GAME
  // The settings screen's display choices, unless this run's settings say otherwise; a replay keeps its own.
  if (!request.scriptedFrames) {
    if (!request.fullscreen) window.fullscreen = game::keys::Fullscreen.get() != 0;
    if (!request.sizeGiven) {
      window.width = std::clamp(game::keys::WindowWidth.get(), kMinWindowSide, kMaxWindowSide);
      window.height = std::clamp(game::keys::WindowHeight.get(), kMinWindowSide, kMaxWindowSide);
      window.fitDesktop = true;
    }
  }
  window.fullscreenToggled = [](bool on) { game::keys::Fullscreen.set(on ? 1 : 0); };
#endif
  window.screenshotFolder = screenshotFolder(processEnvironment(), window.title, options_.dataDir);
  if (request.maxFps >= 0) store->setInt(kMaxFpsKey, request.maxFps);
  window.maxFps = std::clamp(store->getInt(kMaxFpsKey, kDefaultMaxFps), 0, kMaxMaxFps);
#ifdef SR_HAS_GAME
  const game::IntKey& dynamicKey = game::keys::DynamicResolution;
  if (request.dynamicResolution >= 0) store->setInt(dynamicKey.name, request.dynamicResolution);
  DynamicResolution::setAllowed(store->getInt(dynamicKey.name, dynamicKey.fallback) != 0);
#else
  if (request.dynamicResolution >= 0) DynamicResolution::setAllowed(request.dynamicResolution != 0);
#endif
  window.frameReadout = store->getInt(kFrameReadoutKey, 0) != 0;
  window.frameReadoutToggled = [store](bool shown) { store->setInt(kFrameReadoutKey, shown ? 1 : 0); };
#ifdef SR_HAS_UI
  auto uiRenderer = std::static_pointer_cast<UiRenderer>(makeUiRenderer(*world_));
  world_->addModule(uiRenderer);
  World* drawn = world_.get();
  // Render textures and pictures the interface shows come from the scene renderer.
  ui::setTextureSource([drawn](Asset& asset) -> unsigned {
    auto* texture = dynamic_cast<Texture*>(&asset);
    RenderModule* renderer = drawn->module<RenderModule>();
    return texture && renderer ? renderer->glTexture(*texture) : 0u;
  });
  window.beforeClose = [uiRenderer] {
    ui::setTextureSource({});
    uiRenderer->releaseGl();
  };
#endif
#ifdef SR_HAS_SERVICES
  Device::setScreenSaverHook([](bool allowed) { setScreenSaverEnabled(allowed); });
  SceneObject* adLayer = world_->createObject("Ad Screen");
  adLayer->setTag(kAppOverlayTag);
  world_->keepAcrossScenes(adLayer);
  adLayer->addComponent<AdScreen>()->display = &parts_->ads->display();
#endif
  SceneObject* saveLayer = world_->createObject("Save Notice");
  saveLayer->setTag(kAppOverlayTag);
  world_->keepAcrossScenes(saveLayer);
  saveLayer->addComponent<SaveNotice>();
#ifdef SR_HAS_AUDIO
  // The first scene's own sounds now; everything else, the music too, on the clip worker.
  ClipLibrary::shared().start(world_->mainQueue(), stringsIn(world_->content().scene(startScene)));
#endif
  window.scriptedFrames = request.scriptedFrames;
  if (!request.scriptedFrames && !world_->loadSceneNow(startScene)) {
    std::fprintf(stderr, "sirenroute: the scene \"%s\" could not be loaded\n", startScene.c_str());
    return 1;
  }
  return sr::runWindowed(*world_, window);
#else
  (void)startScene;
  (void)request;
  std::fprintf(stderr, "this build has no window support\n");
  return 1;
#endif
}

std::vector<std::string> Game::pendingNotifications() {
  std::vector<std::string> lines;
#ifdef SR_HAS_SERVICES
  auto now = static_cast<std::int64_t>(std::time(nullptr));
  std::string text = describeNotifications(parts_->notifications->pending(), now);
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    // The last line may lack a newline. Empty lines are dropped, so "a", an empty line and "b"
    // give two entries.
    if (end == std::string::npos) end = text.size();
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
#endif
  return lines;
}

// Has to run before Settings::parse, as main does, so that the module flags are declared by then.
// The two identity flags get their defaults appended to the help text, taken from the identity
// passed in.
void declareModuleSettings(Settings& settings, const AppIdentity& identity) {
#ifdef SR_HAS_SERVICES
  for (const auto& list : {adFlagHelp(), deviceFlagHelp(), notificationFlagHelp()}) {
    for (const FlagHelp& f : list) {
      std::string help = f.help;
      if (f.flag == "--app-id=ID") help += " (default " + identity.identifier + ")";
      if (f.flag == "--product-name=NAME") help += " (default " + identity.productName + ")";
      settings.declareModuleFlag(f.flag, help);
    }
  }
#endif
  (void)settings;
  (void)identity;
}

}  // namespace sr::app
