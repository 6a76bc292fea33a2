#pragma once
// Splits a scenario line into words: spaces separate, double quotes group,
// \" and \\ escape inside quotes, # starts a comment outside quotes (at the
// start of a line, or as a word of its own; #TYPE later in a line is a path).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sr::scenario {

struct Words {
  std::vector<std::string> words;
  std::string error;  // set when the line cannot be split (an open quote, a bad escape)
};

Words tokenize(std::string_view line);

// "1.5", "2s", "0.25s" -> seconds; nullopt for anything else.
std::optional<double> parseSeconds(std::string_view word);
std::optional<double> parseNumber(std::string_view word);
std::optional<long long> parseInteger(std::string_view word);

}  // namespace sr::scenario
