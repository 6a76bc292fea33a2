#pragma once
// Reading the small value shapes that every data file of ours writes the same
// way: vectors as lists of numbers, colours as lists or "#rrggbb(aa)".
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/math.h"

namespace sr {

// "#rrggbb" or "#rrggbbaa"; nullopt for anything else.
std::optional<Color> parseHexColor(std::string_view text);
// A hex text, or [r, g, b] / [r, g, b, a] with numbers that fit a float.
std::optional<Color> jsonColor(const nlohmann::json& value);
// [x, y, z] with numbers that fit a float.
std::optional<Vec3> jsonVec3(const nlohmann::json& value);

}  // namespace sr
