/*
 * Keeps the process-wide table of assets, looked up by name and then by the exact type they were
 * registered under. Each operation holds the table's one mutex, and the finders return raw
 * pointers while the table keeps shared ownership.
 */
#include "engine/core/asset.h"

namespace sr {
namespace {
struct AssetTable {
  std::mutex mutex;
  // Keyed by name, then by registered type; a name may hold one asset of each type.
  std::map<std::string, std::vector<std::pair<std::type_index, std::shared_ptr<Asset>>>, std::less<>> byName;
};
AssetTable& table() {
  static AssetTable t;
  return t;
}
}  // namespace

void Assets::addErased(std::type_index type, std::shared_ptr<Asset> asset) {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  auto& slot = t.byName[asset->name()];
  for (auto& entry : slot) {
    // A replacement keeps the old entry's position, which matters because findAny returns the
    // first match in this order.
    if (entry.first == type) {
      entry.second = std::move(asset);
      return;
    }
  }
  slot.emplace_back(type, std::move(asset));
}

Asset* Assets::findErased(std::type_index type, std::string_view name) {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.byName.find(name);
  if (it == t.byName.end()) return nullptr;
  for (auto& entry : it->second) {
    if (entry.first == type) return entry.second.get();
  }
  return nullptr;
}

std::vector<Asset*> Assets::findByName(std::string_view name) {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  std::vector<Asset*> out;
  auto it = t.byName.find(name);
  if (it == t.byName.end()) return out;
  for (auto& entry : it->second) out.push_back(entry.second.get());
  return out;
}

std::vector<std::string> Assets::names() {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  std::vector<std::string> out;
  for (auto& [name, entries] : t.byName) out.push_back(name);
  return out;
}

void Assets::clear() {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  // Assets with no other owner are destroyed here under the lock, so their destructors must not
  // call Assets, and raw pointers to them end here.
  t.byName.clear();
}

}  // namespace sr
