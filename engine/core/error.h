#pragma once
#include <stdexcept>
#include <string>

namespace sr {

// Thrown by the engine for a use that cannot go on: an empty handle, a list
// entry that is not there, an unknown name. The frame catches it at the
// boundary of the callback that was running and logs one error line.
class EngineError : public std::runtime_error {
 public:
  explicit EngineError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace sr
