#include "engine/prefs/sqlite_pref_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <system_error>
#include <utility>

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

namespace sr {
namespace {

constexpr int kSchemaVersion = 1;

// Any reason the existing file cannot be used as our store.
struct Unusable {
  std::string reason;
};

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

}  // namespace

struct SqlitePrefStore::Db {
  sqlite3* handle = nullptr;
  sqlite3_stmt* upsert = nullptr;

  ~Db() {
    sqlite3_finalize(upsert);
    // Closing the last connection checkpoints and removes the -wal file.
    sqlite3_close_v2(handle);
  }

  // Runs SQL that returns no rows we need.
  void exec(const char* sql) {
    char* error = nullptr;
    int rc = sqlite3_exec(handle, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
      std::string text = error ? error : errorText(handle, rc);
      sqlite3_free(error);
      throw Unusable{text};
    }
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
      std::string error = errorText(handle, rc);
      sqlite3_finalize(stmt);
      throw Unusable{error};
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
      std::string error = errorText(handle, rc);
      sqlite3_finalize(stmt);
      throw Unusable{error};
    }
    sqlite3_finalize(stmt);
    return result;
  }

  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v3(handle, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(stmt);
      throw Unusable{errorText(handle, rc)};
    }
    return stmt;
  }
};

SqlitePrefStore::SqlitePrefStore(const std::filesystem::path& dataDir) : dir_(dataDir), file_(dataDir / kFileName) {
  ensureDataDir(dir_);

  // One instance per data directory: two processes writing one store through
  // separate caches would each overwrite the other's values. flock is dropped
  // by the kernel when the process dies, so a crash leaves no stale lock.
  const std::filesystem::path lockPath = dir_ / kLockFileName;
  lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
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

  try {
    try {
      openAndLoad();
    } catch (const Unusable& unusable) {
      db_.reset();
      values().clear();
      setAside(unusable.reason);
      try {
        openAndLoad();
      } catch (const Unusable& again) {
        throw PrefStoreError("Cannot create preference store " + file_.string() + ": " + again.reason);
      }
    }
  } catch (...) {
    db_.reset();
    ::close(lockFd_);
    throw;
  }
}

SqlitePrefStore::~SqlitePrefStore() {
  db_.reset();
  if (lockFd_ >= 0) ::close(lockFd_);
}

void SqlitePrefStore::openAndLoad() {
  db_ = std::make_unique<Db>();
  Db& db = *db_;
  int rc = sqlite3_open_v2(file_.c_str(), &db.handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) throw Unusable{errorText(db.handle, rc)};
  sqlite3_extended_result_codes(db.handle, 1);
  // Closing would checkpoint the -wal into the file and delete it; a file we
  // end up setting aside must keep both as they were.
  sqlite3_db_config(db.handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  // Check before changing anything, so a foreign database is set aside as it was.
  std::string integrity = db.text("PRAGMA integrity_check(1)");
  if (integrity != "ok") throw Unusable{"integrity check failed: " + integrity};

  const std::int64_t version = db.integer("PRAGMA user_version");
  const std::int64_t objects = db.integer("SELECT count(*) FROM sqlite_schema");
  if (version == 0 && objects == 0) {
    db.exec(
        "BEGIN IMMEDIATE;"
        "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
        "PRAGMA user_version = 1;"
        "COMMIT;");
  } else if (version != kSchemaVersion) {
    throw Unusable{version == 0 ? std::string("not a preference store")
                                : "unknown store version " + std::to_string(version)};
  } else {
    std::string columns;
    sqlite3_stmt* info = db.prepare("SELECT name FROM pragma_table_info('prefs') ORDER BY cid");
    while (sqlite3_step(info) == SQLITE_ROW) {
      columns += reinterpret_cast<const char*>(sqlite3_column_text(info, 0));
      columns += ' ';
    }
    sqlite3_finalize(info);
    if (columns != "key kind value ") throw Unusable{"unexpected table layout"};
  }

  if (db.text("PRAGMA journal_mode = WAL") == "wal") {
    db.exec("PRAGMA synchronous = NORMAL");
  } else {
    // No WAL on this file system: a rollback journal needs FULL to stay
    // consistent across a crash.
    db.exec("PRAGMA synchronous = FULL");
  }

  PrefMap& map = values();
  sqlite3_stmt* rows = db.prepare("SELECT key, kind, value FROM prefs");
  std::string bad;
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
  if (bad.empty() && rc != SQLITE_DONE) bad = errorText(db.handle, rc);
  sqlite3_finalize(rows);
  if (!bad.empty()) throw Unusable{bad};

  db.upsert = db.prepare("INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)");
  sqlite3_db_config(db.handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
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
    throw PrefStoreError("Preference store " + file_.string() + " is unusable (" + reason +
                         ") and cannot be moved aside: " + ec.message());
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

void SqlitePrefStore::persist(std::string_view key, const PrefValue& value) noexcept {
  if (!db_ || !db_->upsert) return;
  sqlite3_stmt* stmt = db_->upsert;
  // A null pointer would bind NULL, not an empty text.
  sqlite3_bind_text64(stmt, 1, key.empty() ? "" : key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
  sqlite3_bind_int(stmt, 2, static_cast<int>(prefKindOf(value)));
  if (const auto* i = std::get_if<std::int32_t>(&value)) {
    sqlite3_bind_int(stmt, 3, *i);
  } else if (const auto* f = std::get_if<float>(&value)) {
    if (std::isnan(*f)) {
      sqlite3_bind_null(stmt, 3);
    } else {
      sqlite3_bind_double(stmt, 3, static_cast<double>(*f));
    }
  } else {
    const std::string& text = std::get<std::string>(value);
    sqlite3_bind_text64(stmt, 3, text.c_str(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
  }
  int rc = sqlite3_step(stmt);
  if (rc != SQLITE_DONE) {
    // The value still takes effect for this run; the game has no error path.
    Log::error("Could not save preference \"" + std::string(key) + "\" to " + file_.string() + ": " +
               errorText(db_->handle, rc));
  }
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
}

}  // namespace sr
