#pragma once
// Reading numbers from words and narrowing them, with the range checked
// before any conversion: scene files, scenario words and command-line
// settings all go through here, so a number too large for its field is an
// error that names it, never a silent wrap or an undefined cast.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace sr {

// The whole word as a decimal integer ("-12"); nullopt for anything else,
// a number beyond 64 bits included.
std::optional<std::int64_t> parseWholeInteger(std::string_view word);
// The whole word as a finite decimal number ("0.5", "-3", "1e-3"); no hex,
// no inf or nan spellings, nothing before or after.
std::optional<double> parseFiniteNumber(std::string_view word);

// d as an integer of type T when it is a whole number within T's range.
template <class T>
requires std::is_integral_v<T> std::optional<T> wholeNumberAs(double d) {
  if (!std::isfinite(d) || d != std::floor(d)) return std::nullopt;
  // 2^63 and 2^64 are exact doubles; max() of a 64-bit type is not, so compare against the next power of two.
  constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
  // NOLINTNEXTLINE(bugprone-integer-division): max() / 2 + 1 is the exact power of two below the limit.
  constexpr double hiExclusive = static_cast<double>(std::numeric_limits<T>::max() / 2 + 1) * 2.0;
  if (d < lo || d >= hiExclusive) return std::nullopt;
  return static_cast<T>(d);
}

// i as type T when T can hold it.
template <class T>
requires std::is_integral_v<T> std::optional<T> narrowInteger(std::int64_t i) {
  if constexpr (std::is_unsigned_v<T>) {
    if (i < 0 || static_cast<std::uint64_t>(i) > std::numeric_limits<T>::max()) return std::nullopt;
  } else {
    if (i < std::numeric_limits<T>::min() || i > std::numeric_limits<T>::max()) return std::nullopt;
  }
  return static_cast<T>(i);
}

// A number in its short readable form for messages: 3, 0.5, 1e+30 (six significant digits).
std::string formatNumber(double d);

// d as a float when it is finite and within float range (small values round towards 0).
std::optional<float> floatInRange(double d);

// "from -2147483648 to 2147483647", for messages.
template <class T>
requires std::is_integral_v<T> std::string rangeText() {
  return "from " + std::to_string(std::numeric_limits<T>::min()) + " to " +
         std::to_string(std::numeric_limits<T>::max());
}

}  // namespace sr
