/*
 * Writes the path of the run's log into a label each time the component is enabled.
 */
#include "game/frontend/LogFileLabel.h"

#include <cstdlib>

#include "engine/core/concat.h"
#include "engine/core/log.h"

namespace sr::game {

std::string LogFileLabel::shownPath(const std::string& path, const std::string& home) {
  std::string h = home;
  while (h.size() > 1 && h.back() == '/') h.pop_back();
  // The slash after the home folder must match too: with home /home/u, /home/u/a.log becomes
  // ~/a.log, but /home/user/a.log stays whole.
  if (h.size() > 1 && path.size() > h.size() && path.compare(0, h.size(), h) == 0 && path[h.size()] == '/')
    return concat({"~", std::string_view(path).substr(h.size())});
  return path;
}

void LogFileLabel::onEnabled() {
  Text* text = label.tryGet();
  if (!text) return;
  const std::string path = Log::filePath().string();
  const char* home = std::getenv("HOME");
  text->text = path.empty() ? prefix + none : prefix + shownPath(path, home ? home : "");
}

}  // namespace sr::game
