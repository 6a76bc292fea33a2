#pragma once
// The two single-instance bases of the game's managers, each parameterised by
// the manager's own component type, and the handle a manager with a rule of
// its own keeps as its static `Instance`. All of them list themselves with the
// process-wide state (process_state.h), so a new world can start afresh.
#include <mutex>
#include <string>
#include <typeinfo>

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/world.h"
#include "game/core/process_state.h"

namespace sr::game {

// The registered name of T (the name scene files use), else its C++ name.
std::string fullTypeName(const std::type_info& type);

// A manager's static `Instance` when the manager sets it itself (in onCreated,
// by its own rule: the first wins, or the latest). A weak handle: it empties
// when its target is destroyed.
template <class T>
class InstanceSlot : public Ref<T> {
 public:
  void reset(T* target = nullptr) {
    process_state::add(this, [this] { Ref<T>::reset(); });
    Ref<T>::reset(target);
  }
};

// The first registered instance persists across scene loads; a later copy
// (a scene loaded again) destroys its whole object, so the first keeps its state.
template <class T>
class PersistentSingleton : public Component {
 public:
  static T* Instance() {
    process_state::add(&_instance, [] { _instance.reset(); });
    if (!_instance) {
      World& world = World::require();
      _instance.reset(world.template find<T>(true));
      if (!_instance) {
        SceneObject* holder = world.createObject();
        T* created = holder->template addComponent<T>();
        if (!_instance) _instance.reset(created);
      }
    }
    return _instance.tryGet();
  }

  void onCreated() override {
    process_state::add(&_instance, [] { _instance.reset(); });
    if (!_instance) {
      _instance.reset(static_cast<T*>(this));
      world().keepAcrossScenes(&object());
    } else if (_instance.tryGet() != static_cast<T*>(this)) {
      world().destroy(&object());
    }
  }

 protected:
  static inline Ref<T> _instance;
};

// Found or created lazily on first access under a lock; refused for the rest
// of the run once any instance of T has been destroyed.
template <class T>
class Singleton : public Component {
 public:
  static T* Instance() {
    process_state::add(&_instance, &startAfresh);
    if (applicationIsQuitting) {
      Log::warning("[Singleton] Instance '" + fullTypeName(typeid(T)) +
                   "' already destroyed on application quit. Won't create again - returning null.");
      return nullptr;
    }
    std::lock_guard<std::mutex> guard(_lock);
    if (_instance) return _instance.tryGet();
    World& world = World::require();
    auto all = world.template findAll<T>(true);
    if (!all.empty()) _instance.reset(all.front());
    if (all.size() > 1) {
      Log::error(
          "[Singleton] Something went really wrong  - there should never be more than 1 singleton! Reopenning the "
          "scene might fix it.");
      return _instance.tryGet();
    }
    if (!_instance) {
      SceneObject* holder = world.createObject();
      _instance.reset(holder->template addComponent<T>());
      holder->setName(fullTypeName(typeid(T)) + " (Singleton)");
      world.keepAcrossScenes(holder);
      Log::info("[Singleton] An instance of " + fullTypeName(typeid(T)) + " is needed in the scene, so '" +
                holder->toString() + "' was created with PersistAcrossScenes.");
    } else {
      Log::info("[Singleton] Using instance already created: " + _instance->object().name());
    }
    return _instance.tryGet();
  }

  void onDestroyed() override {
    process_state::add(&_instance, &startAfresh);
    applicationIsQuitting = true;
  }

 private:
  // A new run has no instance and has not quit.
  static void startAfresh() {
    std::lock_guard<std::mutex> guard(_lock);
    _instance.reset();
    applicationIsQuitting = false;
  }

  static inline Ref<T> _instance;
  static inline std::mutex _lock;
  static inline bool applicationIsQuitting = false;
};

}  // namespace sr::game
