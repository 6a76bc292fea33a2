#pragma once
// Base of everything a weak handle can point at: scene objects, components,
// assets. Ids are unique for the life of the process.
#include <cstdint>
#include <memory>
#include <string>

namespace sr {

using ObjectId = std::uint64_t;

class Object : public std::enable_shared_from_this<Object> {
 public:
  Object();
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId id() const { return id_; }
  // True once destroyed; handles to it count as empty from then on.
  bool isDestroyed() const { return destroyed_; }
  // Display form used in log lines.
  virtual std::string toString() const = 0;

 protected:
  void markDestroyed() { destroyed_ = true; }
  friend class World;

 private:
  ObjectId id_;
  bool destroyed_ = false;
};

}  // namespace sr
