/*
 * Cuts a comma-separated list into names, trimming blanks around each piece and dropping pieces
 * that end up empty.
 */
#include "engine/core/enum.h"

namespace sr {

std::vector<std::string> splitEnumValues(std::string_view values) {
  std::vector<std::string> names;
  std::size_t start = 0;
  // With <=, a trailing comma gives one last empty piece, which is dropped; after the last piece
  // start is size + 1, which ends the loop.
  while (start <= values.size()) {
    std::size_t comma = values.find(',', start);
    if (comma == std::string_view::npos) comma = values.size();
    std::string_view piece = values.substr(start, comma - start);
    while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t' || piece.front() == '\n'))
      piece.remove_prefix(1);
    while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t' || piece.back() == '\n'))
      piece.remove_suffix(1);
    if (!piece.empty()) names.emplace_back(piece);
    start = comma + 1;
  }
  return names;
}

}  // namespace sr
