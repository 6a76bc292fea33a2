#pragma once
// The game window on SDL2 with an OpenGL 3.3 core context, the Dear ImGui
// backends for the overlay, and the windowed frame loop on the wall clock.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/input_bridge.h"

struct SDL_Window;

namespace sr {

struct WindowOptions {
  int width = 1280;  // window size in screen units (the drawable may have more pixels)
  int height = 720;
  bool fitDesktop = false;    // shrink the size to the desktop's free area (a size stored on a bigger screen)
  bool fullscreen = false;    // desktop-sized, borderless; F11 or Alt+Enter switches it
  std::function<void(bool fullscreen)> fullscreenToggled;  // by those keys: to store the choice
  bool vsync = true;          // asked for; a driver that ignores it gets the frame limiter
  int maxFps = 60;            // the limiter's cap; 0: uncapped
  bool frameReadout = false;  // frame time, fps, draws, triangles and memory in a corner (F3 toggles)
  std::function<void(bool shown)> frameReadoutToggled;  // F3 pressed: to store the choice
  bool hidden = false;
  std::string title;             // the app's product name
  // The app's desktop id ("org.example.game"): the window's class on X11 and its
  // app id on Wayland, by which desktops match the window to its launcher. A
  // class already set in the environment (SDL_VIDEO_X11_WMCLASS) wins.
  std::string appId;
  std::string screenshotPath;    // non-empty: write a PNG of the frame at screenshotAfter, then quit
  // Where F12 writes numbered pictures of the screen (screenshot-0001.png, ...); empty: F12 does nothing.
  std::filesystem::path screenshotFolder;
  double screenshotAfter = 3.0;  // seconds of real time since the loop started
  // Runs once after the last frame while the GL context is still current (to free GL objects).
  std::function<void()> beforeClose;
  // A replay: each frame's real delta comes from here (none: the run is over, the
  // window closes) and the devices' input is not fed to the game.
  std::function<std::optional<double>()> scriptedFrames;
};

// Takes the window's own arguments out of args: --fullscreen, --size WxH,
// --no-vsync, --screenshot FILE.png, --after SECONDS. Returns "" or what is
// wrong with one of them (args and options are then left as they were).
std::string parseWindowArguments(std::vector<std::string>& args, WindowOptions& options);
// One line per argument above, for --help.
std::string windowArgumentsHelp();

class Window {
 public:
  // Opens the window and makes its GL context current; nullptr with *error set on failure.
  static std::unique_ptr<Window> open(const WindowOptions& options, std::string* error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Feeds every pending event into the world (input, focus as pause and
  // resume, close as quit) and sets the world's screen size to the drawable size.
  void pollEvents(World& world);
  // Devices fed to the game (true) or only the request to close heard (a replay).
  void setDeviceInput(bool on) { deviceInput_ = on; }
  // Draws the overlay frame the renderer closed, then shows the frame.
  void present();
  // As present(), first writing the finished frame to a PNG file.
  bool presentWithScreenshot(const std::string& path, std::string* error);

  int drawableWidth() const;
  int drawableHeight() const;
  bool minimized() const;
  // Minimised or hidden: nothing to draw into.
  bool invisible() const;
  // True once per F3 press since the last call.
  bool takeReadoutToggle();
  // True once per F12 press since the last call.
  bool takeScreenshotRequest();
  // The new state once per F11 or Alt+Enter since the last call.
  std::optional<bool> takeFullscreenToggle();
  // Full screen (the desktop's size, borderless) or the window at its size;
  // false with *error set when the system refuses. Reported to DisplaySettings.
  bool setFullscreen(bool on, std::string* error = nullptr);
  bool isFullscreen() const;
  // The window's size when not full screen, kept on screen.
  void setWindowSize(int width, int height);
  // The display's refresh rate, 60 when unknown.
  double displayHz() const;
  SDL_Window* handle() const { return window_; }
  InputBridge& input() { return bridge_; }

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool imgui_ = false;
  InputBridge bridge_;
  bool deviceInput_ = true;
  int lastW_ = 0, lastH_ = 0;
  bool readoutToggle_ = false;
  bool screenshotRequest_ = false;
  std::optional<bool> fullscreenToggle_;
  void applyDisplayRequest();
};

// The next free name screenshot-NNNN.png in a folder (made if missing),
// numbered on from the highest already there; empty with *error set when the
// folder cannot be made.
std::filesystem::path nextScreenshotPath(const std::filesystem::path& folder, std::string* error);

// Reads the current back buffer (width x height from the bottom-left) and
// writes it as an RGB PNG. False with *error set when it cannot.
bool saveScreenshot(const std::string& path, int width, int height, std::string* error);

// "Never sleep": false keeps the display awake while the game runs.
void setScreenSaverEnabled(bool enabled);

// The windowed frame loop: opens the window, adds a renderer to the world
// when it has none, and runs frames on the wall clock until the world asks to
// quit (closing the window, or after the screenshot). Never faster than the
// display: vsync where the driver honours it, else the limiter at maxFps. A
// minimised or hidden window draws nothing and sleeps between frames (a
// screenshot run always draws). Returns the exit code: 0, or 1 when the
// window cannot open or the screenshot cannot be written.
int runWindowed(World& world, const WindowOptions& options);

}  // namespace sr
