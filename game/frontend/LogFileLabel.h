#pragma once
// Shows where this run's log file is, for a player to attach to a report
// (the settings dialog); a run that keeps no log says so.
#include <string>

#include "engine/core/reflect.h"
#include "engine/ui/graphic.h"

namespace sr::game {

class LogFileLabel : public Component {
 public:
  Ref<Text> label;
  std::string prefix = "Log file: ";
  std::string none = "none for this run";

  void onEnabled() override;
  // The path as a player reads it: the home folder written as "~".
  static std::string shownPath(const std::string& path, const std::string& home);

  static void bind(Binder<LogFileLabel>& b) {
    b.field("label", &LogFileLabel::label).field("prefix", &LogFileLabel::prefix).field("none", &LogFileLabel::none);
  }
};

}  // namespace sr::game
