#include "engine/prefs/sqlite_pref_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/prefs/data_dir.h"

// Durability: the store runs in WAL mode with synchronous=NORMAL. A commit
// has written its frames into the -wal file (write(2) has returned) before
// sqlite3_step returns, so the data sits in the kernel once set() returns and
// a killed or crashed process loses nothing; the next open replays the WAL.
// What NORMAL gives up is the fsync per commit, i.e. the last few sets on a
// power cut or kernel panic (the file stays consistent either way: WAL frames
// are checksummed and a torn tail is dropped). An fsync per set costs
// milliseconds on phone flash, on the main loop, for a store that is written
// on button presses and scene changes; that is not a trade worth making.
//
// Every change is one transaction (BEGIN IMMEDIATE .. COMMIT), a batch of
// several keys too, so a kill leaves all of it or none. A change that fails
// is kept in `unsaved_` and goes out with the next one, all of it in one
// transaction again: what is on disk is always the state after some whole
// number of changes, never part of one.
//
// Only damage is a reason to move the file aside. An I/O error, a full disk,
// a lock or a permission problem says nothing about the file's content, and
// the player's progress is in it: such a file is read without writing if it
// can be, and left alone if not.

namespace sr {
namespace {

constexpr int kSchemaVersion = 1;

// What went wrong, as far as keeping the file is concerned.
enum class Trouble {
  Damaged,   // the content is not a usable store: the only reason to set it aside
  Busy,      // another program holds a lock
  Full,      // no space left
  ReadOnly,  // the folder or the file cannot be written
  Io,        // anything else the system or SQLite reported
};

Trouble classify(int rc, int sysErrno) {
  switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return Trouble::Damaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Trouble::Busy;
    case SQLITE_FULL: return Trouble::Full;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return Trouble::ReadOnly;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
      // SQLite keeps the system's error only for these two. A full disk
      // often surfaces as a plain I/O error (growing the -shm file).
      if (sysErrno == ENOSPC || sysErrno == EDQUOT) return Trouble::Full;
      if (sysErrno == EROFS || sysErrno == EACCES || sysErrno == EPERM) return Trouble::ReadOnly;
      return (rc & 0xff) == SQLITE_CANTOPEN ? Trouble::ReadOnly : Trouble::Io;
    default: return Trouble::Io;
  }
}

std::string errorText(sqlite3* db, int rc) {
  const char* msg = db ? sqlite3_errmsg(db) : nullptr;
  return msg && *msg ? std::string(msg) : std::string(sqlite3_errstr(rc));
}

bool pathExists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

std::filesystem::path withSuffix(const std::filesystem::path& path, const char* suffix) {
  return std::filesystem::path(path.string() + suffix);
}

std::string timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// A file name as an SQLite URI path: everything but plain characters escaped.
std::string uriPath(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : path) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '.' ||
        c == '-' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Whether SQLite's file layer says it may write `path` (a test layer may say no).
bool writable(const std::filesystem::path& path) {
  sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
  int ok = 1;
  if (!vfs || vfs->xAccess(vfs, path.c_str(), SQLITE_ACCESS_READWRITE, &ok) != SQLITE_OK) return true;
  return ok != 0;
}

std::string keyList(std::span<const PrefChange> changes) {
  constexpr std::size_t kNamed = 4;
  std::string text;
  for (std::size_t i = 0; i < changes.size() && i < kNamed; ++i) {
    if (i) text += ", ";
    text += "\"" + std::string(changes[i].key) + "\"";
  }
  if (changes.size() > kNamed) text += " and " + std::to_string(changes.size() - kNamed) + " more";
  return text;
}

}  // namespace

struct SqlitePrefStore::Failure {
  Trouble trouble;
  std::string detail;
};

struct SqlitePrefStore::Db {
  sqlite3* handle = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;

  ~Db() {
    for (sqlite3_stmt* stmt : {upsert, begin, commit, rollback}) sqlite3_finalize(stmt);
    // Closing the last connection checkpoints and removes the -wal file.
    sqlite3_close_v2(handle);
  }

  [[noreturn]] void fail(int rc) const {
    throw Failure{classify(rc, sqlite3_system_errno(handle)), errorText(handle, rc)};
  }

  // Runs SQL that returns no rows we need.
  void exec(const char* sql) {
    char* error = nullptr;
    int rc = sqlite3_exec(handle, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
      std::string text = error ? error : errorText(handle, rc);
      sqlite3_free(error);
      throw Failure{classify(rc, sqlite3_system_errno(handle)), text};
    }
  }

  // Steps a statement that returns no rows, then resets it.
  void run(sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) {
      Failure failure{classify(rc, sqlite3_system_errno(handle)), errorText(handle, rc)};
      sqlite3_reset(stmt);
      throw failure;
    }
    sqlite3_reset(stmt);
  }

  // First column of the first row as text ("" when there is none).
  std::string text(const char* sql) {
    sqlite3_stmt* stmt = prepare(sql);
    std::string result;
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      const unsigned char* value = sqlite3_column_text(stmt, 0);
      if (value)
        result.assign(reinterpret_cast<const char*>(value), static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
    } else if (rc != SQLITE_DONE) {
      Failure failure{classify(rc, sqlite3_system_errno(handle)), errorText(handle, rc)};
      sqlite3_finalize(stmt);
      throw failure;
    }
    sqlite3_finalize(stmt);
    return result;
  }

  std::int64_t integer(const char* sql) {
    sqlite3_stmt* stmt = prepare(sql);
    std::int64_t result = 0;
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      result = sqlite3_column_int64(stmt, 0);
    } else if (rc != SQLITE_DONE) {
      Failure failure{classify(rc, sqlite3_system_errno(handle)), errorText(handle, rc)};
      sqlite3_finalize(stmt);
      throw failure;
    }
    sqlite3_finalize(stmt);
    return result;
  }

  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v3(handle, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(stmt);
      fail(rc);
    }
    return stmt;
  }

  // Opens `name` (a path, or a URI with SQLITE_OPEN_URI) with `flags`.
  void openFile(const std::string& name, int flags, int waitMs) {
    int rc = sqlite3_open_v2(name.c_str(), &handle, flags, nullptr);
    if (handle) sqlite3_extended_result_codes(handle, 1);
    if (rc != SQLITE_OK) fail(rc);
    sqlite3_busy_timeout(handle, waitMs);
  }

  // The checks every open makes before reading or changing anything, so a
  // foreign database is set aside as it was. False for a new, empty file.
  bool checkStore() {
    std::string integrity = text("PRAGMA integrity_check(1)");
    if (integrity != "ok") {
      // A page the check could not read is reported with the reason; only
      // a page that is there and wrong is damage.
      Trouble trouble = Trouble::Damaged;
      if (auto at = integrity.find("error code="); at != std::string::npos) {
        trouble = classify(std::atoi(integrity.c_str() + at + 11), sqlite3_system_errno(handle));
      }
      throw Failure{trouble, "integrity check failed: " + integrity};
    }
    const std::int64_t version = integer("PRAGMA user_version");
    const std::int64_t objects = integer("SELECT count(*) FROM sqlite_schema");
    if (version == 0 && objects == 0) return false;
    if (version != kSchemaVersion) {
      throw Failure{Trouble::Damaged, version == 0 ? std::string("not a preference store")
                                                   : "unknown store version " + std::to_string(version)};
    }
    std::string columns;
    sqlite3_stmt* info = prepare("SELECT name FROM pragma_table_info('prefs') ORDER BY cid");
    int rc;
    while ((rc = sqlite3_step(info)) == SQLITE_ROW) {
      columns += reinterpret_cast<const char*>(sqlite3_column_text(info, 0));
      columns += ' ';
    }
    sqlite3_finalize(info);
    if (rc != SQLITE_DONE) fail(rc);
    if (columns != "key kind value ") throw Failure{Trouble::Damaged, "unexpected table layout"};
    return true;
  }
};

SqlitePrefStore::SqlitePrefStore(const std::filesystem::path& dataDir, PrefLockWaits waits)
    : dir_(dataDir), file_(dataDir / kFileName), waits_(waits) {
  ensureDataDir(dir_);
  lockDirectory();
  try {
    open();
  } catch (...) {
    db_.reset();
    ::close(lockFd_);
    throw;
  }
}

SqlitePrefStore::~SqlitePrefStore() {
  try {
    if (!unsaved_.empty() && !flush()) {
      std::vector<PrefChange> lost;
      for (const auto& [key, value] : unsaved_) lost.push_back({key, &value});
      Log::error("Could not save " + keyList(lost) + " to " + file_.string() + " before closing: " + problem_ +
                 "; those changes are lost");
    }
  } catch (...) {
    // Out of memory while closing: nothing more can be done.
  }
  db_.reset();
  if (lockFd_ >= 0) ::close(lockFd_);
}

void SqlitePrefStore::lockDirectory() {
  // One instance per data directory: two processes writing one store through
  // separate caches would each overwrite the other's values. flock is dropped
  // by the kernel when the process dies, so a crash leaves no stale lock.
  const std::filesystem::path lockPath = dir_ / kLockFileName;
  lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd_ < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    // A read-only folder: an existing lock file locks as well opened for
    // reading, and the folder itself when there is none.
    lockFd_ = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (lockFd_ < 0) lockFd_ = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  if (lockFd_ < 0) {
    throw PrefStoreError("Cannot open lock file " + lockPath.string() + ": " + std::strerror(errno));
  }
  if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    int err = errno;
    ::close(lockFd_);
    lockFd_ = -1;
    if (err == EWOULDBLOCK) {
      throw PrefStoreLocked("Another instance of the game is already using the data directory " + dir_.string() +
                            " (lock " + lockPath.string() + " is held); close it or pass another --data-dir");
    }
    throw PrefStoreError("Cannot lock " + lockPath.string() + ": " + std::strerror(err));
  }
}

void SqlitePrefStore::open() {
  try {
    db_ = openWritable(true);
    return;
  } catch (const Failure& failure) {
    db_.reset();
    values().clear();
    if (failure.trouble == Trouble::Damaged) {
      setAside(failure.detail);
      try {
        db_ = openWritable(true);
      } catch (const Failure& again) {
        throw PrefStoreError("Cannot create preference store " + file_.string() + ": " + describe(again));
      }
      return;
    }
    if (failure.trouble == Trouble::Busy) {
      throw PrefStoreLocked("Preference store " + file_.string() + " is locked by another program (" + failure.detail +
                            "); it was left as it is. Close that program and start again");
    }
    readWithoutWriting(failure);
  }
}

std::unique_ptr<SqlitePrefStore::Db> SqlitePrefStore::openWritable(bool load) {
  std::error_code ec;
  if (pathExists(file_) && !std::filesystem::is_regular_file(file_, ec)) {
    throw Failure{Trouble::Damaged, "not a file"};
  }
  auto db = std::make_unique<Db>();
  db->openFile(file_.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, waits_.openMs);
  // Closing would checkpoint the -wal into the file and delete it; a file we
  // end up setting aside must keep both as they were.
  sqlite3_db_config(db->handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  // SQLite falls back to reading a file it may not write.
  if (sqlite3_db_readonly(db->handle, "main") == 1) throw Failure{Trouble::ReadOnly, "the file is read-only"};

  if (!db->checkStore()) {
    db->exec(
        "BEGIN IMMEDIATE;"
        "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
        "PRAGMA user_version = 1;"
        "COMMIT;");
  }
  if (db->text("PRAGMA journal_mode = WAL") == "wal") {
    db->exec("PRAGMA synchronous = NORMAL");
  } else {
    // No WAL on this file system: a rollback journal needs FULL to stay
    // consistent across a crash.
    db->exec("PRAGMA synchronous = FULL");
  }
  if (load) loadRows(*db);

  db->upsert = db->prepare("INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)");
  db->begin = db->prepare("BEGIN IMMEDIATE");
  db->commit = db->prepare("COMMIT");
  db->rollback = db->prepare("ROLLBACK");
  sqlite3_db_config(db->handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  sqlite3_busy_timeout(db->handle, waits_.saveMs);
  return db;
}

void SqlitePrefStore::readWithoutWriting(const Failure& why) {
  // The file stays as it is; the game plays on its values and saves them
  // once writing works again.
  if (pathExists(file_)) {
    try {
      try {
        Db db;
        db.openFile(file_.string(), SQLITE_OPEN_READONLY, waits_.openMs);
        if (db.checkStore()) loadRows(db);
      } catch (const Failure& failure) {
        if (failure.trouble == Trouble::Damaged) throw;
        // A WAL store needs its -shm file even to be read, and a full disk or
        // a read-only folder may not let SQLite make one. Without WAL frames
        // to replay, the file alone is the whole store.
        std::error_code ec;
        const auto wal = withSuffix(file_, "-wal");
        if (pathExists(wal) && std::filesystem::file_size(wal, ec) > 0) throw;
        values().clear();
        Db db;
        db.openFile("file:" + uriPath(file_.string()) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                    waits_.openMs);
        if (db.checkStore()) loadRows(db);
      }
    } catch (const Failure& failure) {
      values().clear();
      if (failure.trouble == Trouble::Damaged) {
        // Damaged as well: set aside as any damaged store, then start empty.
        setAside(failure.detail);
      } else if (failure.trouble == Trouble::Busy) {
        throw PrefStoreLocked("Preference store " + file_.string() + " is locked by another program (" +
                              failure.detail + "); it was left as it is. Close that program and start again");
      } else {
        throw PrefStoreError("Cannot read preference store " + file_.string() + ": " + describe(why) + "; " +
                             failure.detail + "; it was left as it is");
      }
    }
  }
  problem_ = describe(why);
  blocked_ = false;
  ++stretch_;
  Log::warning("Preference store " + file_.string() + " cannot be written: " + problem_ +
               "; changes are kept and saved as soon as it can be written");
}

void SqlitePrefStore::loadRows(Db& db) {
  PrefMap& map = values();
  map.clear();
  sqlite3_stmt* rows = db.prepare("SELECT key, kind, value FROM prefs");
  std::string bad;
  int rc;
  while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
    if (sqlite3_column_type(rows, 0) != SQLITE_TEXT || sqlite3_column_type(rows, 1) != SQLITE_INTEGER) {
      bad = "a row without key or kind";
      break;
    }
    std::string key(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0)),
                    static_cast<std::size_t>(sqlite3_column_bytes(rows, 0)));
    const std::int64_t kind = sqlite3_column_int64(rows, 1);
    const int type = sqlite3_column_type(rows, 2);
    if (kind == static_cast<int>(PrefKind::Int) && type == SQLITE_INTEGER) {
      const std::int64_t value = sqlite3_column_int64(rows, 2);
      if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
        bad = "value of \"" + key + "\" out of range";
        break;
      }
      map.emplace(std::move(key), PrefValue(static_cast<std::int32_t>(value)));
    } else if (kind == static_cast<int>(PrefKind::Float) && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
      // Only this program writes the store; a double beyond float range is damage.
      auto value = floatInRange(sqlite3_column_double(rows, 2));
      if (!value) {
        bad = "value of \"" + key + "\" out of range";
        break;
      }
      map.emplace(std::move(key), PrefValue(*value));
    } else if (kind == static_cast<int>(PrefKind::Float) && type == SQLITE_NULL) {
      // SQLite keeps NaN as NULL.
      map.emplace(std::move(key), PrefValue(std::numeric_limits<float>::quiet_NaN()));
    } else if (kind == static_cast<int>(PrefKind::Text) && type == SQLITE_TEXT) {
      std::string text(reinterpret_cast<const char*>(sqlite3_column_text(rows, 2)),
                       static_cast<std::size_t>(sqlite3_column_bytes(rows, 2)));
      map.emplace(std::move(key), PrefValue(std::move(text)));
    } else {
      bad = "value of \"" + key + "\" does not match its kind";
      break;
    }
  }
  if (!bad.empty()) {
    sqlite3_finalize(rows);
    throw Failure{Trouble::Damaged, bad};
  }
  if (rc != SQLITE_DONE) {
    Failure failure{classify(rc, sqlite3_system_errno(db.handle)), errorText(db.handle, rc)};
    sqlite3_finalize(rows);
    throw failure;
  }
  sqlite3_finalize(rows);
}

void SqlitePrefStore::setAside(const std::string& reason) {
  const std::string stamp = timestamp();
  std::filesystem::path aside = withSuffix(file_, (".corrupt-" + stamp).c_str());
  for (int n = 2; pathExists(aside) || pathExists(withSuffix(aside, "-wal")); ++n) {
    aside = withSuffix(file_, (".corrupt-" + stamp + "-" + std::to_string(n)).c_str());
  }
  std::error_code ec;
  std::filesystem::rename(file_, aside, ec);
  if (ec) {
    std::string why = ec.message();
    if (ec.value() == EACCES || ec.value() == EROFS || ec.value() == EPERM || !writable(dir_)) {
      why = "the data folder " + dir_.string() + " is read-only";
    }
    throw PrefStoreError("Preference store " + file_.string() + " is damaged (" + reason +
                         ") and cannot be moved aside: " + why);
  }
  // The journal files belong to the set-aside copy; keep SQLite's naming so
  // the copy opens with its last writes.
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    if (pathExists(withSuffix(file_, suffix))) {
      std::filesystem::rename(withSuffix(file_, suffix), withSuffix(aside, suffix), ec);
      if (ec) std::filesystem::remove(withSuffix(file_, suffix), ec);
    }
  }
  Log::warning("Preference store " + file_.string() + " is unusable (" + reason + "); moved it to " + aside.string() +
               " and started with an empty store");
}

std::string SqlitePrefStore::describe(const Failure& failure) const {
  switch (failure.trouble) {
    case Trouble::Full: return "the disk is full";
    case Trouble::Busy: return "another program keeps the save file locked";
    case Trouble::ReadOnly:
      if (!writable(dir_)) return "the data folder " + dir_.string() + " is read-only";
      if (pathExists(file_) && !writable(file_)) return "the save file " + file_.string() + " is read-only";
      return "the save file cannot be written (" + failure.detail + ")";
    case Trouble::Damaged: return "the save file is damaged (" + failure.detail + ")";
    case Trouble::Io: break;
  }
  return "writing failed (" + failure.detail + ")";
}

PrefSaveState SqlitePrefStore::saveState() const { return {unsaved_.empty() && problem_.empty(), problem_, stretch_}; }

void SqlitePrefStore::commit(std::span<const PrefChange> changes) noexcept {
  try {
    if (unsaved_.empty()) {
      if (write(changes)) return;
      for (const PrefChange& c : changes) unsaved_.insert_or_assign(std::string(c.key), *c.value);
      return;
    }
    for (const PrefChange& c : changes) unsaved_.insert_or_assign(std::string(c.key), *c.value);
    flush();
  } catch (...) {
    // Out of memory keeping a change: it still holds for this run.
  }
}

bool SqlitePrefStore::flush() {
  if (unsaved_.empty() && problem_.empty()) return true;
  std::vector<PrefChange> changes;
  changes.reserve(unsaved_.size());
  for (const auto& [key, value] : unsaved_) changes.push_back({key, &value});
  const std::size_t kept = changes.size();
  if (!write(changes)) return false;
  unsaved_.clear();
  if (kept > 0) Log::info("Saved " + std::to_string(kept) + " kept preference change(s) to " + file_.string());
  return true;
}

bool SqlitePrefStore::write(std::span<const PrefChange> changes) noexcept {
  try {
    try {
      if (!db_) db_ = openWritable(false);
      Db& db = *db_;
      // While a lock keeps failing saves, each new try waits only briefly:
      // the main loop must not stall on every change.
      sqlite3_busy_timeout(db.handle, blocked_ && !problem_.empty() ? waits_.blockedMs : waits_.saveMs);
      if (!changes.empty()) {
        db.run(db.begin);
        for (const PrefChange& c : changes) {
          sqlite3_stmt* stmt = db.upsert;
          // A null pointer would bind NULL, not an empty text.
          sqlite3_bind_text64(stmt, 1, c.key.empty() ? "" : c.key.data(), c.key.size(), SQLITE_STATIC, SQLITE_UTF8);
          sqlite3_bind_int(stmt, 2, static_cast<int>(prefKindOf(*c.value)));
          if (const auto* i = std::get_if<std::int32_t>(c.value)) {
            sqlite3_bind_int(stmt, 3, *i);
          } else if (const auto* f = std::get_if<float>(c.value)) {
            if (std::isnan(*f)) {
              sqlite3_bind_null(stmt, 3);
            } else {
              sqlite3_bind_double(stmt, 3, static_cast<double>(*f));
            }
          } else {
            const std::string& text = std::get<std::string>(*c.value);
            sqlite3_bind_text64(stmt, 3, text.c_str(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
          }
          try {
            db.run(stmt);
          } catch (...) {
            sqlite3_clear_bindings(stmt);
            throw;
          }
          sqlite3_clear_bindings(stmt);
        }
        db.run(db.commit);
      }
    } catch (const Failure& failure) {
      if (db_ && !sqlite3_get_autocommit(db_->handle)) {
        if (sqlite3_step(db_->rollback) != SQLITE_DONE) db_.reset();
        if (db_) sqlite3_reset(db_->rollback);
      }
      // After an I/O or permission error the connection starts afresh next time.
      if (failure.trouble != Trouble::Busy && failure.trouble != Trouble::Full) db_.reset();
      failed(failure, changes);
      return false;
    }
  } catch (const std::exception& e) {
    try {
      failed(Failure{Trouble::Io, e.what()}, changes);
    } catch (...) {}
    return false;
  }
  if (!problem_.empty()) {
    Log::info("Preference store " + file_.string() + " can be written again");
    problem_.clear();
    blocked_ = false;
  }
  return true;
}

void SqlitePrefStore::failed(const Failure& failure, std::span<const PrefChange> changes) {
  std::string reason = describe(failure);
  const bool first = problem_.empty();
  if (first) ++stretch_;
  // One line per stretch of failures (and per change of reason), not one per set.
  if (first || reason != problem_) {
    const std::string what = changes.empty() ? std::string("preferences") : keyList(changes);
    Log::error("Could not save " + what + " to " + file_.string() + ": " + reason + "; kept to save again later");
  }
  problem_ = std::move(reason);
  blocked_ = failure.trouble == Trouble::Busy;
}

}  // namespace sr
