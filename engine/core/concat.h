#pragma once
// Joins pieces of text into one string, sized once.
//
// Also the way round a false report of GCC 12 (Debian 12's compiler): at -O2
// and above it inlines `"text" + std::string(...)` into a copy whose length it
// cannot bound and warns of a 2^63-byte memcpy inside <bits/char_traits.h>
// (-Wstringop-overflow, or -Warray-bounds once that one is off). A pragma
// cannot reach a warning raised in inlined library code, so the places it
// fires build their text with this instead.
#include <initializer_list>
#include <string>
#include <string_view>

namespace sr {

inline std::string concat(std::initializer_list<std::string_view> parts) {
  std::size_t size = 0;
  for (std::string_view p : parts) size += p.size();
  std::string out;
  out.reserve(size);
  for (std::string_view p : parts) out += p;
  return out;
}

}  // namespace sr
