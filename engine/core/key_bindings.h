#pragma once
// Named actions and the keys that trigger them. Each action is declared once,
// by the module that reads it, with its default keys; a settings screen can
// rebind it, and every reader asks by name, so a rebinding reaches them all.
// Shared by the whole process, like the driving settings.
//
//   KeyBindings::instance().declare("Horn", {Key::H});
//   if (KeyBindings::instance().pressed(input, "Horn")) ...
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/input.h"

namespace sr {

class KeyBindings {
 public:
  static KeyBindings& instance();

  // Adds the action with its default keys; declaring it again changes nothing
  // (a rebinding made in between stays).
  void declare(std::string_view action, std::vector<Key> defaults);
  // New keys for a declared action; false (and nothing changed) for an unknown one.
  bool rebind(std::string_view action, std::vector<Key> keys);
  // Every action back to its default keys.
  void resetToDefaults();

  bool declared(std::string_view action) const;
  // The keys of an action; empty for an unknown one.
  const std::vector<Key>& keys(std::string_view action) const;
  // The declared actions, in the order they were declared.
  std::vector<std::string> actions() const;

  // Any of the action's keys is held / went down this frame.
  bool held(const Input& input, std::string_view action) const;
  bool pressed(const Input& input, std::string_view action) const;
  // How a hint names the keys: "R", "W / Up"; empty for an unknown or unbound action.
  std::string label(std::string_view action) const;

 private:
  struct Entry {
    std::string action;
    std::vector<Key> keys;
    std::vector<Key> defaults;
  };
  const Entry* find(std::string_view action) const;
  std::vector<Entry> entries_;
};

}  // namespace sr
