/*
 * Turns a JSON description of textures, materials, meshes and models into entries in the shared
 * Assets registry and returns the problems it met as lines of text. A file is read under a size
 * cap, its text is parsed, and the root object goes to a Loader that works through the sections in
 * a fixed order, since later entries find earlier ones by name. A refused entry adds a line to the
 * issues and loading goes on with the next one, so a non-empty result can still mean that other
 * assets were registered. File names inside the JSON are resolved against a base folder, which is
 * the asset file's own folder when loading from disk.
 */
#include "engine/render/asset_file.h"

#include "engine/render/model.h"

#include <algorithm>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/file_text.h"
#include "engine/core/json_values.h"
#include "engine/core/quote.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace sr {

namespace {

using nlohmann::json;

// A list of a content's assets is text a tool or a person wrote; anything larger is the wrong file.
constexpr std::size_t kMaxAssetFileBytes = 8 * kMiB;

std::optional<Color> colorOf(const json& v) { return jsonColor(v); }
std::optional<Vec3> vec3Of(const json& v) { return jsonVec3(v); }

// A missing key and a value of the wrong type both give the fallback, and neither is reported.
// Callers that need an int cast the result, which drops the fraction: "segments": 12.7 becomes 12.
float numberOr(const json& e, const char* key, float fallback) {
  auto it = e.find(key);
  return it != e.end() && it->is_number() ? it->get<float>() : fallback;
}

// Holds the state of one load: the problems so far, and the names of the meshes built, which the
// second pass over "meshes" relies on.
class Loader {
 public:
  Loader(std::string where, std::filesystem::path base) : where_(std::move(where)), base_(std::move(base)) {}
  std::vector<std::string> issues;

  // An unknown top-level key is reported but does not stop the known sections from loading.
  void load(const json& root) {
    if (!root.is_object()) return problem("", "the file must hold one JSON object");
    for (auto it = root.begin(); it != root.end(); ++it) {
      if (it.key() != "textures" && it.key() != "materials" && it.key() != "meshes" && it.key() != "models")
        problem("", "unknown key " + quote(it.key()));
    }
    // Textures must come before materials, because property() looks a texture up by name at once
    // and refuses the property if it is not registered yet.
    each(root, "textures", [&](const json& e, const std::string& name) { texture(e, name); });
    each(root, "materials", [&](const json& e, const std::string& name) { material(e, name); });
    each(root, "meshes", [&](const json& e, const std::string& name) { mesh(e, name); });
    // Levels name other meshes, so they are linked once every mesh of the file exists.
    each(root, "meshes", [&](const json& e, const std::string& name) { lods(e, name); });
    each(root, "models", [&](const json& e, const std::string& name) { model(e, name); });
  }

 private:
  // Returns void so that callers can write "return problem(...)" to report and give up on the
  // entry in one statement. An empty entry name leaves that part out, for problems that concern
  // the whole file.
  void problem(const std::string& entry, const std::string& what) {
    issues.push_back(where_ + (entry.empty() ? "" : ": " + quote(entry)) + ": " + what);
  }
  void problem(const std::string& entry, const std::string& property, const std::string& what) {
    issues.push_back(where_ + ": " + quote(entry) + ", property " + quote(property) + ": " + what);
  }

  // A missing section is fine and does nothing; a section that is not a list is reported and
  // skipped whole. The callback sees just those entries that are objects with a non-empty name.
  template <class Fn>
  void each(const json& root, const char* key, Fn fn) {
    auto it = root.find(key);
    if (it == root.end()) return;
    if (!it->is_array()) return problem("", std::string("\"") + key + "\" must be a list");
    for (const json& e : *it) {
      // The order of the tests matters: indexing a const json object with a key it lacks is
      // undefined, so contains() has to run before e["name"].
      if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || e["name"].get<std::string>().empty()) {
        problem("", std::string("every entry of \"") + key + "\" needs a \"name\"");
        continue;
      }
      fn(e, e["name"].get<std::string>());
    }
  }

  // The first usable source wins, in the order "file", "checker", "color". A "file" that is not a
  // string falls through to the next one, while a "checker" or "color" that is present but
  // malformed refuses the texture.
  void texture(const json& e, const std::string& name) {
    if (auto f = e.find("file"); f != e.end() && f->is_string()) {
      std::string error;
      auto t = Texture::load(name, (base_ / f->get<std::string>()).string(), &error);
      if (!t) return problem(name, error);
      Assets::add<Texture>(t);
    } else if (auto c = e.find("checker"); c != e.end()) {
      // Both stay empty unless the value is a list of exactly two, so the one test below covers a
      // wrong shape as well as an unreadable colour.
      std::optional<Color> a, b;
      if (c->is_array() && c->size() == 2) {
        a = colorOf((*c)[0]);
        b = colorOf((*c)[1]);
      }
      if (!a || !b) return problem(name, "\"checker\" must be two colours");
      Assets::add<Texture>(Texture::checker(name, *a, *b, static_cast<int>(numberOr(e, "size", 64)),
                                            static_cast<int>(numberOr(e, "cell", 8))));
    } else if (auto s = e.find("color"); s != e.end()) {
      auto col = colorOf(*s);
      if (!col) return problem(name, "\"color\" must be a colour");
      Assets::add<Texture>(Texture::solid(name, *col));
    } else {
      problem(name, "a texture needs \"file\", \"checker\" or \"color\"");
    }
  }

  // A model that cannot be used is reported and stands in as a magenta box, so
  // scenes that place it still load and the gap is plain to see.
  void model(const json& e, const std::string& name) {
    if (!e.contains("file") || !e["file"].is_string()) {
      problem(name, "a model needs \"file\" (a .glb or .gltf file)");
    } else {
      std::string error;
      if (auto m = loadModel(name, base_ / e["file"].get<std::string>(), &error)) {
        Assets::add<Model>(m);
        return;
      }
      problem(name, error);
    }
    // Reached from both failures above, after the problem has been recorded; a model that loaded
    // has already returned.
    Assets::add<Model>(placeholderModel(name));
  }

  // A missing or non-string "shader" means "Standard", but an unknown name refuses the material. A
  // bad single property is just reported, and the material is still registered with the others.
  void material(const json& e, const std::string& name) {
    std::string shaderName =
        e.contains("shader") && e["shader"].is_string() ? e["shader"].get<std::string>() : "Standard";
    Shader* shader = Shader::find(shaderName);
    if (!shader) return problem(name, "no shader named " + quote(shaderName));
    auto m = std::make_shared<Material>(name, shader);
    if (auto props = e.find("properties"); props != e.end()) {
      if (!props->is_object()) return problem(name, "\"properties\" must be an object");
      for (auto it = props->begin(); it != props->end(); ++it) property(*m, it.key(), it.value());
    }
    if (auto lod = e.find("maximumLOD"); lod != e.end()) {
      // The limit is stored on the shader, not on this material, so it affects whatever else uses
      // the same shader object, and a later entry naming that shader overwrites it.
      if (lod->is_number_integer()) shader->maximumLOD = lod->get<int>();
      else problem(name, "\"maximumLOD\" must be a whole number");
    }
    Assets::add<Material>(m);
  }

  // The JSON shape picks the setter: 0.5 is a float, {"vector": [1, 0, 0, 1]} a vector,
  // {"texture": "bark"} a texture and a list of 16 a matrix. Whatever is left is tried as a
  // colour.
  void property(Material& m, const std::string& key, const json& v) {
    if (v.is_number()) {
      m.setFloat(key, v.get<float>());
    } else if (v.is_object() && v.size() == 1 && v.contains("texture") && v["texture"].is_string()) {
      Texture* t = Assets::findAny<Texture>(v["texture"].get<std::string>());
      if (!t) return problem(m.name(), key, "no texture named " + quote(v["texture"].get<std::string>()));
      m.setTexture(key, t);
    } else if (v.is_object() && v.size() == 1 && v.contains("vector")) {
      auto c = colorOf(v["vector"]);
      // The size test narrows what colorOf may accept to four elements; a json string counts as
      // size 1 and is refused too.
      if (!c || v["vector"].size() != 4) return problem(m.name(), key, "\"vector\" must be four numbers");
      m.setVector(key, c->toVec4());
    } else if (v.is_array() && v.size() == 16) {
      Mat4 mat(1.0f);
      for (std::size_t i = 0; i < 16; ++i) {
        if (!v[i].is_number()) return problem(m.name(), key, "a matrix is sixteen numbers");
        // The list fills mat four numbers at a time: element 6 goes to mat[1][2]. The matrix is
        // set after the loop, so a bad element leaves the material untouched.
        mat[static_cast<int>(i / 4)][static_cast<int>(i % 4)] = v[i].get<float>();
      }
      m.setMatrix(key, mat);
    } else if (auto c = colorOf(v)) {
      m.setColor(key, *c);
    } else {
      problem(m.name(), key, "expected a number, a colour, {\"vector\": [...]}, 16 numbers or {\"texture\": NAME}");
    }
  }

  // Each early return leaves the mesh unregistered and out of added_, which is how lods() knows to
  // pass over it.
  void mesh(const json& e, const std::string& name) {
    std::string kind = e.contains("kind") && e["kind"].is_string() ? e["kind"].get<std::string>() : "";
    std::shared_ptr<Mesh> m;
    // A missing or unreadable "size" quietly gives the fallback.
    auto size3 = [&](Vec3 fallback) {
      auto v = e.contains("size") ? vec3Of(e["size"]) : std::nullopt;
      return v ? *v : fallback;
    };
    if (kind == "box") {
      m = meshes::box(name, size3(Vec3(1)));
    } else if (kind == "plane") {
      // A plane takes two numbers, so size3 does not fit here; any other shape of "size" keeps 10
      // x 10.
      Vec2 size(10);
      if (auto s = e.find("size");
          s != e.end() && s->is_array() && s->size() == 2 && (*s)[0].is_number() && (*s)[1].is_number())
        size = Vec2((*s)[0].get<float>(), (*s)[1].get<float>());
      m = meshes::plane(name, size, static_cast<int>(numberOr(e, "subdivisions", 10)));
    } else if (kind == "cylinder") {
      m = meshes::cylinder(name, numberOr(e, "radius", 0.5f), numberOr(e, "height", 2),
                           static_cast<int>(numberOr(e, "segments", 12)));
    } else if (kind == "sphere") {
      m = meshes::sphere(name, numberOr(e, "radius", 0.5f), static_cast<int>(numberOr(e, "rings", 8)),
                         static_cast<int>(numberOr(e, "segments", 12)));
    } else if (kind == "capsule") {
      m = meshes::capsule(name, numberOr(e, "radius", 0.5f), numberOr(e, "height", 2),
                          static_cast<int>(numberOr(e, "segments", 16)));
    } else if (kind == "heightField") {
      std::vector<float> heights;
      if (auto h = e.find("heights"); h != e.end() && h->is_array()) {
        for (const json& x : *h) {
          if (!x.is_number()) return problem(name, "\"heights\" must be numbers");
          heights.push_back(x.get<float>());
        }
      }
      // Absent counts read as 0 and are refused below. The check for at least 2 comes first, so no
      // negative count is converted to size_t; 3 columns and 4 rows then need exactly 12 heights.
      int cols = static_cast<int>(numberOr(e, "columns", 0)), rows = static_cast<int>(numberOr(e, "rows", 0));
      if (cols < 2 || rows < 2 || heights.size() != static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows))
        return problem(name, "\"heights\" must hold columns x rows numbers (at least 2 x 2)");
      m = meshes::heightField(name, heights, cols, rows, size3(Vec3(100, 10, 100)));
    } else if (kind == "road") {
      std::vector<Vec3> path;
      if (auto p = e.find("path"); p != e.end() && p->is_array()) {
        for (const json& x : *p) {
          auto v = vec3Of(x);
          if (!v) return problem(name, "\"path\" must be a list of [x, y, z] points");
          path.push_back(*v);
        }
      }
      // Also catches a "path" that is missing or not a list, since both leave the vector empty.
      if (path.size() < 2) return problem(name, "a road needs at least two points in \"path\"");
      // Only a JSON true closes the road; 1 or "yes" leaves it open without a report.
      bool closed = e.contains("closed") && e["closed"].is_boolean() && e["closed"].get<bool>();
      m = meshes::roadStrip(name, path, numberOr(e, "width", 6), numberOr(e, "lift", 0.02f), closed);
    } else {
      return problem(
          name, "unknown mesh kind " + quote(kind) + " (box, plane, cylinder, sphere, capsule, heightField, road)");
    }
    Assets::add<Mesh>(m);
    added_.push_back(name);
  }

  // "lods": [{"mesh": NAME, "pixels": N}, ...], finest first: NAME is drawn
  // while the object spans fewer than N pixels.
  void lods(const json& e, const std::string& name) {
    auto list = e.find("lods");
    if (list == e.end()) return;
    // Without this test, a refused mesh whose name was already registered by an earlier load would
    // have its levels appended to that older mesh.
    if (std::find(added_.begin(), added_.end(), name) == added_.end()) return;  // the mesh itself was refused
    Mesh* m = Assets::find<Mesh>(name);
    if (!m) return;
    if (!list->is_array()) return problem(name, "\"lods\" must be a list of {\"mesh\": NAME, \"pixels\": N}");
    // Starting at infinity lets the first level have any positive finite size; each later one must
    // be smaller. After 200, a level of 80 is accepted and a second 80 is refused.
    float last = std::numeric_limits<float>::infinity();
    for (const json& l : *list) {
      auto meshName = l.is_object() ? l.find("mesh") : l.end();
      auto pixels = l.is_object() ? l.find("pixels") : l.end();
      if (!l.is_object() || meshName == l.end() || !meshName->is_string() || pixels == l.end() ||
          !pixels->is_number()) {
        problem(name, "every level needs a \"mesh\" name and a number of \"pixels\"");
        continue;
      }
      std::string other = meshName->get<std::string>();
      float px = pixels->get<float>();
      Mesh* level = Assets::find<Mesh>(other);
      if (!level) {
        problem(name, "level mesh " + quote(other) + " does not exist");
      } else if (level == m) {
        problem(name, "a mesh cannot be its own level of detail");
      } else if (!(px > 0.0f) || !(px < last)) {
        problem(name, "level " + quote(other) + ": \"pixels\" must be above 0 and below the level before it");
      } else {
        // The lookup gives a raw pointer, so shared_from_this() joins the existing ownership; a
        // new shared_ptr made from the pointer would delete the mesh a second time.
        m->lods.push_back({std::static_pointer_cast<Mesh>(level->shared_from_this()), px});
        // Moves only when a level is accepted: in 200, 300, 150 the 300 is refused and 150 is
        // still compared with 200.
        last = px;
      }
    }
  }

  std::string where_;
  // Joined in front of each "file" value; an absolute path there replaces it.
  std::filesystem::path base_;
  std::vector<std::string> added_;  // meshes this file made
};

}  // namespace

// An empty result means nothing was reported. `where` is only the label that starts each message,
// and text that fails to parse gives a single line with nothing registered.
std::vector<std::string> loadRenderAssetsText(const std::string& text, const std::string& where,
                                              const std::filesystem::path& baseDir) {
  json root;
  try {
    root = json::parse(text);
  } catch (const json::parse_error& e) {
    // The parser's message quotes the last token it read, which may be most of the file.
    return {where + ": not valid JSON (" + excerpt(e.what(), 300) + ")"};
  }
  Loader loader(where, baseDir);
  loader.load(root);
  return loader.issues;
}

// An unreadable or oversized file returns one line and never reaches the parser.
std::vector<std::string> loadRenderAssets(const std::filesystem::path& file) {
  std::string text;
  if (std::string why = readWholeFile(file, text, kMaxAssetFileBytes); !why.empty())
    return {file.string() + ": " + why};
  return loadRenderAssetsText(text, file.string(), file.parent_path());
}

}  // namespace sr
