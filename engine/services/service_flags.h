#pragma once
// Command-line flags of the service layer. Each parser answers whether the
// argument was one of its flags and, if it was malformed, why.
#include <string>
#include <vector>

namespace sr {

struct FlagParse {
  enum class Status { NotMine, Applied, Invalid };
  Status status = Status::NotMine;
  std::string message;  // set when Invalid: names the flag and what is wrong

  static FlagParse notMine() { return {}; }
  static FlagParse applied() { return {Status::Applied, {}}; }
  static FlagParse invalid(std::string why) { return {Status::Invalid, std::move(why)}; }
};

// One line of --help.
struct FlagHelp {
  std::string flag;  // e.g. "--ads-NETWORK-FORMAT=LOAD[:SECONDS]"
  std::string help;
};

}  // namespace sr
