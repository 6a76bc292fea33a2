#pragma once
// What one preference key holds, and how a read of one kind answers for a
// value of another. Both stores go through these, so the rules live here once.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

namespace sr {

// The order matches PrefValue's alternatives and the stored `kind` column.
enum class PrefKind : std::uint8_t { Int = 0, Float = 1, Text = 2 };

const char* prefKindName(PrefKind kind);  // "int", "float", "text"

using PrefValue = std::variant<std::int32_t, float, std::string>;

inline PrefKind prefKindOf(const PrefValue& value) { return static_cast<PrefKind>(value.index()); }

// Float to int: truncates toward zero and clamps to the int32 range; NaN has
// no integer meaning and answers the fallback.
std::int32_t floatToPrefInt(float value, std::int32_t fallback);

// Typed reads of a possibly missing value (nullptr). Int and float convert
// into each other; text and numbers never do, they answer the fallback.
std::int32_t readPrefInt(const PrefValue* value, std::int32_t fallback);
float readPrefFloat(const PrefValue* value, float fallback);
std::string readPrefText(const PrefValue* value, std::string_view fallback);

// Looks keys up by string_view without building a std::string per read.
struct PrefKeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};
using PrefMap = std::unordered_map<std::string, PrefValue, PrefKeyHash, std::equal_to<>>;

}  // namespace sr
