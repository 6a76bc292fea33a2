/*
 * Converts JSON values and hex text into colours and vectors, giving nullopt as soon as a part has
 * the wrong shape or doesn't fit, so callers get no half-read value.
 */
#include "engine/core/json_values.h"

#include "engine/core/numbers.h"

namespace sr {

std::optional<Color> parseHexColor(std::string_view s) {
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return std::nullopt;
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  float parts[4] = {1, 1, 1, 1};
  // Seven characters give three rounds and nine give four, so without an alpha pair parts[3] stays
  // 1. "#ff8000" becomes 255/255 = 1, 128/255 = about 0.502, and 0.
  for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
    int hi = hex(s[1 + i * 2]), lo = hex(s[2 + i * 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    parts[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return Color(parts[0], parts[1], parts[2], parts[3]);
}

std::optional<Color> jsonColor(const nlohmann::json& v) {
  if (v.is_string()) return parseHexColor(v.get_ref<const std::string&>());
  if (!v.is_array() || (v.size() != 3 && v.size() != 4)) return std::nullopt;
  float parts[4] = {0, 0, 0, 1};
  for (std::size_t i = 0; i < v.size(); ++i) {
    // The is_number() test has to come first, since get<double>() throws on a string.
    auto f = v[i].is_number() ? floatInRange(v[i].get<double>()) : std::nullopt;
    if (!f) return std::nullopt;
    parts[i] = *f;
  }
  return Color(parts[0], parts[1], parts[2], parts[3]);
}

std::optional<Vec3> jsonVec3(const nlohmann::json& v) {
  if (!v.is_array() || v.size() != 3) return std::nullopt;
  Vec3 out;
  for (std::size_t i = 0; i < 3; ++i) {
    auto f = v[i].is_number() ? floatInRange(v[i].get<double>()) : std::nullopt;
    if (!f) return std::nullopt;
    out[static_cast<int>(i)] = *f;
  }
  return out;
}

}  // namespace sr
