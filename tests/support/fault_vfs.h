#pragma once
// A file layer for SQLite that fails on purpose: it wraps the default layer,
// counts the operations a plan names and makes the chosen one fail (once, or
// from then on, like a full disk), or ends the process there, as a kill
// would. It can also pretend the folder is read-only. Installed as the
// default layer for its lifetime, so code under test needs no change.
// One at a time, main thread only; close every connection before it goes.
#include <sqlite3.h>

#include <cstdint>

namespace sr::test {

// Operations a plan can count, as bits.
enum FaultOp : unsigned {
  kFaultRead = 1u << 0,
  kFaultWrite = 1u << 1,
  kFaultTruncate = 1u << 2,
  kFaultSync = 1u << 3,
  kFaultLock = 1u << 4,    // file locks (another program's exclusive lock)
  kFaultShmMap = 1u << 5,  // growing the WAL index (-shm)
  kFaultOpen = 1u << 6,
  kFaultWalLock = 1u << 7,  // the WAL's write lock (another writer)
};
inline constexpr unsigned kFaultWrites = kFaultWrite | kFaultTruncate;
inline constexpr unsigned kFaultDiskChanges = kFaultWrite | kFaultTruncate | kFaultSync;

struct FaultPlan {
  unsigned ops = 0;         // which operations count
  int at = 0;               // the counted operation (from 1) that fails; 0 for none
  int code = SQLITE_IOERR;  // what it returns
  int sysErrno = 0;         // the system error it leaves for SQLite to report
  bool persist = false;     // every later counted operation fails too
  bool crash = false;       // the process ends there instead (exit code kCrashExit)
};

class FaultVfs {
 public:
  static constexpr int kCrashExit = 77;

  FaultVfs();
  ~FaultVfs();
  FaultVfs(const FaultVfs&) = delete;
  FaultVfs& operator=(const FaultVfs&) = delete;

  // Counting starts again from zero with each plan.
  void arm(const FaultPlan& plan);
  void disarm();
  int counted() const { return counted_; }
  bool fired() const { return fired_; }

  // New files cannot be made, existing ones open read-only, nothing can be
  // deleted, and every path answers "not writable".
  void setReadOnly(bool on) { readOnly_ = on; }
  bool readOnly() const { return readOnly_; }

  // For the file methods: 0 to go on, else the code to fail with.
  int hit(unsigned op);
  sqlite3_vfs* real() const { return real_; }

 private:
  sqlite3_vfs vfs_{};
  sqlite3_vfs* real_ = nullptr;
  FaultPlan plan_;
  bool armed_ = false;
  bool fired_ = false;
  bool readOnly_ = false;
  int counted_ = 0;
};

}  // namespace sr::test
