#pragma once
// The preference store on disk: DATA_DIR/prefs.db, read once into memory,
// each change written through before it returns. A change that cannot be
// written (full disk, a lock that does not clear, a read-only folder) is
// kept and written with the next change or flush; saveState() says why.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/prefs/pref_store.h"

namespace sr {

// How long the store waits for another program's lock on its file before
// taking the lock as a failure of the moment.
struct PrefLockWaits {
  int openMs = 3000;   // opening: a lock that holds this long refuses the start
  int saveMs = 1000;   // one save
  int blockedMs = 50;  // a save while saves are already failing on a lock
};

class SqlitePrefStore final : public CachedPrefStore {
 public:
  static constexpr const char* kFileName = "prefs.db";
  static constexpr const char* kLockFileName = "prefs.lock";

  // Opens or creates the store in `dataDir` (created if missing). A file
  // SQLite reports damaged (not a database, malformed, failed integrity
  // check) or that is not a preference store is moved aside with one warning
  // and replaced by an empty store; any other failure leaves the file as it
  // is. A store that can be read but not written (full disk, read-only
  // folder or file) opens with its values and a save problem. Throws
  // PrefStoreLocked when another instance holds the directory or another
  // program keeps the file locked, PrefStoreError when the directory cannot
  // be used or the file cannot be read.
  explicit SqlitePrefStore(const std::filesystem::path& dataDir, PrefLockWaits waits = {});
  // Writes what is still unsaved one last time; logs what could not be.
  ~SqlitePrefStore() override;
  SqlitePrefStore(const SqlitePrefStore&) = delete;
  SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

  const std::filesystem::path& file() const { return file_; }
  PrefSaveState saveState() const override;
  bool flush() override;

 protected:
  void commit(std::span<const PrefChange> changes) noexcept override;

 private:
  struct Db;
  struct Failure;
  void lockDirectory();
  void open();
  std::unique_ptr<Db> openWritable(bool load);
  void readWithoutWriting(const Failure& why);
  void loadRows(Db& db);
  void setAside(const std::string& reason);
  bool write(std::span<const PrefChange> changes) noexcept;
  void failed(const Failure& failure, std::span<const PrefChange> changes);
  std::string describe(const Failure& failure) const;

  std::filesystem::path dir_;
  std::filesystem::path file_;
  PrefLockWaits waits_;
  int lockFd_ = -1;
  std::unique_ptr<Db> db_;  // empty while the file cannot be opened for writing
  PrefMap unsaved_;         // changes not yet written, their latest values
  std::string problem_;     // why saving fails now; empty while it works
  bool blocked_ = false;    // the problem is another program's lock
  std::uint64_t stretch_ = 0;
};

}  // namespace sr
