#pragma once
// The preference store on disk: DATA_DIR/prefs.db, read once into memory,
// each set written through before it returns.
#include <filesystem>
#include <memory>

#include "engine/prefs/pref_store.h"

namespace sr {

class SqlitePrefStore final : public CachedPrefStore {
 public:
  static constexpr const char* kFileName = "prefs.db";
  static constexpr const char* kLockFileName = "prefs.lock";

  // Opens or creates the store in `dataDir` (created if missing). A corrupt,
  // torn or foreign prefs.db is moved aside with one warning and replaced by
  // an empty store. Throws PrefStoreLocked when another instance holds the
  // directory, PrefStoreError when the directory cannot be used at all.
  explicit SqlitePrefStore(const std::filesystem::path& dataDir);
  ~SqlitePrefStore() override;
  SqlitePrefStore(const SqlitePrefStore&) = delete;
  SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

  const std::filesystem::path& file() const { return file_; }

 protected:
  void persist(std::string_view key, const PrefValue& value) noexcept override;

 private:
  struct Db;
  void openAndLoad();
  void setAside(const std::string& reason);

  std::filesystem::path dir_;
  std::filesystem::path file_;
  int lockFd_ = -1;
  std::unique_ptr<Db> db_;
};

}  // namespace sr
