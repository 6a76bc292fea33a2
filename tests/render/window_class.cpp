// The X11 side of the window tests, kept apart: Xlib's macros (None, Status,
// Bool) would collide with names in the engine's headers.
#include "window_class.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xutil.h>

namespace sr::test {

std::optional<std::pair<std::string, std::string>> x11WindowClass(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  XClassHint hint{};
  if (!XGetClassHint(info.info.x11.display, info.info.x11.window, &hint)) return std::nullopt;
  std::pair<std::string, std::string> out{hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : ""};
  XFree(hint.res_name);
  XFree(hint.res_class);
  return out;
}

}  // namespace sr::test
