#pragma once
// Entry points of the render module for the app and the tests.
#include "engine/core/reflect.h"

namespace sr {

// Component types: Camera, Skybox, Light, MeshFilter, MeshRenderer,
// ParticleSystem, SceneRenderSettings (and the enumerations they use).
void registerRenderTypes(Registry& registry);

// Built-in assets, safe headless (no GL until something draws). Calling it
// again re-adds any that were cleared.
//   Meshes:    "Cube" (also "Box"), "Plane" (10 x 10), "Quad", "Cylinder", "Sphere", "Capsule"
//   Textures:  "White", "Black", "Grey", "Checker"
//   Shaders:   "Standard", "Standard (Transparent)", "Unlit", "Unlit (Transparent)",
//              "Water" (levels of detail 100 plain, 150 plain + transparent,
//              200 reflective, 250 reflective + transparent), "Skybox/Procedural"
//   Materials: "Default", "Default-Skybox", "Default-Water"
// The scene's sky is set to "Default-Skybox" when it has none.
void registerRenderAssets();

}  // namespace sr
