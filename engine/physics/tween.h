#pragma once
// Tweens: a value moved to a target over a duration along an easing curve,
// advanced at step 8 of the frame by the physics module (add it to the world).
// Game time by default, real time on request. A tween whose object is gone
// ends quietly, without its completion callback.
//
//   sr::Tweens::scale(button, sr::Vec3(1), 0.3).ease(sr::Ease::InSine);
//   sr::Tweens::fillAmount(image, 1.0f, 12.0);  // any sr::Image
//   sr::Tweens::value(owner, 0.0f, 1.0f, 2.0, [](float v) { ... }).useRealTime();
#include <concepts>
#include <cstdint>
#include <functional>

#include "engine/physics/physics.h"

namespace sr {

enum class Ease { Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad };

// The curve at t in 0..1.
float applyEase(Ease ease, float t);

using TweenId = std::uint64_t;

struct TweenEntry {
  TweenId id = 0;
  Ref<Object> guard;                 // the tween ends when this is destroyed
  std::function<void(float)> apply;  // gets the eased progress 0..1
  std::function<void()> done;
  double elapsed = 0.0;
  double duration = 0.0;
  Ease ease = Ease::Linear;
  bool realTime = false;
  bool cancelled = false;
};

// A started tween; the setters may be chained right after the start.
class TweenHandle {
 public:
  TweenHandle() = default;
  TweenHandle(PhysicsModule* module, TweenId id) : module_(module), id_(id) {}
  TweenHandle& ease(Ease e);
  TweenHandle& useRealTime(bool on = true);
  TweenHandle& onComplete(std::function<void()> fn);
  void cancel();
  bool running() const;
  TweenId id() const { return id_; }

 private:
  TweenEntry* entry() const;
  PhysicsModule* module_ = nullptr;
  TweenId id_ = 0;
};

struct Tweens {
  // Local scale of object to target (the current world's module).
  static TweenHandle scale(SceneObject& object, const Vec3& target, double duration);
  // Any float from `from` to `to`; setter gets each value. guard ends it when destroyed.
  static TweenHandle value(Object& guard, float from, float to, double duration, std::function<void(float)> setter);
  // A fill amount (or any float member reached by get/set) from its current value to target.
  static TweenHandle fill(Object& guard, const std::function<float()>& get, std::function<void(float)> set, float target,
                          double duration);
  // The same for any image-like type with fillAmount() and setFillAmount(float) (sr::Image).
  template <class I>
  requires requires(I i) {
    { i.fillAmount() } -> std::convertible_to<float>;
    i.setFillAmount(1.0f);
  }
  static TweenHandle fillAmount(I& image, float target, double duration) {
    Ref<I> ref(&image);
    return fill(
        image, [ref] { return ref ? ref->fillAmount() : 0.0f; },
        [ref](float v) {
          if (ref) ref->setFillAmount(v);
        },
        target, duration);
  }
  // Ends every tween guarded by this object (no completion callbacks).
  static void cancelAll(Object& guard);
  static std::size_t running(Object& guard);
};

}  // namespace sr
