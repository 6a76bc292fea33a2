/*
 * Registers the render module's reflected types and creates its built-in textures, meshes, shaders
 * and materials. Assets are looked up by name first and built only when absent, so repeated calls
 * fill gaps without replacing what exists. Creation runs from textures to shaders to materials,
 * since shader defaults name textures and materials take shader pointers. The last step gives the
 * global render settings a sky if they have none.
 */
#include "engine/render/register.h"

#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/model.h"
#include "engine/render/particles.h"
#include "engine/render/render_settings.h"

namespace sr {

// The module's types, added once through registerModule.
static void addRenderTypes(Registry& r) {
  // The extra pair makes "Depth" a second spelling of DepthOnly, so dropping it would stop those
  // older files from loading that value.
  r.defineEnum<CameraClear>({{"Depth", CameraClear::DepthOnly}});  // files written before the rename say "Depth"
  r.defineEnum<LightType>();
  r.defineEnum<FogMode>();
  r.defineEnum<ParticlePreset>();
  r.add<Camera>("Camera");
  r.add<Skybox>("Skybox");
  r.add<Light>("Light");
  r.add<BlobShadow>("BlobShadow");
  r.add<MeshFilter>("MeshFilter");
  r.add<MeshRenderer>("MeshRenderer");
  r.add<ModelInstance>("ModelInstance");
  r.add<ParticleSystem>("ParticleSystem");
  r.add<SceneRenderSettings>("SceneRenderSettings");
}

namespace {

// Returns the asset registered under this name, calling make() only when there is none. The name
// is used just for the lookup, so make() must build an asset with the same name; otherwise the
// next call would miss it and build another. The result is a plain pointer that carries no
// ownership.
template <class T, class Make>
T* ensure(const std::string& name, Make make) {
  if (T* t = Assets::find<T>(name)) return t;
  return Assets::add<T>(make()).get();
}

// Shared by the Standard and Unlit shaders, opaque and transparent, so a material finds the same
// property names on all four. Each call returns a fresh list, and the main texture is given by
// asset name, not by pointer.
std::vector<ShaderProperty> litProperties() {
  return {{"_Color", Color(1, 1, 1, 1)},
          {"_EmissionColor", Color(0, 0, 0, 1)},
          {"_MainTex", std::string("White")},
          {"_MainTex_ST", Vec4(1, 1, 0, 0)},
          {"_Glossiness", 0.2f}};
}

}  // namespace

void registerRenderAssets() {
  // These names are referred to as strings by the shader defaults below: "White" by the lit
  // properties and "Grey" by the water's reflection.
  ensure<Texture>("White", [] { return Texture::solid("White", Color(1, 1, 1, 1)); });
  ensure<Texture>("Black", [] { return Texture::solid("Black", Color(0, 0, 0, 1)); });
  ensure<Texture>("Grey", [] { return Texture::solid("Grey", Color(0.5f, 0.5f, 0.5f, 1)); });
  ensure<Texture>("Checker",
                  [] { return Texture::checker("Checker", Color(0.85f, 0.85f, 0.85f), Color(0.35f, 0.35f, 0.35f)); });

  // "Cube" and "Box" are two separate meshes of the same shape, not one mesh with two names, so a
  // change to one does not show in the other.
  ensure<Mesh>("Cube", [] { return meshes::box("Cube"); });
  ensure<Mesh>("Box", [] { return meshes::box("Box"); });
  ensure<Mesh>("Plane", [] { return meshes::plane("Plane"); });
  ensure<Mesh>("Quad", [] { return meshes::quad("Quad"); });
  // Round shapes carry coarser levels: at a few dozen pixels across nobody sees
  // the facets, and a software rasteriser pays for every triangle it sets up.
  ensure<Mesh>("Cylinder", [] {
    auto m = meshes::cylinder("Cylinder");
    // Each entry pairs a coarser mesh with a size in pixels, listed from fine to coarse with
    // falling sizes. All four levels pass the same 0.5 and 2.0, so only the facet count drops: 8,
    // 6, 4, then 3. The levels belong to this mesh and are not registered as assets under their
    // own names.
    m->lods = {{meshes::cylinder("Cylinder LOD1", 0.5f, 2.0f, 8), 48.0f},
               {meshes::cylinder("Cylinder LOD2", 0.5f, 2.0f, 6), 24.0f},
               {meshes::cylinder("Cylinder LOD3", 0.5f, 2.0f, 4), 12.0f},
               {meshes::cylinder("Cylinder LOD4", 0.5f, 2.0f, 3), 6.0f}};
    return m;
  });
  ensure<Mesh>("Sphere", [] {
    auto m = meshes::sphere("Sphere");
    // The first level starts at 64 pixels rather than the cylinder's 48, and both subdivision
    // counts shrink on the way down, from 6 and 8 to 2 and 4.
    m->lods = {{meshes::sphere("Sphere LOD1", 0.5f, 6, 8), 64.0f},
               {meshes::sphere("Sphere LOD2", 0.5f, 4, 6), 32.0f},
               {meshes::sphere("Sphere LOD3", 0.5f, 4, 4), 16.0f},
               {meshes::sphere("Sphere LOD4", 0.5f, 2, 4), 8.0f}};  // an octahedron
    return m;
  });
  ensure<Mesh>("Capsule", [] {
    auto m = meshes::capsule("Capsule");
    // Stops at three levels, the coarsest at 12 pixels.
    m->lods = {{meshes::capsule("Capsule LOD1", 0.5f, 2.0f, 10, 3), 64.0f},
               {meshes::capsule("Capsule LOD2", 0.5f, 2.0f, 6, 2), 28.0f},
               {meshes::capsule("Capsule LOD3", 0.5f, 2.0f, 4, 2), 12.0f}};
    return m;
  });

  // The pointer is kept because the "Default" material below is built on this shader. In each
  // variant the numbers and flags are the level of detail, the program, transparent and
  // reflective.
  Shader* standard = ensure<Shader>("Standard", [] {
    return std::make_shared<Shader>("Standard", std::vector<ShaderVariant>{{100, "standard", false, false}},
                                    litProperties());
  });
  ensure<Shader>("Standard (Transparent)", [] {
    return std::make_shared<Shader>("Standard (Transparent)",
                                    std::vector<ShaderVariant>{{100, "standard", true, false}}, litProperties());
  });
  ensure<Shader>("Unlit", [] {
    return std::make_shared<Shader>("Unlit", std::vector<ShaderVariant>{{100, "unlit", false, false}}, litProperties());
  });
  ensure<Shader>("Unlit (Transparent)", [] {
    return std::make_shared<Shader>("Unlit (Transparent)", std::vector<ShaderVariant>{{100, "unlit", true, false}},
                                    litProperties());
  });
  // The four variants cover each pairing of the two flags: 100 has neither, 150 is transparent,
  // 200 reflective and 250 both. They share one program name, so the flags are what tells them
  // apart.
  Shader* water = ensure<Shader>("Water", [] {
    return std::make_shared<Shader>("Water",
                                    std::vector<ShaderVariant>{{100, "water", false, false},
                                                               {150, "water", true, false},
                                                               {200, "water", false, true},
                                                               {250, "water", true, true}},
                                    std::vector<ShaderProperty>{{"_Color", Color(0.10f, 0.30f, 0.40f, 1)},
                                                                {"_ShoreColor", Color(0.85f, 0.92f, 0.95f, 1)},
                                                                {"_Alpha", 1.0f},
                                                                {"_ReflectionIntensity", 0.5f},
                                                                {"_ShoreLineIntensity", 1.0f},
                                                                {"_ReflectionTex", std::string("Grey")},
                                                                {"_ProjMatrix", Mat4(1.0f)}});
  });
  Shader* sky = ensure<Shader>("Skybox/Procedural", [] {
    return std::make_shared<Shader>("Skybox/Procedural", std::vector<ShaderVariant>{{100, "sky", false, false}},
                                    std::vector<ShaderProperty>{{"_Color", Color(0.30f, 0.50f, 0.85f, 1)},
                                                                {"_HorizonColor", Color(0.78f, 0.84f, 0.90f, 1)},
                                                                {"_GroundColor", Color(0.36f, 0.34f, 0.31f, 1)},
                                                                {"_Tint", Color(0.5f, 0.5f, 0.5f, 0.5f)},
                                                                {"_Exposure", 1.0f},
                                                                {"_SunSize", 0.04f}});
  });

  // Capturing the local shader pointers by reference is sound here because ensure() runs the
  // lambda before it returns and never stores it.
  ensure<Material>("Default", [&] { return std::make_shared<Material>("Default", standard); });
  Material* skyMat =
      ensure<Material>("Default-Skybox", [&] { return std::make_shared<Material>("Default-Skybox", sky); });
  ensure<Material>("Default-Water", [&] { return std::make_shared<Material>("Default-Water", water); });
  // Only an empty sky is filled, so calling this again keeps a sky that has been chosen since.
  if (!RenderSettings::current().skybox) RenderSettings::current().skybox = skyMat;
}

// Hands over the function itself instead of calling it, leaving the registry to run it once for
// the module.
void registerRenderTypes(Registry& r) { r.registerModule("render", addRenderTypes); }

}  // namespace sr
