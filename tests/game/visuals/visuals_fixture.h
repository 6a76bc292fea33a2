#pragma once
// A game world for the visuals components: the render module (particles and
// camera state advance headless), the built-in render assets, and the global
// render state put back after each test.
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "game_fixture.h"

namespace sr::test {

struct VisualsWorld : GameWorld {
  VisualsWorld() {
    registerRenderAssets();
    RenderSettings::reset();
    world.addModule(makeRenderModule());
  }
  ~VisualsWorld() override {
    RenderSettings::reset();
    Graphics::invertCulling = false;
    if (Shader* water = Shader::find("Water")) water->maximumLOD = -1;
  }
  // A material of a built-in shader, registered under name (replacing an earlier one).
  static Material* material(const std::string& name, const char* shader, Color color = Color(1, 1, 1, 1)) {
    auto m = std::make_shared<Material>(name, Shader::find(shader));
    m->setColor("_Color", color);
    return Assets::add(m).get();
  }
  // A scene file from its list of objects.
  bool loadObjects(const std::string& objects) {
    return loadText("Fixture", R"({"format": 1, "scene": "Fixture", "objects": [)" + objects + "]}");
  }
  template <class T>
  T* component(const std::string& path) const {
    SceneObject* o = find(path);
    return o ? o->getComponent<T>() : nullptr;
  }
  int warnings() const {
    return static_cast<int>(
        std::count_if(lines.begin(), lines.end(), [](const LogLine& l) { return l.level == LogLevel::Warning; }));
  }
};

}  // namespace sr::test
