#pragma once
// Scene and template files (format: docs/scene-format.md). A file is parsed
// once into a document; building turns a document into detached objects with
// their fields set, reporting each problem with file, object, component and
// field, and skipping only what is wrong.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/asset.h"
#include "engine/core/scene_object.h"

namespace sr {

// Scene and template files larger than this are refused unread.
inline constexpr std::size_t kMaxSceneFileBytes = std::size_t{32} << 20;

struct LoadIssue {
  std::string file;
  std::string object;     // path inside the file
  std::string component;  // type name
  std::string field;
  std::string message;
  std::string text() const;
};

struct SceneDocument {
  std::string name;
  std::string file;
  nlohmann::json objects = nlohmann::json::array();
};

// A template file, kept as its parsed root object.
class Template : public Asset {
 public:
  Template(std::string name, std::string file, nlohmann::json root)
      : Asset(std::move(name)), file_(std::move(file)), root_(std::move(root)) {}
  const std::string& file() const { return file_; }
  const nlohmann::json& root() const { return root_; }

 private:
  std::string file_;
  nlohmann::json root_;
};

// Parses text into a document; on failure returns nullptr and adds one issue.
std::shared_ptr<SceneDocument> parseSceneText(std::string_view text, const std::string& file,
                                              std::vector<LoadIssue>& issues);

// Builds detached objects; problems are added to issues (or logged as errors when issues is null).
std::vector<std::shared_ptr<SceneObject>> buildObjects(const nlohmann::json& objects, const std::string& file,
                                                       std::vector<LoadIssue>* issues);
std::vector<std::shared_ptr<SceneObject>> buildScene(const SceneDocument& doc,
                                                     std::vector<LoadIssue>* issues = nullptr);
std::vector<std::shared_ptr<SceneObject>> buildTemplate(const Template& t, std::vector<LoadIssue>* issues = nullptr);
// A detached deep copy; references inside the copied tree point into the copy.
std::shared_ptr<SceneObject> cloneObject(const SceneObject& source);

// The scenes and templates of a content folder (scenes/*.json, templates/*.json).
class SceneLibrary {
 public:
  SceneLibrary() = default;
  // Reads the folder's templates and registers them as assets; returns the problems found.
  std::vector<LoadIssue> open(const std::filesystem::path& dir);
  const std::filesystem::path& dir() const { return dir_; }
  // The parsed scene, cached: the file NAME.json, else the file that declares
  // the scene NAME. nullptr when missing or malformed, with why set to the reason.
  std::shared_ptr<SceneDocument> scene(std::string_view name, std::string* why = nullptr);
  // Adds a scene from text (tests, tools).
  void addScene(std::string_view name, std::string_view json);
  std::vector<std::string> sceneNames() const;
  // Templates registered by open(), in file order.
  const std::vector<std::string>& templateNames() const { return templates_; }

 private:
  std::filesystem::path dir_;
  std::map<std::string, std::shared_ptr<SceneDocument>, std::less<>> scenes_;
  std::vector<std::string> templates_;
};

// Validates every scene and template file under dir by building it; returns every problem.
std::vector<LoadIssue> checkContent(const std::filesystem::path& dir);

}  // namespace sr
