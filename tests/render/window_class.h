#pragma once
#include <optional>
#include <string>
#include <utility>

struct SDL_Window;

namespace sr::test {

// The window's WM_CLASS (name, class) on X11; nothing on another video driver.
std::optional<std::pair<std::string, std::string>> x11WindowClass(SDL_Window* window);

}  // namespace sr::test
