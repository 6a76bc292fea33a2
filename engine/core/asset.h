#pragma once
// Assets: named shared resources (clips, materials, meshes, sprites, fonts,
// templates). Scene files refer to them by name; the process-wide registry
// answers the name.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/object.h"

namespace sr {

class Asset : public Object {
 public:
  explicit Asset(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  std::string toString() const override { return name_; }

 private:
  std::string name_;
};

// Process-wide. Assets are registered once (at start-up or when first built)
// and live until cleared.
class Assets {
 public:
  // Registers under its name for lookups of T and of its bases; replaces an earlier one of the same name and type.
  template <class T>
  static std::shared_ptr<T> add(std::shared_ptr<T> asset) {
    addErased(typeid(T), asset);
    return asset;
  }
  template <class T>
  static T* find(std::string_view name) {
    return dynamic_cast<T*>(findErased(typeid(T), name));
  }
  // Any asset whose type is T or derives from it.
  template <class T>
  static T* findAny(std::string_view name) {
    for (Asset* a : findByName(name)) {
      if (auto* t = dynamic_cast<T*>(a)) return t;
    }
    return nullptr;
  }
  static std::vector<Asset*> findByName(std::string_view name);
  static std::vector<std::string> names();
  static void clear();

 private:
  static void addErased(std::type_index type, std::shared_ptr<Asset> asset);
  static Asset* findErased(std::type_index type, std::string_view name);
};

}  // namespace sr
