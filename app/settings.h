#pragma once
// Command-line settings of the game binary, each declared once with its
// default and help text; --help is generated from this table.
#include <optional>
#include <string>
#include <vector>

namespace sr::app {

struct Setting {
  std::string name;          // "--data-dir"
  std::string argument;      // "DIR"; empty for a switch
  std::string defaultValue;  // shown in --help; empty for none
  std::string help;
  bool optionalArgument = false;  // "--check-content [DIR]"
  std::optional<std::string> value;
  bool given = false;
};

class Settings {
 public:
  Settings();
  // Parses argv; returns an error message for an unknown or incomplete setting.
  std::optional<std::string> parse(int argc, char** argv);
  bool has(const std::string& name) const;
  // The given value, else the default.
  std::string get(const std::string& name) const;
  std::string help() const;
  void declare(Setting s);
  // A module's own NAME=VALUE flags: listed in --help, passed through to the module.
  void declareModuleFlag(const std::string& pattern, const std::string& help);
  // Settings this table does not know, passed on to modules that declare their own.
  const std::vector<std::string>& passthrough() const { return passthrough_; }

 private:
  Setting* find(const std::string& name);
  const Setting* find(const std::string& name) const;
  std::vector<Setting> settings_;
  std::vector<std::pair<std::string, std::string>> moduleFlags_;
  std::vector<std::string> passthrough_;
};

}  // namespace sr::app
