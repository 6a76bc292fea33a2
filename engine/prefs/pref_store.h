#pragma once
// The persistent preference store: text keys, each holding one 32-bit int,
// 32-bit float or text. The game sees the six get/set operations and, for a
// change the player sees as one event (a purchase: coins and ownership), a
// batch that is stored whole or not at all.
// Not thread-safe: every call comes from the main loop.
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/pref_value.h"

namespace sr {

// A store that cannot be opened at all (unusable data directory, a file that
// cannot be read). A corrupt store file is not an error: it is set aside and
// replaced by an empty one.
class PrefStoreError : public std::runtime_error {
 public:
  explicit PrefStoreError(const std::string& what) : std::runtime_error(what) {}
};

// Another running instance holds the data directory, or another program
// holds the store's file locked.
class PrefStoreLocked : public PrefStoreError {
 public:
  using PrefStoreError::PrefStoreError;
};

// Whether what was set has reached permanent storage.
struct PrefSaveState {
  bool saved = true;          // every value set so far is stored
  std::string problem;        // why not, in words for the player ("the disk is full")
  std::uint64_t stretch = 0;  // counts the stretches of failed saves since the store opened
};

class PrefStore {
 public:
  virtual ~PrefStore() = default;

  // Stored value, or `fallback` for a missing key. Int and float reads convert
  // the other numeric kind; a text read of a number (or the reverse) answers
  // the fallback.
  virtual std::int32_t getInt(std::string_view key, std::int32_t fallback = 0) const = 0;
  virtual float getFloat(std::string_view key, float fallback = 0.f) const = 0;
  virtual std::string getString(std::string_view key, std::string_view fallback = "") const = 0;

  // Replaces any earlier value of any kind; visible at once, durable on return
  // unless saveState() says otherwise (then it is kept and written later).
  virtual void setInt(std::string_view key, std::int32_t value) = 0;
  virtual void setFloat(std::string_view key, float value) = 0;
  virtual void setString(std::string_view key, std::string_view value) = 0;

  // The sets between beginBatch and its endBatch are one change: visible at
  // once as always, written together when the outermost batch ends, so a kill
  // or a failed write never leaves part of it stored. abandonBatch instead
  // puts back the values the innermost open batch replaced. Use PrefBatch.
  virtual void beginBatch() = 0;
  virtual void endBatch() = 0;
  virtual void abandonBatch() = 0;

  // Whether every value set so far is stored, and if not, why.
  virtual PrefSaveState saveState() const { return {}; }
  // Tries again to write what could not be written; true when nothing is left unsaved.
  virtual bool flush() { return true; }

  // Engine-side inspection (scenario checks, tools); the game never calls these.
  virtual bool hasKey(std::string_view key) const = 0;
  virtual std::optional<PrefKind> kindOf(std::string_view key) const = 0;
};

// One change to write: a key and its new value.
struct PrefChange {
  std::string_view key;
  const PrefValue* value;
};

// A store kept in a map; subclasses decide how each change is written.
class CachedPrefStore : public PrefStore {
 public:
  std::int32_t getInt(std::string_view key, std::int32_t fallback = 0) const final;
  float getFloat(std::string_view key, float fallback = 0.f) const final;
  std::string getString(std::string_view key, std::string_view fallback = "") const final;
  void setInt(std::string_view key, std::int32_t value) final;
  void setFloat(std::string_view key, float value) final;
  void setString(std::string_view key, std::string_view value) final;
  bool hasKey(std::string_view key) const final;
  std::optional<PrefKind> kindOf(std::string_view key) const final;
  void beginBatch() final;
  void endBatch() final;
  void abandonBatch() final;

  // The stored value itself, or nullptr (for typed comparisons in checks).
  const PrefValue* find(std::string_view key) const;
  std::size_t size() const { return values_.size(); }
  // Every stored key, in the map's order.
  std::vector<std::string> keys() const {
    std::vector<std::string> out;
    for (const auto& entry : values_) out.push_back(entry.first);
    return out;
  }

 protected:
  // Called once the map holds the new values: one set, or every key a batch
  // changed. All of them are one change, written whole or not at all. Must not throw.
  virtual void commit(std::span<const PrefChange> changes) noexcept = 0;
  PrefMap& values() { return values_; }

 private:
  void set(std::string_view key, PrefValue value);
  // What a batch replaced, oldest first, to put back or to find what it changed.
  struct Undo {
    std::string key;
    std::optional<PrefValue> previous;
  };
  PrefMap values_;
  std::vector<Undo> undo_;
  std::vector<std::size_t> batchStarts_;  // undo_ size at each open batch's start
};

// Keeps values for the life of the object only: tests, tools, headless runs
// that must not touch the disk.
class MemoryPrefStore final : public CachedPrefStore {
 protected:
  void commit(std::span<const PrefChange>) noexcept override {}
};

// One event's sets on the current store (or a given one): written together
// when the scope ends; if it ends by an exception, the values it set are put
// back and nothing is written.
class PrefBatch {
 public:
  PrefBatch();
  explicit PrefBatch(PrefStore& store);
  ~PrefBatch();
  PrefBatch(const PrefBatch&) = delete;
  PrefBatch& operator=(const PrefBatch&) = delete;

 private:
  PrefStore& store_;
  int exceptions_;
};

// The store the game reads and writes. Until the app installs one, a
// process-wide memory store answers, so components work in unit tests.
class Prefs {
 public:
  static PrefStore& current();
  // Installs `store` (not owned; nullptr goes back to the memory fallback).
  static void setCurrent(PrefStore* store);

  // Installs a store for a scope and puts the previous one back after.
  class Scope {
   public:
    explicit Scope(PrefStore& store);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    PrefStore* previous_;
  };

 private:
  static PrefStore* installed_;
};

}  // namespace sr
