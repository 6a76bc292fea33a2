#pragma once
// Command-line settings of the game binary, each declared once with its
// default and help text; --help is generated from this table.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace sr::app {

// Who the app is. The window title, the sender of reminders and the store
// links take these; the device services' --product-name= and --app-id=
// replace them for one run. The engine itself knows no product.
struct AppIdentity {
  std::string productName = "Siren Route";
  std::string identifier = "io.sirenroute.game";
};

// A setting's value that cannot be used; the message names the setting.
class SettingError : public std::invalid_argument {
 public:
  explicit SettingError(const std::string& what) : std::invalid_argument(what) {}
};

struct Setting {
  std::string name;          // "--data-dir"
  std::string argument;      // "DIR"; empty for a switch
  std::string defaultValue;  // shown in --help; empty for none
  std::string help;
  bool optionalArgument = false;  // "--check-content [DIR]"
  std::optional<std::string> value;
  bool given = false;
  std::string shortName;  // "-h"; empty for none (Settings::alias)
};

// Columns of --help: a terminal's width.
inline constexpr std::size_t kHelpWidth = 80;
// Words of `text` in lines of at most `width` columns, for a caller that has
// already written up to column `indent`: each line after the first is indented
// by as many spaces.
std::string wrapText(const std::string& text, std::size_t indent, std::size_t width);

class Settings {
 public:
  Settings();
  // Parses argv; returns an error message for an unknown or incomplete setting.
  std::optional<std::string> parse(int argc, char** argv);
  bool has(const std::string& name) const;
  // The given value, else the default.
  std::string get(const std::string& name) const;
  // A numeric setting's value, read whole and within [min, max]; throws
  // SettingError naming the setting, the range and what was given.
  double number(const std::string& name, double min, double max) const;
  std::int64_t wholeNumber(const std::string& name, std::int64_t min, std::int64_t max) const;
  // "WxH", both whole numbers within [min, max].
  std::pair<int, int> size(const std::string& name, int min, int max) const;
  // Wrapped to kHelpWidth columns.
  std::string help() const;
  // The files the game keeps, for the end of --help (a man page's FILES).
  static std::string filesHelp();
  // A short form of a declared setting ("-h" for "--help").
  void alias(const std::string& shortName, const std::string& name);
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
