/*
 * Wraps standard number conversions; the parsers and the narrowing return nullopt for partial,
 * out-of-range or non-finite results.
 */
#include "engine/core/numbers.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace sr {

std::optional<std::int64_t> parseWholeInteger(std::string_view word) {
  std::int64_t v = 0;
  auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
  // from_chars stops at the first character it can't use, so "12x" leaves ptr short of the end and
  // is refused.
  if (word.empty() || ec != std::errc() || ptr != word.data() + word.size()) return std::nullopt;
  return v;
}

std::optional<double> parseFiniteNumber(std::string_view word) {
  if (word.empty()) return std::nullopt;
  // Decimal only: no hex, no inf/nan spellings, no spaces strtod would skip.
  for (char c : word) {
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return std::nullopt;
  }
  std::string s(word);
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  // Catches what the character check lets through: "1-2" stops after the 1, and "1e999" overflows
  // to infinity.
  if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string formatNumber(double d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", d);
  return buf;
}

std::optional<float> floatInRange(double d) {
  if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return std::nullopt;
  return static_cast<float>(d);
}

}  // namespace sr
