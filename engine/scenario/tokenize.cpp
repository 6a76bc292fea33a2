/*
 * Reads a line in one left-to-right pass with a shared cursor: each turn of the outer loop skips
 * one blank, stops at a comment or reads one whole word. The first error ends the pass and leaves
 * the words read so far in the result, so error has to be checked before words is used. The number
 * parsers take one finished word each and answer nullopt on failure.
 */
#include "engine/scenario/tokenize.h"

#include "engine/core/numbers.h"

namespace sr::scenario {

Words tokenize(std::string_view line) {
  Words out;
  std::size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    // A comment starts with # at the start of the line or as a word of its own;
    // #TYPE (a path) is a word.
    if (c == '#' &&
        (out.words.empty() || i + 1 >= line.size() || line[i + 1] == ' ' || line[i + 1] == '#' || line[i + 1] == '\t'))
      break;
    std::string word;
    if (c == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i];
        if (d == '\\') {
          if (i + 1 >= line.size() || (line[i + 1] != '"' && line[i + 1] != '\\')) {
            out.error = "bad escape in a quoted word (only \\\" and \\\\ are allowed)";
            return out;
          }
          word += line[i + 1];
          i += 2;
          continue;
        }
        if (d == '"') {
          closed = true;
          ++i;
          break;
        }
        word += d;
        ++i;
      }
      if (!closed) {
        out.error = "a quoted word is not closed";
        return out;
      }
      // Without this check "a"b would split into two words with no space between them.
      if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
        out.error = "a quoted word must be followed by a space";
        return out;
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
        if (line[i] == '"') {
          out.error = "a quote inside a word; quote the whole word";
          return out;
        }
        word += line[i++];
      }
    }
    // An empty pair of quotes gets here too and yields an empty word.
    out.words.push_back(std::move(word));
  }
  return out;
}

std::optional<double> parseNumber(std::string_view word) { return parseFiniteNumber(word); }

std::optional<double> parseSeconds(std::string_view word) {
  // At most one trailing s is dropped, so "2s" and "2" both give 2.
  if (!word.empty() && word.back() == 's') word.remove_suffix(1);
  auto v = parseNumber(word);
  if (!v || *v < 0) return std::nullopt;
  return v;
}

std::optional<long long> parseInteger(std::string_view word) { return parseWholeInteger(word); }

}  // namespace sr::scenario
