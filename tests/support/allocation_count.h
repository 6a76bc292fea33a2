#pragma once
// Counts the bytes held through operator new, for tests that bound what a
// reader keeps while it reads a hostile file. Linking allocation_count.cpp
// into a test program replaces its global operator new and delete.
#include <cstddef>

namespace sr::test {

// Bytes allocated and not yet freed, in the whole program.
std::size_t liveAllocatedBytes();

// The most bytes held at once, above what was held when it was made.
class PeakAllocation {
 public:
  PeakAllocation();
  std::size_t aboveStart() const;

 private:
  std::size_t start_;
};

}  // namespace sr::test
