/*
 * The throwing, nothrow and aligned forms of new end in counted, which adds a block's usable size
 * to live and lifts peak when the total is a new high; the deletes end in give, which takes the
 * same measure off. Both totals are atomics shared by the whole process. A PeakAllocation resets
 * the shared peak to the current total, so making a second one restarts the peak that the first
 * one reads.
 */
#include "tests/support/allocation_count.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Initialised at compile time, so allocations made by static constructors before main are already
// counted.
std::atomic<std::size_t> live{0};
std::atomic<std::size_t> peak{0};

// Null passes through uncounted, which is how the nothrow forms report failure. The usable size is
// used because an unsized delete can measure it again.
void* counted(void* p) {
  if (!p) return nullptr;
  std::size_t now = live.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
  std::size_t seen = peak.load();
  // A failed exchange reloads seen, so the loop stops once another thread has stored a peak at
  // least as high.
  while (now > seen && !peak.compare_exchange_weak(seen, now)) {}
  return p;
}

void* take(std::size_t n) {
  // malloc(0) may return null, which would look like a failure, so zero asks for one byte.
  void* p = counted(std::malloc(n ? n : 1));
  if (!p) throw std::bad_alloc();
  return p;
}

void* takeAligned(std::size_t n, std::align_val_t a) {
  void* p = nullptr;
  std::size_t align = static_cast<std::size_t>(a);
  // posix_memalign rejects alignments below a pointer's size: with 8-byte pointers, 4 becomes 8.
  if (align < sizeof(void*)) align = sizeof(void*);
  if (posix_memalign(&p, align, n ? n : 1) != 0) throw std::bad_alloc();
  return counted(p);
}

void give(void* p) {
  if (!p) return;
  // The size has to be read before free, while the block is still ours.
  live.fetch_sub(malloc_usable_size(p));
  std::free(p);
}

}  // namespace

namespace sr::test {

std::size_t liveAllocatedBytes() { return live.load(); }

PeakAllocation::PeakAllocation() : start_(live.load()) { peak.store(start_); }

std::size_t PeakAllocation::aboveStart() const {
  std::size_t p = peak.load();
  // A later PeakAllocation can lower the shared peak below start_; with start 1000 and peak 600
  // the unsigned subtraction would wrap, so the answer is 0.
  return p > start_ ? p - start_ : 0;
}

}  // namespace sr::test

void* operator new(std::size_t n) { return take(n); }
void* operator new[](std::size_t n) { return take(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return counted(std::malloc(n ? n : 1)); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return counted(std::malloc(n ? n : 1)); }
void* operator new(std::size_t n, std::align_val_t a) { return takeAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return takeAligned(n, a); }
void operator delete(void* p) noexcept { give(p); }
void operator delete[](void* p) noexcept { give(p); }
void operator delete(void* p, std::size_t) noexcept { give(p); }
void operator delete[](void* p, std::size_t) noexcept { give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { give(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { give(p); }
void operator delete(void* p, std::align_val_t) noexcept { give(p); }
void operator delete[](void* p, std::align_val_t) noexcept { give(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { give(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { give(p); }
