/*
 * Hands out object ids from one atomic counter, starting at 1.
 */
#include "engine/core/object.h"

#include <atomic>

namespace sr {
namespace {
std::atomic<ObjectId> nextObjectId{1};
}

Object::Object() : id_(nextObjectId.fetch_add(1)) {}

}  // namespace sr
