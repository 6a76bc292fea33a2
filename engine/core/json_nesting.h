#pragma once
// How deeply JSON text nests its arrays and objects, counted before a parser
// that recurses (nlohmann's) is given a hostile file. Strings are skipped.
#include <algorithm>
#include <climits>
#include <string_view>

namespace sr {

// The deepest nesting, or a value past `stopAfter` as soon as one is seen.
inline int jsonNesting(std::string_view text, int stopAfter = INT_MAX) {
  int depth = 0, deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      if (deepest > stopAfter) break;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

}  // namespace sr
