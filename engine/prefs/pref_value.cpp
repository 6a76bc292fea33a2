/*
 * Turns a stored value, or a null pointer for a missing key, into the kind a caller asks for. The
 * read functions try the exact kind first, then the other numeric kind, then the fallback.
 */
#include "engine/prefs/pref_value.h"

#include <cmath>
#include <limits>

namespace sr {

const char* prefKindName(PrefKind kind) {
  switch (kind) {
    case PrefKind::Int: return "int";
    case PrefKind::Float: return "float";
    case PrefKind::Text: return "text";
  }
  return "int";
}

std::int32_t floatToPrefInt(float value, std::int32_t fallback) {
  // NaN compares false against both bounds below and would otherwise reach the cast.
  if (std::isnan(value)) return fallback;
  // Compare in double: INT32_MAX is not representable as a float, and the
  // cast of an out-of-range float is undefined.
  const double v = std::trunc(static_cast<double>(value));
  // Infinity is clamped here too; 3e9 gives 2147483647.
  if (v >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  if (v <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  // In range by now: -2.7 was truncated to -2, so the cast is exact.
  return static_cast<std::int32_t>(v);
}

std::int32_t readPrefInt(const PrefValue* value, std::int32_t fallback) {
  if (!value) return fallback;
  if (const auto* i = std::get_if<std::int32_t>(value)) return *i;
  if (const auto* f = std::get_if<float>(value)) return floatToPrefInt(*f, fallback);
  return fallback;
}

float readPrefFloat(const PrefValue* value, float fallback) {
  if (!value) return fallback;
  if (const auto* f = std::get_if<float>(value)) return *f;
  // Large ints can round: 16777217 reads as 16777216.
  if (const auto* i = std::get_if<std::int32_t>(value)) return static_cast<float>(*i);
  return fallback;
}

std::string readPrefText(const PrefValue* value, std::string_view fallback) {
  if (value) {
    if (const auto* s = std::get_if<std::string>(value)) return *s;
  }
  return std::string(fallback);
}

}  // namespace sr
