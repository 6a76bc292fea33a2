#pragma once
// Weak handle to an object, component or asset. It goes empty when its target
// is destroyed; using an empty handle throws EngineError, which the engine
// turns into one error line for the callback that was running.
#include <memory>
#include <string>
#include <type_traits>

#include "engine/core/error.h"
#include "engine/core/object.h"

namespace sr {

[[noreturn]] void throwEmptyRef(const char* typeName);

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}             // NOLINT(google-explicit-constructor)
  Ref(T* target) { reset(target); }  // NOLINT(google-explicit-constructor)
  template <class U>
  requires std::is_base_of_v<T, U> Ref(const Ref<U>& other) {  // NOLINT(google-explicit-constructor)
    reset(other.tryGet());
  }

  // Not destroyed. Cheap and never throws.
  bool live() const { return raw_ != nullptr && !guard_.expired() && !static_cast<const Object*>(raw_)->isDestroyed(); }
  explicit operator bool() const { return live(); }

  // The target, or throws when the handle is empty.
  T* get() const {
    if (!live()) throwEmptyRef(typeid(T).name());
    return raw_;
  }
  // The target, or nullptr when empty.
  T* tryGet() const { return live() ? raw_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }

  void reset(T* target = nullptr) {
    raw_ = target;
    guard_ = target ? std::weak_ptr<const Object>(static_cast<const Object*>(target)->weak_from_this())
                    : std::weak_ptr<const Object>();
  }

  // Handles compare by target; two empty handles are equal.
  template <class U>
  bool operator==(const Ref<U>& other) const {
    return static_cast<const void*>(tryGet()) == static_cast<const void*>(other.tryGet());
  }
  bool operator==(std::nullptr_t) const { return !live(); }
  bool operator==(const T* other) const { return tryGet() == other; }

 private:
  T* raw_ = nullptr;
  std::weak_ptr<const Object> guard_;
};

}  // namespace sr
