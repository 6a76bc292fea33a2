/*
 * Runs timed value changes and advances waypoint followers and animators each step. The Tweens
 * functions build an entry in the physics module's shared list and return a handle that finds it
 * again by id. advanceMotion then moves followers, animators and tweens in that order, feeding
 * eased progress to each tween's callback. The cancelled flag marks both stopped and finished
 * tweens, and such entries leave the list only at the end of that pass.
 */
#include "engine/physics/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/bullet_world.h"
#include "engine/physics/motion.h"

namespace sr {

float applyEase(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  constexpr float kHalfPi = 1.57079632679f;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1.0f - std::cos(t * kHalfPi);
    case Ease::OutSine: return std::sin(t * kHalfPi);
    case Ease::InOutSine: return 0.5f * (1.0f - std::cos(t * 2.0f * kHalfPi));
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
  }
  return t;
}

namespace {

// Only queues the entry; apply is first called from advanceMotion. A negative duration becomes 0,
// which completes on the first step with progress 1.
TweenHandle start(Object& guard, double duration, std::function<void(float)> apply) {
  PhysicsModule& m = PhysicsModule::require();
  auto& impl = m.impl();
  auto e = std::make_unique<TweenEntry>();
  e->id = impl.nextTween++;
  e->guard = Ref<Object>(&guard);
  e->apply = std::move(apply);
  e->duration = std::max(duration, 0.0);
  TweenId id = e->id;
  impl.tweens.push_back(std::move(e));
  return TweenHandle(&m, id);
}

}  // namespace

// A cancelled or finished entry counts as missing even while it is still in the list, so the
// setters on an old handle quietly do nothing.
TweenEntry* TweenHandle::entry() const {
  if (!module_) return nullptr;
  for (auto& e : module_->impl().tweens) {
    if (e->id == id_) return e->cancelled ? nullptr : e.get();
  }
  return nullptr;
}

TweenHandle& TweenHandle::ease(Ease e) {
  if (auto* t = entry()) t->ease = e;
  return *this;
}

TweenHandle& TweenHandle::useRealTime(bool on) {
  if (auto* t = entry()) t->realTime = on;
  return *this;
}

TweenHandle& TweenHandle::onComplete(std::function<void()> fn) {
  if (auto* t = entry()) t->done = std::move(fn);
  return *this;
}

// Only sets the flag, so it can be called from inside a tween callback without shifting the list
// being walked. A tween cancelled between steps never runs its completion callback.
void TweenHandle::cancel() {
  if (auto* t = entry()) t->cancelled = true;
}

bool TweenHandle::running() const { return entry() != nullptr; }

// The starting scale is read now, not on the first step. The lambda holds a Ref and looks the
// object up each time, since it may be gone by then.
TweenHandle Tweens::scale(SceneObject& object, const Vec3& target, double duration) {
  Ref<SceneObject> ref(&object);
  Vec3 from = object.localScale();
  return start(object, duration, [ref, from, target](float u) {
    if (SceneObject* o = ref.tryGet()) o->setLocalScale(from + (target - from) * u);
  });
}

TweenHandle Tweens::value(Object& guard, float from, float to, double duration, std::function<void(float)> setter) {
  return start(guard, duration, [from, to, setter = std::move(setter)](float u) { setter(from + (to - from) * u); });
}

// The getter is called once, here, and is not kept; an empty one makes the fill start from 0.
TweenHandle Tweens::fill(Object& guard, const std::function<float()>& get, std::function<void(float)> set, float target,
                         double duration) {
  float from = get ? get() : 0.0f;
  return value(guard, from, target, duration, std::move(set));
}

// With no current world or physics module there is nothing to cancel, so this returns quietly,
// whereas starting a tween goes through PhysicsModule::require.
void Tweens::cancelAll(Object& guard) {
  World* w = World::current();
  PhysicsModule* m = w ? PhysicsModule::of(*w) : nullptr;
  if (!m) return;
  for (auto& e : m->impl().tweens) {
    if (e->guard.tryGet() == &guard) e->cancelled = true;
  }
}

std::size_t Tweens::running(Object& guard) {
  World* w = World::current();
  PhysicsModule* m = w ? PhysicsModule::of(*w) : nullptr;
  if (!m) return 0;
  std::size_t n = 0;
  for (auto& e : m->impl().tweens) {
    if (!e->cancelled && e->guard.tryGet() == &guard) ++n;
  }
  return n;
}

// ---------------------------------------------------------------------------

void PhysicsModule::Impl::advanceMotion(double gameDt, double realDt) {
  // Copies: a step may start or stop others.
  std::vector<WaypointFollower*> fs;
  for (auto& [id, f] : followers) fs.push_back(f);
  for (WaypointFollower* f : fs) {
    if (!followers.count(f->id())) continue;
    World::guarded(f, "follow", [&] { f->advance(static_cast<float>(gameDt)); });
  }
  std::vector<Animator*> as;
  for (auto& [id, a] : animators) as.push_back(a);
  for (Animator* a : as) {
    if (!animators.count(a->id())) continue;
    World::guarded(a, "animate", [&] { a->advance(static_cast<float>(gameDt)); });
  }

  // Tweens started during this pass wait for the next frame.
  std::size_t n = tweens.size();
  // Indexing is deliberate: a callback may append a tween and reallocate the vector, which would
  // break iterators. The pointer t survives that because each entry is separately owned.
  for (std::size_t i = 0; i < n; ++i) {
    TweenEntry* t = tweens[i].get();
    if (t->cancelled) continue;
    // A tween whose guard is gone ends without its completion callback.
    if (!t->guard.live()) {
      t->cancelled = true;
      continue;
    }
    t->elapsed += t->realTime ? realDt : gameDt;
    // A hair of slack so a frame that lands on the duration finishes it.
    bool end = t->elapsed + 1e-9 >= t->duration;
    // The final step passes exactly 1, so the target is reached even when a frame overshoots. With
    // duration 0.5 and elapsed 0.25, progress is 0.5 before easing.
    float u = end ? 1.0f : static_cast<float>(t->elapsed / t->duration);
    World::guarded(nullptr, "tween", [&] { t->apply(applyEase(t->ease, u)); });
    if (end) {
      // Flagged before the completion callback, so running() is already false inside it and a
      // replacement tween can be started there.
      t->cancelled = true;
      // The guard is checked again because apply may have destroyed it.
      if (t->done && t->guard.live()) {
        auto done = std::move(t->done);
        World::guarded(nullptr, "tween completion", [&] { done(); });
      }
    }
  }
  // Removal waits until the loop is over so that the indices above stay valid.
  std::erase_if(tweens, [](const std::unique_ptr<TweenEntry>& t) { return t->cancelled; });
}

}  // namespace sr
