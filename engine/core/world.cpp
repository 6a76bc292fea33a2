#include "engine/core/world.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>

#include "engine/core/invocation.h"
#include "engine/core/log.h"
#include "engine/core/quote.h"
#include "engine/core/scene_file.h"

namespace sr {

namespace {
// Set by the constructor and again by each frame, so with several worlds the one made or run last
// is current.
World* gCurrent = nullptr;
// Slack for rounding in summed frame times: ten deltas of 0.1 add up to 0.9999999999999999, which
// would otherwise miss a one-second wait by a frame.
constexpr double kTimeEpsilon = 1e-9;

}  // namespace

// One started sequence. The entry owns the coroutine frame behind handle but has no destructor for
// it, so whoever drops an entry must destroy the handle first. The raw owner may be followed only
// while ownerRef is live.
struct World::SequenceEntry {
  SequenceId id = 0;
  Component* owner = nullptr;
  Ref<Component> ownerRef;
  Sequence::Handle handle;
  WaitKind kind = WaitKind::Frame;
  // Game or real time at which a timed wait ends, depending on kind; frame waits use dueFrame
  // instead.
  double due = 0.0;
  std::uint64_t dueFrame = 0;
  // Stopping only sets this flag, because a sequence may stop itself while its own step is
  // running; step 7 frees the frame later.
  bool dead = false;
};

World::World() : content_(std::make_shared<SceneLibrary>()) { gCurrent = this; }

World::~World() {
  // Tear down without callbacks into a half-destroyed world.
  for (auto& s : sequences_) {
    if (s->handle) s->handle.destroy();
  }
  sequences_.clear();
  // A newer world may have taken the pointer over, and it must keep it.
  if (gCurrent == this) gCurrent = nullptr;
}

World* World::current() { return gCurrent; }

World& World::require() {
  if (!gCurrent) throw EngineError("no world is running");
  return *gCurrent;
}

void World::reportCallbackError(const Component* component, std::string_view callback, const char* what) {
  Log::error((component ? component->toString() : std::string("engine")) + ": " + std::string(callback) + ": " + what);
}

void World::noteCancelled(std::size_t n) {
  cancelledInHeap_ += n;
  // Cancelled calls wait in the heap until their due time; sweep them out
  // once they are most of it, so cancelling never piles up memory.
  if (cancelledInHeap_ > 1024 && cancelledInHeap_ * 2 > invocationHeap_.size()) {
    std::erase_if(invocationHeap_, [](const auto& inv) { return inv->cancelled; });
    // Erasing from the middle breaks the heap order, so it is rebuilt. With 1500 cancelled calls
    // the sweep runs at a heap size of 2500 (3000 > 2500) but not at 4000.
    std::make_heap(invocationHeap_.begin(), invocationHeap_.end(), InvocationOrder{});
    cancelledInHeap_ = 0;
  }
}

// ---------------------------------------------------------------------------
// The frame, step by step.

void World::frame(double realDelta) {
  if (frameTap_) frameTap_(realDelta);
  // 1. Clocks.
  gCurrent = this;
  clock_.frameCount += 1;
  clock_.realTime += realDelta;
  clock_.unscaledDelta = std::min(std::max(realDelta, 0.0), Clock::kMaxFrame);
  clock_.deltaTime = clock_.unscaledDelta * clock_.timeScale;
  clock_.gameTime += clock_.deltaTime;
  clock_.fixedAccumulator += clock_.deltaTime;
  for (std::size_t m = 0; m < modules_.size(); ++m) modules_[m]->frameStart();
  // 2. Work handed over by backend threads.
  mainQueue_.drain();
  // 3. First-frame callbacks.
  runStartPhase();
  // 4. Physics.
  runFixedSteps();
  // 5. Input.
  input_.latch();
  for (std::size_t m = 0; m < modules_.size(); ++m) modules_[m]->inputPhase();
  // 6. Per-frame callbacks.
  runHooks(updateList_, "onUpdate");
  // 7. Timed sequences, then scheduled calls.
  runSequencesAndCalls();
  // 8. Tweens and motion helpers.
  for (std::size_t m = 0; m < modules_.size(); ++m) modules_[m]->motionPhase(clock_.deltaTime);
  // 9. After-per-frame callbacks.
  runHooks(lateList_, "onLateUpdate");
  // 10. Deferred destruction.
  runDeferredDestruction();
  // 11. Scene change.
  const bool swapped = runSceneChange();
  // 12. Render, except in the frame that swapped scenes: the new scene has
  // not had its start phase, so it would show its objects as the file has
  // them (every screen and effect at once, no spawned world). With still
  // frames allowed, nothing is drawn when no module's picture changed.
  frameDrawn_ = false;
  if (rendering_ && !swapped) {
    bool draw = !stillFrames_ || redrawRequested_;
    redrawRequested_ = false;
    for (std::size_t m = 0; m < modules_.size(); ++m) {
      if (modules_[m]->prepareRender()) draw = true;
    }
    if (draw) {
      for (std::size_t m = 0; m < modules_.size(); ++m) modules_[m]->render();
    }
    frameDrawn_ = draw;
  }
}

void World::setTimeScale(double scale) {
  // A scale past this turns one frame into years of game time; it is a mistake, not a setting.
  if (!std::isfinite(scale) || scale > kMaxTimeScale) {
    char text[160];
    std::snprintf(text, sizeof text, "Time scale %g refused: it is 0 to %g; it stays %g", scale, kMaxTimeScale,
                  clock_.timeScale);
    Log::warning(text);
    return;
  }
  // A negative scale becomes 0, so it pauses the game instead of running time backwards.
  clock_.timeScale = std::max(0.0, scale);
}

void World::runStartPhase() {
  // Index loop: components created during this phase get theirs in it too.
  for (std::size_t i = 0; i < startQueue_.size(); ++i) {
    Component* c = startQueue_[i].tryGet();
    if (!c) continue;
    // Cleared before the checks, so a component that was disabled while queued is dropped here and
    // can be queued again by refreshComponent when it next becomes live.
    c->startQueued_ = false;
    if (c->started_ || !c->live_ || c->owner_->pendingDestroy_) continue;
    // Marked and synced before the callback, so the component's fixed-step and per-frame hooks can
    // already run in this same frame.
    c->started_ = true;
    syncRunnable(*c);
    guarded(c, "onFirstFrame", [c] { c->onFirstFrame(); });
  }
  startQueue_.clear();
}

void World::runFixedSteps() {
  int steps = 0;
  // Runs as many whole steps as the backlog holds. If the step were 0.02, a backlog of 0.05 would
  // give two steps and leave 0.01 for the next frame.
  while (clock_.fixedAccumulator + kTimeEpsilon >= Clock::kFixedStep && steps < Clock::kMaxFixedSteps) {
    clock_.fixedAccumulator -= Clock::kFixedStep;
    ++steps;
    // While this is set, Time::deltaTime returns the fixed step, for the component hooks and the
    // modules' physics alike.
    clock_.inFixedStep = true;
    runHooks(fixedList_, "onFixedStep");
    for (std::size_t m = 0; m < modules_.size(); ++m) modules_[m]->physicsStep(Clock::kFixedStep);
    clock_.inFixedStep = false;
  }
  // Past the cap the backlog is dropped rather than carried, so a long stall cannot snowball.
  if (steps == Clock::kMaxFixedSteps) clock_.fixedAccumulator = std::min(clock_.fixedAccumulator, Clock::kFixedStep);
}

void World::runHooks(std::vector<HookEntry>& list, std::string_view callback) {
  // Components made during the walk wait for the next frame; a callback may
  // append to the list, so entries are read by index and copied. The walk
  // reads only these two arrays, never the components it skips or whose
  // hooks are empty, so its cost per component is the same at any count.
  const std::size_t n = list.size();
  for (std::size_t i = 0; i < n; ++i) {
    const HookEntry h = list[i];
    // Read at the moment of the call, so a component disabled or marked for destruction by an
    // earlier callback of this walk is already skipped.
    if (!runnable_[h.slot]) continue;
    guarded(h.component, callback, [&h] { h.call(h.component); });
  }
}

// Must follow each change to started_, live_ or doomed_, since the hook walk sees only the byte
// written here. The identity check keeps a component that is not in components_ from overwriting
// the byte of another.
void World::syncRunnable(Component& c) {
  if (c.slot_ < components_.size() && components_[c.slot_] == &c)
    runnable_[c.slot_] = c.started_ && c.live_ && !c.doomed_ ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Timed sequences and scheduled calls (step 7).
//
// Work that becomes due during step 7 itself (a wait of zero made by a
// sequence step or a scheduled call, a call scheduled with no delay from
// inside a scheduled call) runs at the next frame's step 7, never in the
// pass that made it.

SequenceId World::startSequence(Component& owner, Sequence sequence) {
  auto entry = std::make_unique<SequenceEntry>();
  entry->id = nextSequenceId_++;
  entry->owner = &owner;
  entry->ownerRef = Ref<Component>(&owner);
  // The entry takes over the coroutine frame here, so the early exit for an inactive owner has to
  // destroy it by hand.
  entry->handle = sequence.release();
  // An id of 0 tells the caller that nothing was started.
  if (!entry->handle) return 0;
  if (!owner.live_) {
    // A sequence cannot start on an inactive component.
    entry->handle.destroy();
    Log::error(owner.toString() + ": startSequence: the component is not active");
    return 0;
  }
  SequenceId id = entry->id;
  sequences_.push_back(std::move(entry));
  // The first stretch runs before the id is returned. A sequence that ends within it still gives
  // its id, and its entry stays, marked dead, until the next step 7.
  resumeSequence(sequences_.size() - 1);
  return id;
}

void World::resumeSequence(std::size_t index) {
  // Entries are allocated one by one, so this pointer stays valid when the resumed step starts
  // more sequences and sequences_ grows.
  SequenceEntry* e = sequences_[index].get();
  // Steps can nest: if A starts B, B's first stretch runs inside A's step, and A must become the
  // running sequence again afterwards.
  SequenceEntry* previous = runningSequence_;
  runningSequence_ = e;
  e->handle.resume();
  runningSequence_ = previous;
  auto& promise = e->handle.promise();
  // The promise caught whatever the step threw; rethrowing it here is how its message is reached.
  // The owner is named only if the step did not destroy it.
  if (promise.error) {
    try {
      std::rethrow_exception(promise.error);
    } catch (const std::exception& ex) {
      Log::error(e->ownerRef.live() ? e->owner->toString() + ": sequence: " + ex.what()
                                    : std::string("sequence: ") + ex.what());
    } catch (...) {
      Log::error("sequence: unknown error");
    }
    e->dead = true;
  }
  // The step may have stopped its own sequence or disabled its component, in which case the flag
  // is set although the coroutine is only suspended.
  if (e->dead || e->handle.done()) {
    e->dead = true;
    return;
  }
  e->kind = promise.wait.kind;
  switch (e->kind) {
    // Counted from the current clock, not from the previous due time, so lateness adds up: a 0.5
    // second wait that begins at 10.02 ends at 10.52.
    case WaitKind::GameSeconds: e->due = clock_.gameTime + promise.wait.seconds; break;
    case WaitKind::RealSeconds: e->due = clock_.realTime + promise.wait.seconds; break;
    default:
      e->kind = WaitKind::Frame;
      e->dueFrame = clock_.frameCount + 1;
      break;
  }
  // Made during step 7: never again in this pass (the index loop already guarantees it).
}

// Does nothing unless both id and owner match, so a component cannot stop the sequence of another.
// A step that is running goes on to its next wait and is not resumed after it.
void World::stopSequence(Component& owner, SequenceId id) {
  for (auto& e : sequences_) {
    if (e->id == id && e->owner == &owner) e->dead = true;
  }
}

void World::stopAllSequences(Component& owner) { endSequencesOf(owner); }

void World::endSequencesOf(Component& owner) {
  for (auto& e : sequences_) {
    if (e->owner == &owner) e->dead = true;
  }
}

bool World::InvocationOrder::operator()(const std::shared_ptr<Invocation>& a,
                                        const std::shared_ptr<Invocation>& b) const {
  // std heap is a max-heap: "less" means later.
  if (a->due != b->due) return a->due > b->due;
  // Calls due at the same time run in the order in which they were scheduled.
  return a->seq > b->seq;
}

void World::schedule(Component& owner, std::string_view operation, double delay, double interval) {
  const OpInfo* op = owner.typeInfo().findOp(operation);
  if (!op) {
    Log::error(owner.toString() + ": invoke: no operation named " + quote(operation));
    return;
  }
  if (owner.isDestroyed() || (owner.owner_ && owner.owner_->pendingDestroy_)) return;
  auto inv = std::make_shared<Invocation>();
  inv->owner = &owner;
  inv->op = op;
  inv->due = clock_.gameTime + std::max(0.0, delay);
  inv->interval = interval;
  inv->seq = nextInvocationSeq_++;
  inv->pass = inStep7_ ? pass_ : 0;
  owner.invocations_.push_back(inv);
  invocationHeap_.push_back(inv);
  std::push_heap(invocationHeap_.begin(), invocationHeap_.end(), InvocationOrder{});
}

void World::cancelScheduled(Component& owner, std::string_view operation) {
  std::size_t n = 0;
  for (auto& inv : owner.invocations_) {
    if (inv->op->name == operation && !inv->cancelled) {
      inv->cancelled = true;
      ++n;
    }
  }
  // Only the owner's list lets go here; the heap still holds the flagged call until it is popped
  // or swept.
  std::erase_if(owner.invocations_, [](const auto& inv) { return inv->cancelled; });
  noteCancelled(n);
}

void World::cancelAllScheduled(Component& owner) {
  std::size_t n = 0;
  for (auto& inv : owner.invocations_) {
    if (!inv->cancelled) ++n;
    inv->cancelled = true;
  }
  owner.invocations_.clear();
  if (n) noteCancelled(n);
}

// The earliest call, except that calls due within kTimeEpsilon of it are a
// tie with it and go in the order they were scheduled. Due times reached by
// different sums (a repeating call's interval added up, "now" plus a delay)
// differ in their last bits; without this, a call made 5 s after a tick of a
// 1 s repeating call would run before that tick or after it by chance.
std::shared_ptr<Invocation> World::popNextDue() {
  auto pop = [this] {
    std::pop_heap(invocationHeap_.begin(), invocationHeap_.end(), InvocationOrder{});
    std::shared_ptr<Invocation> inv = std::move(invocationHeap_.back());
    invocationHeap_.pop_back();
    return inv;
  };
  std::shared_ptr<Invocation> next = pop();
  if (invocationHeap_.empty() || invocationHeap_.front()->due > std::min(next->due, clock_.gameTime) + kTimeEpsilon)
    return next;
  std::vector<std::shared_ptr<Invocation>> tied;
  const double until = std::min(next->due, clock_.gameTime) + kTimeEpsilon;
  while (!invocationHeap_.empty() && invocationHeap_.front()->due <= until) {
    std::shared_ptr<Invocation> other = pop();
    if (other->seq < next->seq) std::swap(other, next);
    tied.push_back(std::move(other));
  }
  for (auto& inv : tied) {
    invocationHeap_.push_back(std::move(inv));
    std::push_heap(invocationHeap_.begin(), invocationHeap_.end(), InvocationOrder{});
  }
  return next;
}

void World::runSequencesAndCalls() {
  ++pass_;
  inStep7_ = true;
  std::size_t n = sequences_.size();
  for (std::size_t i = 0; i < n; ++i) {
    SequenceEntry* e = sequences_[i].get();
    if (e->dead) continue;
    if (!e->ownerRef.live() || e->owner->owner_->pendingDestroy_) {
      e->dead = true;
      continue;
    }
    bool due = false;
    switch (e->kind) {
      case WaitKind::GameSeconds: due = clock_.gameTime + kTimeEpsilon >= e->due; break;
      case WaitKind::RealSeconds: due = clock_.realTime + kTimeEpsilon >= e->due; break;
      default: due = clock_.frameCount >= e->dueFrame; break;
    }
    if (due) resumeSequence(i);
  }
  // Finished and stopped sequences go now that no step of theirs is running.
  for (auto& e : sequences_) {
    if (e->dead && e.get() != runningSequence_ && e->handle) {
      e->handle.destroy();
      e->handle = {};
    }
  }
  std::erase_if(sequences_, [](const auto& e) { return !e->handle; });

  std::vector<std::shared_ptr<Invocation>> later;
  while (!invocationHeap_.empty()) {
    const auto& top = invocationHeap_.front();
    if (top->due > clock_.gameTime + kTimeEpsilon) break;
    std::shared_ptr<Invocation> inv = popNextDue();
    if (inv->cancelled) {
      if (cancelledInHeap_ > 0) --cancelledInHeap_;
      continue;
    }
    if (inv->owner->owner_->pendingDestroy_) {
      inv->cancelled = true;
      continue;
    }
    if (inv->pass == pass_) {
      later.push_back(std::move(inv));
      continue;
    }
    Component* owner = inv->owner;
    guarded(owner, inv->op->name, [&] { inv->op->call(owner->typeInfo().cast(owner), nullptr); });
    if (inv->interval >= 0.0 && !inv->cancelled) {
      if (inv->interval > 0.0) {
        inv->due += inv->interval;
      } else {
        inv->due = clock_.gameTime;
        inv->pass = pass_;  // an interval of zero runs once a frame
      }
      invocationHeap_.push_back(inv);
      std::push_heap(invocationHeap_.begin(), invocationHeap_.end(), InvocationOrder{});
    } else if (!inv->cancelled) {
      inv->cancelled = true;
      std::erase_if(owner->invocations_, [](const auto& i) { return i->cancelled; });
    }
  }
  for (auto& inv : later) {
    invocationHeap_.push_back(std::move(inv));
    std::push_heap(invocationHeap_.begin(), invocationHeap_.end(), InvocationOrder{});
  }
  inStep7_ = false;
}

// ---------------------------------------------------------------------------
// Objects, activation, creation.

void World::registerObject(const std::shared_ptr<SceneObject>& object) {
  object->world_ = this;
  objects_[object.get()] = object;
}

SceneObject* World::createObject(std::string name, SceneObject* parent) {
  auto object = std::make_shared<SceneObject>(std::move(name));
  adopt({object}, parent);
  return object.get();
}

void World::adopt(const std::vector<std::shared_ptr<SceneObject>>& roots, SceneObject* parent) {
  ++structureVersion_;
  // Register the whole tree first, so that searches made by created callbacks
  // see every object of it, then run the callbacks depth-first in order.
  std::vector<SceneObject*> order;
  std::function<void(SceneObject*)> collect = [&](SceneObject* o) {
    order.push_back(o);
    for (auto* c : o->children_) collect(c);
  };
  for (const auto& root : roots) collect(root.get());
  for (auto* o : order) {
    // The map takes shared ownership, which is what keeps an object alive after the caller's roots
    // are gone.
    if (!objects_.count(o)) objects_[o] = std::static_pointer_cast<SceneObject>(o->shared_from_this());
    o->world_ = this;
  }
  // The world owns every object from here on.
  for (auto* o : order) o->detachedChildren_.clear();
  for (const auto& root : roots) {
    root->parent_ = parent;
    if (parent) parent->children_.push_back(root.get());
    else roots_.push_back(root.get());
  }
  // Parents come before their children in order, so the parent's flag is already final when a
  // child reads it.
  for (auto* o : order) o->activeInHierarchy_ = o->activeSelf_ && (!o->parent_ || o->parent_->activeInHierarchy_);
  for (auto* o : order) {
    // A callback of an earlier object may have destroyed this one.
    if (o->isDestroyed() || o->world_ != this) continue;
    // A copy, because callbacks may add or remove components; its shared pointers also keep each
    // one alive through its own call.
    auto comps = o->components_;
    for (auto& c : comps) refreshComponent(*c);
  }
}

void World::refreshActivation(SceneObject& object) {
  ++structureVersion_;
  std::vector<SceneObject*> changed;
  std::function<void(SceneObject*)> walk = [&](SceneObject* o) {
    bool active = o->activeSelf_ && (!o->parent_ || o->parent_->activeInHierarchy_);
    if (active != o->activeInHierarchy_) {
      o->activeInHierarchy_ = active;
      // Only objects whose flag really changed are collected, and callbacks wait until the walk is
      // over, so they see the final state of the whole subtree.
      changed.push_back(o);
    }
    for (auto* c : o->children_) walk(c);
  };
  walk(&object);
  for (auto* o : changed) {
    if (o->isDestroyed()) continue;
    auto comps = o->components_;
    for (auto& c : comps) refreshComponent(*c);
  }
}

// Brings a component in line with its object. The first activation lists it and calls onCreated;
// after that live_ follows the enabled and active flags, with a callback at each change and none
// when nothing changed.
void World::refreshComponent(Component& c) {
  ++structureVersion_;
  if (c.isDestroyed() || !c.owner_) return;
  SceneObject& owner = *c.owner_;
  if (owner.activeInHierarchy_ && !c.created_) {
    c.created_ = true;
    // A component first created on an object already marked for destruction takes over that mark,
    // so its hooks do not run.
    c.doomed_ = owner.pendingDestroy_;
    // The slot is the index into both components_ and runnable_, so the two arrays must grow
    // together.
    c.slot_ = static_cast<std::uint32_t>(components_.size());
    components_.push_back(&c);
    runnable_.push_back(0);
    // Unregistered types (tests, engine internals) go through the virtual table.
    const TypeInfo* info = Registry::instance().find(typeid(c));
    auto slot = c.slot_;
    // A registered type without this hook stays off the list and costs the walk nothing.
    if (!info || info->hasUpdate)
      updateList_.push_back({&c, info && info->update ? info->update : [](Component* x) { x->onUpdate(); }, slot});
    if (!info || info->hasLateUpdate)
      lateList_.push_back(
          {&c, info && info->lateUpdate ? info->lateUpdate : [](Component* x) { x->onLateUpdate(); }, slot});
    if (!info || info->hasFixedStep)
      fixedList_.push_back(
          {&c, info && info->fixedStep ? info->fixedStep : [](Component* x) { x->onFixedStep(); }, slot});
    guarded(&c, "onCreated", [&c] { c.onCreated(); });
    if (c.isDestroyed()) return;
  }
  // Evaluated after onCreated, so a component that disables itself there gets no onEnabled.
  bool shouldLive = c.created_ && c.enabled_ && owner.activeInHierarchy_;
  if (shouldLive && !c.live_) {
    // Set before onEnabled so that startSequence accepts the component there; in the onCreated
    // above it is still refused.
    c.live_ = true;
    syncRunnable(c);
    if (!c.started_ && !c.startQueued_) {
      // Prevents a second queue entry when the component is switched off and on again before its
      // first frame.
      c.startQueued_ = true;
      startQueue_.emplace_back(&c);
    }
    guarded(&c, "onEnabled", [&c] { c.onEnabled(); });
  } else if (!shouldLive && c.live_) {
    c.live_ = false;
    syncRunnable(c);
    // Disabling ends sequences but leaves scheduled calls alone; those run until cancelled or
    // until the owner is destroyed.
    endSequencesOf(c);
    guarded(&c, "onDisabled", [&c] { c.onDisabled(); });
  }
}

namespace {
// Tries the template file first, then a scene object to clone. It throws instead of returning an
// empty list, so both spawn methods can use front().
std::vector<std::shared_ptr<SceneObject>> buildCopy(const TemplateRef& source) {
  std::vector<std::shared_ptr<SceneObject>> roots;
  if (Template* t = source.file.tryGet()) {
    roots = buildTemplate(*t);
  } else if (SceneObject* o = source.object.tryGet()) {
    roots.push_back(cloneObject(*o));
  } else {
    throw EngineError("spawn: the template reference is empty");
  }
  if (roots.empty()) throw EngineError("spawn: template \"" + source.name() + "\" could not be built");
  return roots;
}
}  // namespace

SceneObject* World::spawn(const TemplateRef& source, SceneObject* parent) {
  auto roots = buildCopy(source);
  // The template's own pose is taken as local to the parent.
  adopt(roots, parent);
  return roots.front().get();
}

SceneObject* World::spawn(const TemplateRef& source, const Pose& pose, SceneObject* parent) {
  auto roots = buildCopy(source);
  SceneObject* root = roots.front().get();
  // Place before adoption so created callbacks see the final pose.
  root->parent_ = parent;
  root->setPose(pose);
  // The link was only one-way, for setPose; adopt sets it again together with the parent's child
  // list.
  root->parent_ = nullptr;
  adopt(roots, parent);
  return root;
}

// Marks the whole subtree at once and destroys it at step 10. Hooks, sequences and scheduled calls
// stop right away, but searches still find the objects, and onDisabled and onDestroyed come only
// with the real destruction.
void World::destroy(SceneObject* object) {
  if (!object || object->isDestroyed() || object->pendingDestroy_) return;
  std::function<void(SceneObject*)> mark = [&](SceneObject* o) {
    o->pendingDestroy_ = true;
    for (auto& c : o->components_) {
      c->doomed_ = true;
      syncRunnable(*c);
      cancelAllScheduled(*c);
    }
    for (auto* ch : o->children_) mark(ch);
  };
  mark(object);
  destroyQueue_.emplace_back(object);
}

void World::destroy(Component* component) {
  if (!component || component->isDestroyed()) return;
  cancelAllScheduled(*component);
  // Only scheduled calls stop now. The component is not marked doomed, so its hooks go on until
  // step 10.
  destroyComponentQueue_.emplace_back(component);
}

void World::destroyImmediate(SceneObject* object) {
  if (!object || object->isDestroyed()) return;
  destroyNow(object);
}

void World::destroyImmediate(Component* component) {
  if (!component || component->isDestroyed()) return;
  destroyComponentNow(component);
}

void World::destroyComponentNow(Component* c) {
  ++structureVersion_;
  cancelAllScheduled(*c);
  if (c->live_) {
    c->live_ = false;
    syncRunnable(*c);
    endSequencesOf(*c);
    guarded(c, "onDisabled", [c] { c->onDisabled(); });
  }
  if (c->created_) guarded(c, "onDestroyed", [c] { c->onDestroyed(); });
  // Comes after the callbacks, so references to the component still resolve while they run.
  c->markDestroyed();
  SceneObject* owner = c->owner_;
  auto it =
      std::find_if(owner->components_.begin(), owner->components_.end(), [c](const auto& p) { return p.get() == c; });
  if (it != owner->components_.end()) {
    // Keeps the memory until step 10, as the component's own code may be further up the call
    // stack.
    graveyard_.push_back(*it);
    owner->components_.erase(it);
  }
  forgetComponent(c);
}

void World::sweepComponentLists() {
  // Nothing left the lists: skip a pass that would touch every component.
  if (!listsNeedSweep_) return;
  listsNeedSweep_ = false;
  std::erase_if(components_, [](Component* c) { return c->isDestroyed(); });
  runnable_.resize(components_.size());
  // Removing entries shifts the later ones down, so slots are renumbered: if slot 1 of 0, 1, 2 is
  // destroyed, the component at 2 moves to 1. The hook lists copy these slots and must be updated
  // afterwards.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i];
    c->slot_ = static_cast<std::uint32_t>(i);
    runnable_[i] = c->started_ && c->live_ && !c->doomed_ ? 1 : 0;
  }
  for (auto* list : {&updateList_, &lateList_, &fixedList_}) {
    std::erase_if(*list, [](const HookEntry& h) { return h.component->isDestroyed(); });
    for (HookEntry& h : *list) h.slot = h.component->slot_;
  }
}

void World::forgetComponent(Component* c) {
  // Lists are swept at step 10 (or after a scene swap), before the graveyard
  // lets the memory go; until then the frame skips the component because it
  // is no longer live.
  c->live_ = false;
  syncRunnable(*c);
  listsNeedSweep_ = true;
}

void World::destroyNow(SceneObject* object) {
  ++structureVersion_;
  std::vector<SceneObject*> order;
  std::function<void(SceneObject*)> collect = [&](SceneObject* o) {
    order.push_back(o);
    for (auto* ch : o->children_) collect(ch);
  };
  collect(object);
  // The whole subtree is marked before the first callback, so schedule refuses new calls on it
  // from there on.
  for (auto* o : order) {
    o->pendingDestroy_ = true;
    for (auto& c : o->components_) {
      c->doomed_ = true;
      syncRunnable(*c);
      cancelAllScheduled(*c);
    }
  }
  // Each live component gets onDisabled before the first onDestroyed of the subtree, with the
  // hierarchy and references still intact.
  for (auto* o : order) {
    auto comps = o->components_;
    for (auto& c : comps) {
      if (c->live_) {
        c->live_ = false;
        syncRunnable(*c);
        endSequencesOf(*c);
        guarded(c.get(), "onDisabled", [&c] { c->onDisabled(); });
      }
    }
  }
  for (auto* o : order) {
    auto comps = o->components_;
    for (auto& c : comps) {
      if (c->created_ && !c->isDestroyed()) guarded(c.get(), "onDestroyed", [&c] { c->onDestroyed(); });
    }
  }
  // Detach from the hierarchy and let handles go empty.
  if (object->parent_) std::erase(object->parent_->children_, object);
  else std::erase(roots_, object);
  // Only the top object is unlinked; the links inside the subtree stay as they are.
  object->parent_ = nullptr;
  for (auto* o : order) {
    for (auto& c : o->components_) {
      c->markDestroyed();
      forgetComponent(c.get());
    }
    o->markDestroyed();
    o->activeInHierarchy_ = false;
    auto it = objects_.find(o);
    if (it != objects_.end()) {
      // Ownership passes to the graveyard before the map lets go, so raw pointers to the object
      // hold until step 10.
      graveyard_.push_back(it->second);
      objects_.erase(it);
    }
  }
}

void World::runDeferredDestruction() {
  // Destruction may queue more destruction; run until quiet.
  while (!destroyQueue_.empty() || !destroyComponentQueue_.empty()) {
    // The queue is moved out because callbacks may add to it while this batch is walked.
    auto objects = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& ref : objects) {
      // Empty if the object already went with its parent or by an immediate destroy; queued
      // components are checked the same way.
      if (SceneObject* o = ref.tryGet()) destroyNow(o);
    }
    auto comps = std::move(destroyComponentQueue_);
    destroyComponentQueue_.clear();
    for (auto& ref : comps) {
      if (Component* c = ref.tryGet()) destroyComponentNow(c);
    }
  }
  // The sweep reads every listed component, so it has to come before the graveyard frees them.
  sweepComponentLists();
  graveyard_.clear();
}

void World::keepAcrossScenes(SceneObject* object) {
  if (!object) return;
  // The mark goes on the root, so the whole tree around the object survives a scene change.
  object->root()->persistent_ = true;
}

void World::forEachObject(const std::function<void(SceneObject&)>& fn, bool includeInactive) const {
  std::function<void(SceneObject*)> walk = [&](SceneObject* o) {
    if (o->isDestroyed()) return;
    // Children of an inactive object are inactive too, so the whole branch can be skipped.
    if (!includeInactive && !o->activeInHierarchy_) return;
    fn(*o);
    for (auto* c : o->children_) walk(c);
  };
  // The roots are copied, but child lists are walked in place, so fn must not add or remove
  // siblings of the object it is given.
  auto roots = roots_;
  for (auto* r : roots) walk(r);
}

SceneObject* World::findByName(std::string_view name, bool includeInactive) const {
  if (name.find('/') != std::string_view::npos) {
    SceneObject* o = findByPath(name);
    return (o && (includeInactive || o->activeInHierarchy())) ? o : nullptr;
  }
  SceneObject* found = nullptr;
  forEachObject(
      [&](SceneObject& o) {
        // The walk does not stop early; the check on found keeps the first match in depth-first
        // order.
        if (!found && o.name() == name) found = &o;
      },
      includeInactive);
  return found;
}

SceneObject* World::findByPath(std::string_view path) const {
  auto slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (auto* r : roots_) {
    if (r->isDestroyed() || r->name() != first) continue;
    if (slash == std::string_view::npos) return r;
    // For "a/b/c" the root must be named "a" and "b/c" is looked up below it. If that fails, the
    // next root of the same name is tried.
    if (SceneObject* o = r->findChild(path.substr(slash + 1))) return o;
  }
  return nullptr;
}

SceneObject* World::findWithTag(std::string_view tag, bool includeInactive) const {
  SceneObject* found = nullptr;
  forEachObject(
      [&](SceneObject& o) {
        if (!found && o.tag() == tag) found = &o;
      },
      includeInactive);
  return found;
}

std::vector<SceneObject*> World::findAllWithTag(std::string_view tag, bool includeInactive) const {
  std::vector<SceneObject*> out;
  forEachObject(
      [&](SceneObject& o) {
        if (o.tag() == tag) out.push_back(&o);
      },
      includeInactive);
  return out;
}

Component* World::findComponentByType(std::string_view typeName) const {
  Component* found = nullptr;
  forEachObject(
      [&](SceneObject& o) {
        if (!found) found = o.findComponent(typeName);
      },
      false);
  if (found) return found;
  // Inactive objects are searched only when no active one has the component, so an active match
  // wins even if it comes later in the hierarchy.
  forEachObject(
      [&](SceneObject& o) {
        if (!found) found = o.findComponent(typeName);
      },
      true);
  return found;
}

// ---------------------------------------------------------------------------
// Scenes.

void World::setContent(std::shared_ptr<SceneLibrary> library) {
  content_ = library ? std::move(library) : std::make_shared<SceneLibrary>();
}

SceneLibrary& World::content() {
  if (!content_) content_ = std::make_shared<SceneLibrary>();
  return *content_;
}

// Only notes the name. A later request in the same frame replaces it, and an unknown scene is
// reported at step 11, not here.
void World::loadScene(std::string_view name) {
  pendingScene_ = std::string(name);
  sceneChangeRequested_ = true;
}

std::shared_ptr<SceneLoad> World::loadSceneAsync(std::string_view name) {
  auto op = std::make_shared<SceneLoad>();
  op->scene_ = std::string(name);
  std::string why;
  op->document = content().scene(name, &why);
  if (!op->document) {
    op->failed_ = true;
    op->done_ = true;
    Log::error("Scene '" + excerpt(name) + "' couldn't be loaded: " + why);
    return op;
  }
  op->progress_ = 0.9f;
  backgroundLoads_.push_back(op);
  return op;
}

bool World::loadSceneNow(std::string_view name) {
  std::string why;
  auto doc = content().scene(name, &why);
  if (!doc) {
    Log::error("Scene '" + excerpt(name) + "' couldn't be loaded: " + why);
    return false;
  }
  swapScene(doc);
  return true;
}

bool World::runSceneChange() {
  std::shared_ptr<SceneDocument> doc;
  if (sceneChangeRequested_) {
    sceneChangeRequested_ = false;
    std::string why;
    doc = content().scene(pendingScene_, &why);
    if (!doc) Log::error("Scene '" + excerpt(pendingScene_) + "' couldn't be loaded: " + why);
  }
  if (!doc) {
    for (auto& op : backgroundLoads_) {
      if (op->allowActivation && !op->done_) {
        doc = op->document;
        op->progress_ = 1.0f;
        op->done_ = true;
        break;
      }
    }
  }
  std::erase_if(backgroundLoads_, [](const auto& op) { return op->done_; });
  if (!doc) return false;
  swapScene(doc);
  return true;
}

void World::swapScene(const std::shared_ptr<SceneDocument>& doc) {
  // A copy, since destroyNow removes entries from roots_.
  auto roots = roots_;
  for (auto* r : roots) {
    if (!r->isDestroyed() && !r->persistent_) destroyNow(r);
  }
  // The graveyard is not cleared here: loadSceneNow may have been called by a component that was
  // just destroyed.
  sweepComponentLists();
  // Set before adopt, so the created callbacks already see the new scene's name.
  sceneName_ = doc->name;
  std::vector<std::shared_ptr<SceneObject>> built = buildScene(*doc);
  adopt(built, nullptr);
  for (std::size_t m = 0; m < modules_.size(); ++m) modules_[m]->sceneChanged();
}

// ---------------------------------------------------------------------------

void World::addModule(std::shared_ptr<EngineModule> module) { modules_.push_back(std::move(module)); }

void World::setAppPaused(bool paused) {
  if (appPaused_ == paused) return;
  if (pauseTap_) pauseTap_(paused);
  appPaused_ = paused;
  for (std::size_t m = 0; m < modules_.size(); ++m) modules_[m]->appPaused(paused);
  // Each component that has been created is told, active or not; those created by these callbacks
  // are not.
  std::size_t n = components_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (!c || c->isDestroyed()) continue;
    guarded(c, "onAppPause", [c, paused] { c->onAppPause(paused); });
  }
}

// ---------------------------------------------------------------------------

double Time::deltaTime() {
  // Like the other Time functions, this throws EngineError when there is no world.
  const Clock& c = World::require().clock();
  return c.inFixedStep ? Clock::kFixedStep : c.deltaTime;
}
double Time::unscaledDeltaTime() { return World::require().clock().unscaledDelta; }
double Time::time() { return World::require().clock().gameTime; }
double Time::realTime() { return World::require().clock().realTime; }
double Time::timeScale() { return World::require().clock().timeScale; }
void Time::setTimeScale(double scale) { World::require().setTimeScale(scale); }
std::uint64_t Time::frameCount() { return World::require().clock().frameCount; }

}  // namespace sr
