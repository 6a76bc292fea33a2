/*
 * Sits between SQLite and its default file layer. xOpen sets up a FaultFile with the wrapped
 * layer's file behind it, and later file calls find the real file and the owning FaultVfs through
 * that block. Operations a plan can count ask FaultVfs::hit first and return its code when it is
 * not zero, so the real operation never starts; the others go straight through. The plan, the
 * count and the read-only switch live in the FaultVfs, without locks.
 */
#include "tests/support/fault_vfs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <stdexcept>

namespace sr::test {
namespace {

// Our file: the wrapped layer's file follows it in the same block.
struct FaultFile {
  // Must stay the first member: SQLite holds a sqlite3_file pointer, and realOf and ownerOf cast
  // that same address to FaultFile.
  sqlite3_file base;
  sqlite3_file* real;
  FaultVfs* owner;
};

// Rounded up to a multiple of 16 so the wrapped file is suitably aligned. With 8-byte pointers
// FaultFile takes 24 bytes, and (24 + 15) & ~15 gives 32.
constexpr std::size_t kRealOffset = (sizeof(FaultFile) + 15) & ~std::size_t{15};

sqlite3_file* realOf(sqlite3_file* file) { return reinterpret_cast<FaultFile*>(file)->real; }
FaultVfs& ownerOf(sqlite3_file* file) { return *reinterpret_cast<FaultFile*>(file)->owner; }
FaultVfs& ownerOf(sqlite3_vfs* vfs) { return *static_cast<FaultVfs*>(vfs->pAppData); }

bool exists(const char* path) {
  struct stat info {};
  return path && ::stat(path, &info) == 0;
}

// Not counted by any plan, so an armed fault cannot keep the real file from being closed.
int xClose(sqlite3_file* f) {
  sqlite3_file* real = realOf(f);
  return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
}
int xRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  if (int rc = ownerOf(f).hit(kFaultRead)) return rc;
  return realOf(f)->pMethods->xRead(realOf(f), buffer, amount, offset);
}
int xWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  // The fault returns before any byte is written, so it acts as a write that did nothing, not as a
  // partial one.
  if (int rc = ownerOf(f).hit(kFaultWrite)) return rc;
  return realOf(f)->pMethods->xWrite(realOf(f), buffer, amount, offset);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
  if (int rc = ownerOf(f).hit(kFaultTruncate)) return rc;
  return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int xSync(sqlite3_file* f, int flags) {
  if (int rc = ownerOf(f).hit(kFaultSync)) return rc;
  return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return realOf(f)->pMethods->xFileSize(realOf(f), size); }
int xLock(sqlite3_file* f, int level) {
  if (int rc = ownerOf(f).hit(kFaultLock)) return rc;
  return realOf(f)->pMethods->xLock(realOf(f), level);
}
int xUnlock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xUnlock(realOf(f), level); }
int xCheckReservedLock(sqlite3_file* f, int* out) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out); }
int xFileControl(sqlite3_file* f, int op, void* arg) { return realOf(f)->pMethods->xFileControl(realOf(f), op, arg); }
int xSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  if (int rc = ownerOf(f).hit(kFaultShmMap)) return rc;
  return realOf(f)->pMethods->xShmMap(realOf(f), region, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
  // Another writer shows as the WAL's write lock (slot 0) that cannot be had.
  // The read marks are left alone: SQLite retries those for seconds.
  if (offset == 0 && (flags & SQLITE_SHM_LOCK) && (flags & SQLITE_SHM_EXCLUSIVE)) {
    // Shared locks and unlocks pass uncounted. A range that starts at slot 0 counts once, whatever
    // n is.
    if (int rc = ownerOf(f).hit(kFaultWalLock)) return rc;
  }
  return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
int xShmUnmap(sqlite3_file* f, int deleteFlag) { return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag); }
int xFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
  return realOf(f)->pMethods->xFetch(realOf(f), offset, amount, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
  return realOf(f)->pMethods->xUnfetch(realOf(f), offset, page);
}

// Entries are matched by position, so they must keep the order of SQLite's struct. Version 3
// offers the shared-memory and mapping calls as well, and these forward directly, so the wrapped
// file must have them.
const sqlite3_io_methods kMethods = {
    3,
    xClose,
    xRead,
    xWrite,
    xTruncate,
    xSync,
    xFileSize,
    xLock,
    xUnlock,
    xCheckReservedLock,
    xFileControl,
    xSectorSize,
    xDeviceCharacteristics,
    xShmMap,
    xShmLock,
    xShmBarrier,
    xShmUnmap,
    xFetch,
    xUnfetch,
};

int xOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  FaultVfs& owner = ownerOf(vfs);
  auto* ours = reinterpret_cast<FaultFile*>(file);
  // SQLite closes a file after a failed open only if pMethods is set. Clearing both pointers
  // before the first possible return means a refused open leaves nothing to close.
  ours->base.pMethods = nullptr;
  ours->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kRealOffset);
  ours->real->pMethods = nullptr;
  ours->owner = &owner;
  if (int rc = owner.hit(kFaultOpen)) return rc;
  // A null name is SQLite's request for a temporary file, which still opens normally in read-only
  // mode.
  if (owner.readOnly() && name) {
    if (!exists(name)) {
      errno = EACCES;
      return SQLITE_READONLY_DIRECTORY;
    }
    // Only the access bits change: READWRITE | CREATE (2 | 4) becomes READONLY (1), and the
    // file-type bits stay. Without this the real layer would open the file for writing.
    if (flags & SQLITE_OPEN_READWRITE)
      flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
  }
  sqlite3_vfs* real = owner.real();
  int rc = real->xOpen(real, name, ours->real, flags, outFlags);
  if (rc != SQLITE_OK || !ours->real->pMethods) {
    ours->real->pMethods = nullptr;
    return rc;
  }
  // Set last, once the real file is open, because from here on SQLite will call through the table.
  ours->base.pMethods = &kMethods;
  return SQLITE_OK;
}

int xDelete(sqlite3_vfs* vfs, const char* name, int syncDir) {
  FaultVfs& owner = ownerOf(vfs);
  if (owner.readOnly()) {
    errno = EACCES;
    return SQLITE_IOERR_DELETE;
  }
  return owner.real()->xDelete(owner.real(), name, syncDir);
}

int xAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
  FaultVfs& owner = ownerOf(vfs);
  int rc = owner.real()->xAccess(owner.real(), name, flags, out);
  // Only the question about writing is overridden; whether a file exists is still answered by the
  // real layer.
  if (rc == SQLITE_OK && owner.readOnly() && flags == SQLITE_ACCESS_READWRITE) *out = 0;
  return rc;
}

}  // namespace

FaultVfs::FaultVfs() {
  real_ = sqlite3_vfs_find(nullptr);
  if (!real_) throw std::runtime_error("no SQLite file layer to wrap");
  // Copying the whole struct keeps the real layer's functions for whatever is not replaced below,
  // such as path names, time and sleep.
  vfs_ = *real_;
  vfs_.pNext = nullptr;
  vfs_.zName = "sr-fault";
  // SQLite allocates this many bytes for each file, so it must cover both parts: an offset of 32
  // and a wrapped size of 120 give 152.
  vfs_.szOsFile = static_cast<int>(kRealOffset) + real_->szOsFile;
  vfs_.pAppData = this;
  vfs_.xOpen = xOpen;
  vfs_.xDelete = xDelete;
  vfs_.xAccess = xAccess;
  // SQLite keeps this address, so the object must stay in place until the destructor unregisters
  // it. The 1 makes it the default.
  sqlite3_vfs_register(&vfs_, 1);
}

FaultVfs::~FaultVfs() {
  sqlite3_vfs_unregister(&vfs_);
  // Registering the real layer again is allowed and makes it the default once more.
  sqlite3_vfs_register(real_, 1);
}

void FaultVfs::arm(const FaultPlan& plan) {
  plan_ = plan;
  armed_ = true;
  fired_ = false;
  counted_ = 0;
}

// Leaves the count and the fired flag as they are, so a test can read them afterwards.
void FaultVfs::disarm() { armed_ = false; }

// With at = 3, calls 1 and 2 return 0, call 3 fails, and call 4 fails only if persist is set. With
// at = 0 nothing fails but the count still grows, which tells how many operations a piece of work
// makes. A plan whose code is 0 marks itself fired yet lets the operation go on.
int FaultVfs::hit(unsigned op) {
  if (!armed_ || !(plan_.ops & op)) return 0;
  ++counted_;
  if (counted_ < plan_.at || plan_.at <= 0) return 0;
  if (counted_ > plan_.at && !plan_.persist) return 0;
  fired_ = true;
  // _exit skips destructors, exit handlers and stream flushing, so nothing gets to tidy the
  // database files first.
  if (plan_.crash) ::_exit(kCrashExit);
  errno = plan_.sysErrno;
  return plan_.code;
}

}  // namespace sr::test
