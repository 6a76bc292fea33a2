#include "game/gameplay/Managers.h"

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace sr::game::managers {
namespace {

Component* manager(std::string_view type) {
  World* world = World::current();
  return world ? world->findComponentByType(type) : nullptr;
}

void callOn(std::string_view type, std::string_view op) {
  Component* c = manager(type);
  if (!c) return;
  try {
    callOperation(*c, op, nullptr);
  } catch (const std::exception& e) {
    // A manager's own fault stays with it; the gameplay step that asked goes on.
    Log::error(std::string(type) + "." + std::string(op) + ": " + e.what());
  }
}

template <class T>
T setting(std::string_view field, T fallback) {
  Component* c = manager("GameSettings");
  if (!c) return fallback;
  try {
    Value v = readPath(*c, field);
    if constexpr (std::is_same_v<T, std::string>) {
      if (v.isText()) return v.text();
    } else {
      if (v.isNumber()) return static_cast<T>(v.number());
    }
  } catch (const std::exception&) {
  }
  return fallback;
}

}  // namespace

void music(std::string_view op) { callOn("SoundAndMusicController", op); }

bool buttonClick() {
  if (!manager("SoundManager")) return false;
  callOn("SoundManager", "PlayButtonClickedSound");
  return true;
}

void ads(std::string_view op) { callOn("AdsHandler", op); }

float pausedTimeScale() { return setting<float>("pausedTimeScale", 0.001f); }
float resumedTimeScale() { return setting<float>("resumedTimeScale", 1.0f); }
std::string loadingSceneName() { return setting<std::string>("loadingSceneName", "Loading"); }

}  // namespace sr::game::managers
