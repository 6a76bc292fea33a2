#pragma once
// A running 64-bit FNV-1a hash of what a frame would draw: modules feed it
// their draw lists and compare the result with the last drawn frame's to tell
// a still picture from a changed one.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace sr {

class FrameHash {
 public:
  void bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
      value_ ^= p[i];
      value_ *= 0x100000001b3ull;
    }
  }
  // Plain values only (numbers, pointers, GLM vectors and matrices): their bytes are what is hashed.
  template <class T>
  void add(const T& v) {
    static_assert(std::is_trivially_copyable_v<T>, "hash plain values only");
    bytes(&v, sizeof v);
  }
  void text(std::string_view s) {
    add(s.size());
    bytes(s.data(), s.size());
  }
  std::uint64_t value() const { return value_; }

 private:
  std::uint64_t value_ = 0xcbf29ce484222325ull;
};

}  // namespace sr
