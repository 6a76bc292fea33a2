#pragma once
// The world: every live scene object, the frame loop, time, scenes, and the
// engine modules (physics, audio, rendering...) that plug into the frame.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/main_queue.h"
#include "engine/core/reflect.h"
#include "engine/core/scene_object.h"

namespace sr {

class SceneLibrary;
struct SceneDocument;

// A piece of the engine that takes part in the frame. Hooks run at the steps
// of World::frame named beside them.
class EngineModule {
 public:
  virtual ~EngineModule() = default;
  virtual void physicsStep(double /*dt*/) {}  // step 4, after the fixed-step callbacks
  virtual void inputPhase() {}                // step 5, after input is latched
  virtual void motionPhase(double /*dt*/) {}  // step 8 (game-time delta)
  virtual void render() {}                    // step 12, windowed runs only
  // Step 12, before any module's render(): gathers what render() will draw and
  // says whether it differs from the picture last drawn. Only a module that
  // draws and can tell overrides it; while still frames are allowed and no
  // module answers true, nothing is drawn that frame.
  virtual bool prepareRender() { return false; }
  virtual void sceneChanged() {}              // step 11, after a scene swap
  virtual void frameStart() {}                // step 1, after the clocks
  virtual void appPaused(bool /*paused*/) {}  // the app lost or regained the foreground
};

struct Clock {
  double realTime = 0.0;       // seconds since launch
  double unscaledDelta = 0.0;  // this frame's real time, capped at 1/3 s
  double deltaTime = 0.0;      // unscaledDelta * timeScale (0.02 inside a fixed step)
  double gameTime = 0.0;       // sum of scaled frame times
  double timeScale = 1.0;
  double fixedAccumulator = 0.0;
  std::uint64_t frameCount = 0;
  bool inFixedStep = false;
  static constexpr double kFixedStep = 0.02;
  static constexpr int kMaxFixedSteps = 8;
  static constexpr double kMaxFrame = 1.0 / 3.0;
};

// A background scene load: prepared at once, swapped in at step 11 of the
// first frame in which activation is allowed.
class SceneLoad {
 public:
  const std::string& scene() const { return scene_; }
  // 0 to 0.9 while held, 1 once the scene is in.
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  bool allowActivation = true;
  bool failed() const { return failed_; }

 private:
  friend class World;
  std::string scene_;
  float progress_ = 0.0f;
  bool done_ = false;
  bool failed_ = false;
  std::shared_ptr<SceneDocument> document;
};

class World {
 public:
  World();
  // Tears everything down without running disabled or destroyed callbacks:
  // nothing may unregister itself from a world that is going away.
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world running code belongs to (the newest one alive).
  static World* current();
  static World& require();

  // --- the frame (contract order, see frame()) ---
  void frame(double realDelta);
  // Hears each frame's real delta before the frame runs (a run's recording); empty stops it.
  void setFrameTap(std::function<void(double)> tap) { frameTap_ = std::move(tap); }
  // Hears each change of the app's paused state (a run's recording); empty stops it.
  void setPauseTap(std::function<void(bool)> tap) { pauseTap_ = std::move(tap); }
  bool rendering() const { return rendering_; }
  // Whether the last frame drew (step 12): not when rendering is off, nor in
  // a frame that swapped scenes, nor in a still frame. The window presents only
  // frames that drew.
  bool frameDrawn() const { return frameDrawn_; }
  // The screen size the game reads: the window's drawable size in pixels (1280x720 headless).
  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  void setScreenSize(int width, int height) {
    screenWidth_ = width;
    screenHeight_ = height;
  }
  void setRendering(bool on) { rendering_ = on; }
  // Still frames: when nothing on screen would change, step 12 draws nothing and
  // the window shows what it shows (windowed runs switch this on).
  void setStillFrames(bool allowed) { stillFrames_ = allowed; }
  bool stillFrames() const { return stillFrames_; }
  // The next frame draws whatever the modules say (the window was uncovered or resized).
  void requestRedraw() { redrawRequested_ = true; }
  bool redrawRequested() const { return redrawRequested_; }

  // --- time ---
  const Clock& clock() const { return clock_; }
  // 0 to kMaxTimeScale (below 0 is 0); anything larger or not a number is refused with a warning.
  void setTimeScale(double scale);
  static constexpr double kMaxTimeScale = 100.0;

  // --- objects ---
  // A new object at the top level (or under parent), active, with created/enabled run.
  SceneObject* createObject(std::string name = "New Object", SceneObject* parent = nullptr);
  // A copy of a template with the template's own pose, at the top level or under parent.
  SceneObject* spawn(const TemplateRef& source, SceneObject* parent = nullptr);
  // A copy placed at a world pose.
  SceneObject* spawn(const TemplateRef& source, const Pose& pose, SceneObject* parent = nullptr);
  // Deferred to step 10 of this frame.
  void destroy(SceneObject* object);
  void destroy(Component* component);
  // Runs disabled and destroyed inside the call.
  void destroyImmediate(SceneObject* object);
  void destroyImmediate(Component* component);
  // The object's root survives scene loads from now on.
  void keepAcrossScenes(SceneObject* object);

  const std::vector<SceneObject*>& roots() const { return roots_; }
  // Depth-first over every live object (roots in order).
  void forEachObject(const std::function<void(SceneObject&)>& fn, bool includeInactive = true) const;
  SceneObject* findByName(std::string_view name, bool includeInactive = false) const;
  // A name or a path of names from a root joined by '/'.
  SceneObject* findByPath(std::string_view path) const;
  SceneObject* findWithTag(std::string_view tag, bool includeInactive = false) const;
  std::vector<SceneObject*> findAllWithTag(std::string_view tag, bool includeInactive = false) const;
  template <class T>
  T* find(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> findAll(bool includeInactive = false) const;
  // First live component of a registered type name; active objects first, then inactive.
  Component* findComponentByType(std::string_view typeName) const;

  // --- scenes ---
  void setContent(std::shared_ptr<SceneLibrary> library);
  SceneLibrary& content();
  // Replaces the loaded scene at step 11 of this frame.
  void loadScene(std::string_view name);
  std::shared_ptr<SceneLoad> loadSceneAsync(std::string_view name);
  const std::string& sceneName() const { return sceneName_; }
  // Loads a scene document at once (tests and the scenario start).
  bool loadSceneNow(std::string_view name);

  // --- devices and backends ---
  Input& input() { return input_; }
  MainQueue& mainQueue() { return mainQueue_; }
  void addModule(std::shared_ptr<EngineModule> module);
  template <class T>
  T* module() const;
  // Foreground lost / regained: onAppPause on every live component.
  void setAppPaused(bool paused);
  bool appPaused() const { return appPaused_; }
  void requestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // Bumped whenever an object or component is added, destroyed, moved to
  // another parent, activated or deactivated, enabled or disabled: caches
  // built from the tree (the user-interface layout) compare it.
  std::uint64_t structureVersion() const { return structureVersion_; }

  // Every live component in creation order (for modules that walk them).
  template <class T>
  void forEachComponent(const std::function<void(T&)>& fn) const;

  // Runs fn and turns an exception into one error line naming the component and callback.
  template <class Fn>
  static void guarded(const Component* component, std::string_view callback, Fn&& fn) {
    try {
      fn();
    } catch (const std::exception& e) {
      reportCallbackError(component, callback, e.what());
    }
  }
  static void reportCallbackError(const Component* component, std::string_view callback, const char* what);

  // --- used by Component ---
  SequenceId startSequence(Component& owner, Sequence sequence);
  void stopSequence(Component& owner, SequenceId id);
  void stopAllSequences(Component& owner);
  void schedule(Component& owner, std::string_view operation, double delay, double interval);
  void cancelScheduled(Component& owner, std::string_view operation);
  void cancelAllScheduled(Component& owner);
  // Brings a component's created / enabled / disabled state up to date.
  void refreshComponent(Component& component);
  // Recomputes active-in-hierarchy under object and runs the changes.
  void refreshActivation(SceneObject& object);
  // Takes detached objects (built from a file or made in code) into the world.
  void adopt(const std::vector<std::shared_ptr<SceneObject>>& roots, SceneObject* parent);
  void registerObject(const std::shared_ptr<SceneObject>& object);

 private:
  friend class SceneObject;
  struct SequenceEntry;
  void runStartPhase();
  void runFixedSteps();
  void runSequencesAndCalls();
  void runDeferredDestruction();
  bool runSceneChange();  // true when the scene was swapped
  void resumeSequence(std::size_t index);
  void destroyNow(SceneObject* object);
  void destroyComponentNow(Component* component);
  void endSequencesOf(Component& owner);
  void swapScene(const std::shared_ptr<SceneDocument>& doc);

  Clock clock_;
  Input input_;
  MainQueue mainQueue_;
  std::vector<std::shared_ptr<EngineModule>> modules_;
  std::shared_ptr<SceneLibrary> content_;

  std::unordered_map<SceneObject*, std::shared_ptr<SceneObject>> objects_;
  std::vector<SceneObject*> roots_;
  std::function<void(double)> frameTap_;
  std::function<void(bool)> pauseTap_;
  std::vector<Component*> components_;  // creation order; destroyed ones swept at step 10
  // Per slot of components_: started, live and not doomed, so the walks
  // decide whom to call from one contiguous array.
  std::vector<std::uint8_t> runnable_;
  // One per-frame hook of one component, in creation order; only types
  // that override the hook are listed.
  struct HookEntry {
    Component* component;
    TypeInfo::Hook call;
    std::uint32_t slot;
  };
  std::vector<HookEntry> updateList_, lateList_, fixedList_;
  void runHooks(std::vector<HookEntry>& list, std::string_view callback);
  void syncRunnable(Component& c);
  void forgetComponent(Component* c);
  void sweepComponentLists();
  bool listsNeedSweep_ = false;
  std::uint64_t structureVersion_ = 0;
  std::vector<Ref<Component>> startQueue_;
  std::vector<Ref<SceneObject>> destroyQueue_;
  std::vector<Ref<Component>> destroyComponentQueue_;
  std::vector<std::shared_ptr<Object>> graveyard_;  // keeps memory valid until the end of step 10

  std::vector<std::unique_ptr<SequenceEntry>> sequences_;
  SequenceId nextSequenceId_ = 1;
  SequenceEntry* runningSequence_ = nullptr;

  struct InvocationOrder {
    bool operator()(const std::shared_ptr<Invocation>& a, const std::shared_ptr<Invocation>& b) const;
  };
  std::vector<std::shared_ptr<Invocation>> invocationHeap_;
  std::shared_ptr<Invocation> popNextDue();
  std::size_t cancelledInHeap_ = 0;
  void noteCancelled(std::size_t n);
  std::uint64_t nextInvocationSeq_ = 1;
  std::uint64_t pass_ = 0;
  bool inStep7_ = false;

  std::string sceneName_;
  std::string pendingScene_;
  bool sceneChangeRequested_ = false;
  std::vector<std::shared_ptr<SceneLoad>> backgroundLoads_;

  bool rendering_ = false;
  bool frameDrawn_ = false;
  bool stillFrames_ = false;
  bool redrawRequested_ = false;
  int screenWidth_ = 1280;
  int screenHeight_ = 720;
  bool appPaused_ = false;
  bool quitRequested_ = false;
};

// Engine time for game code: reads the current world's clock.
struct Time {
  static double deltaTime();
  static double unscaledDeltaTime();
  static double time();      // game time
  static double realTime();  // real time since launch
  static double timeScale();
  static void setTimeScale(double scale);
  static std::uint64_t frameCount();
  static constexpr double fixedDeltaTime() { return Clock::kFixedStep; }
};

// --- template definitions ---

template <class T>
T* World::find(bool includeInactive) const {
  T* found = nullptr;
  forEachObject(
      [&](SceneObject& o) {
        if (!found) found = o.getComponent<T>();
      },
      includeInactive);
  return found;
}

template <class T>
std::vector<T*> World::findAll(bool includeInactive) const {
  std::vector<T*> out;
  forEachObject(
      [&](SceneObject& o) {
        for (T* t : o.getComponents<T>()) out.push_back(t);
      },
      includeInactive);
  return out;
}

template <class T>
T* World::module() const {
  for (const auto& m : modules_) {
    if (auto* t = dynamic_cast<T*>(m.get())) return t;
  }
  return nullptr;
}

template <class T>
void World::forEachComponent(const std::function<void(T&)>& fn) const {
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    if (!c || c->isDestroyed()) continue;
    if (auto* t = dynamic_cast<T*>(c)) fn(*t);
  }
}

}  // namespace sr
