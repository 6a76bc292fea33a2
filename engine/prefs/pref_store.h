#pragma once
// The persistent preference store: text keys, each holding one 32-bit int,
// 32-bit float or text. The game sees only the six get/set operations.
// Not thread-safe: every call comes from the main loop.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/pref_value.h"

namespace sr {

// A store that cannot be opened at all (unusable data directory). A corrupt
// store file is not an error: it is set aside and replaced by an empty one.
class PrefStoreError : public std::runtime_error {
 public:
  explicit PrefStoreError(const std::string& what) : std::runtime_error(what) {}
};

// Another running instance holds the data directory.
class PrefStoreLocked : public PrefStoreError {
 public:
  using PrefStoreError::PrefStoreError;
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

  // Replaces any earlier value of any kind; visible at once, durable on return.
  virtual void setInt(std::string_view key, std::int32_t value) = 0;
  virtual void setFloat(std::string_view key, float value) = 0;
  virtual void setString(std::string_view key, std::string_view value) = 0;

  // Engine-side inspection (scenario checks, tools); the game never calls these.
  virtual bool hasKey(std::string_view key) const = 0;
  virtual std::optional<PrefKind> kindOf(std::string_view key) const = 0;
};

// A store kept in a map; subclasses decide what happens to each set.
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
  // Called before the map changes; must not throw.
  virtual void persist(std::string_view key, const PrefValue& value) noexcept = 0;
  PrefMap& values() { return values_; }

 private:
  void set(std::string_view key, PrefValue value);
  PrefMap values_;
};

// Keeps values for the life of the object only: tests, tools, headless runs
// that must not touch the disk.
class MemoryPrefStore final : public CachedPrefStore {
 protected:
  void persist(std::string_view, const PrefValue&) noexcept override {}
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
