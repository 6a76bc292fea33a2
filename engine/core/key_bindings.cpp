/*
 * Keeps a list of named actions, each with its current and default keys, and answers by name
 * whether one is held or pressed on a given Input. An action must be declared before it can be
 * rebound. Lookups are linear and go through find, and nothing here stops two actions from sharing
 * a key.
 */
#include "engine/core/key_bindings.h"

#include <algorithm>

namespace sr {

KeyBindings& KeyBindings::instance() {
  static KeyBindings bindings;
  return bindings;
}

const KeyBindings::Entry* KeyBindings::find(std::string_view action) const {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.action == action; });
  return it == entries_.end() ? nullptr : &*it;
}

void KeyBindings::declare(std::string_view action, std::vector<Key> defaults) {
  if (find(action)) return;
  // Both lists start equal; rebind replaces only the first, so resetToDefaults can copy the second
  // back.
  entries_.push_back({std::string(action), defaults, defaults});
}

bool KeyBindings::rebind(std::string_view action, std::vector<Key> keys) {
  auto* e = const_cast<Entry*>(find(action));
  if (!e) return false;
  e->keys = std::move(keys);
  return true;
}

void KeyBindings::resetToDefaults() {
  for (Entry& e : entries_) e.keys = e.defaults;
}

bool KeyBindings::declared(std::string_view action) const { return find(action) != nullptr; }

// The reference points into entries_, so don't keep it across a declare, which may move the
// entries.
const std::vector<Key>& KeyBindings::keys(std::string_view action) const {
  static const std::vector<Key> none;
  const Entry* e = find(action);
  return e ? e->keys : none;
}

std::vector<std::string> KeyBindings::actions() const {
  std::vector<std::string> out;
  for (const Entry& e : entries_) out.push_back(e.action);
  return out;
}

bool KeyBindings::held(const Input& input, std::string_view action) const {
  const auto& k = keys(action);
  return std::any_of(k.begin(), k.end(), [&](Key key) { return input.getKey(key); });
}

// With W held, a fresh press of Up still counts.
bool KeyBindings::pressed(const Input& input, std::string_view action) const {
  const auto& k = keys(action);
  return std::any_of(k.begin(), k.end(), [&](Key key) { return input.getKeyDown(key); });
}

std::string KeyBindings::label(std::string_view action) const {
  std::string out;
  for (Key k : keys(action)) {
    // Unknown marks an empty slot: {W, Unknown, Up} gives "W / Up".
    if (k == Key::Unknown) continue;
    if (!out.empty()) out += " / ";
    out += keyName(k);
  }
  return out;
}

}  // namespace sr
