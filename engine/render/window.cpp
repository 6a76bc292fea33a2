/*
 * Opens an SDL window with an OpenGL 3.3 core context and runs the game's frame loop in it. Each
 * turn of the loop polls events, advances the world by the measured time, presents the frame if
 * one was drawn, and then sleeps if the frame rate has to be held by hand. Key presses and display
 * requests are noted while events are polled and taken by the loop afterwards, so each is acted on
 * once. Command-line parsing and the writing of numbered PNG screenshots serve the same loop.
 */
#include "engine/render/window.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <imgui/backends/imgui_impl_opengl3.h>
#include <imgui/backends/imgui_impl_sdl.h>
#include <imgui/imgui.h>

// Internal linkage: other modules may carry their own copy of the encoder.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "engine/core/log.h"
#include "engine/render/display_settings.h"
#include "engine/render/frame_pacing.h"
#include "engine/render/overlay.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"

namespace sr {

namespace {
// Taken before main runs: the start-up time in the first-frame log line counts from here.
const auto kProcessStart = std::chrono::steady_clock::now();

// SIGUSR1 asks the frame loop to log its counters (bench/windowed_cost.sh reads them).
volatile std::sig_atomic_t countersAsked = 0;
// A signal handler may do very little, so it only sets a flag; the loop does the logging at its
// next turn.
extern "C" void askForCounters(int) { countersAsked = 1; }

// The whole string must be a number: "12a", an empty string and a value too big for an int all
// fail. On failure `out` may still have been changed, as "12a" leaves 12 in it.
bool parseInt(const std::string& s, int& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
}  // namespace

// Returns an empty string on success, otherwise a message for the user. It works on copies, so
// after an error both `args` and `options` are as they were. On success `args` keeps, in order,
// just the arguments not recognised here.
std::string parseWindowArguments(std::vector<std::string>& args, WindowOptions& options) {
  WindowOptions o = options;
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the following argument as the value and moves the loop past it, whatever it looks
    // like: "--after --size" hands "--size" to --after, which then rejects it as a number.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--no-vsync") {
      o.vsync = false;
    } else if (a == "--size") {
      if (!value(v)) return "--size needs a value such as 1280x720";
      // Splits at the first x: "1280x720" gives 1280 and 720, while "1280x720x2" fails because
      // "720x2" is not a whole number.
      auto x = v.find('x');
      int w = 0, h = 0;
      if (x == std::string::npos || !parseInt(v.substr(0, x), w) || !parseInt(v.substr(x + 1), h) || w < 64 || h < 64 ||
          w > 16384 || h > 16384)
        return "--size " + v + ": expected WIDTHxHEIGHT, each from 64 to 16384";
      o.width = w;
      o.height = h;
    } else if (a == "--screenshot") {
      // An empty name is refused because an empty screenshotPath means to runWindowed that no
      // screenshot was asked for.
      if (!value(v) || v.empty()) return "--screenshot needs a file name";
      o.screenshotPath = v;
    } else if (a == "--after") {
      if (!value(v)) return "--after needs a number of seconds";
      char* end = nullptr;
      double s = std::strtod(v.c_str(), &end);
      // Rejects text without a number, anything left over after it ("3s"), negatives, and "inf",
      // "nan" or values that overflow, since such a time would never be reached.
      if (end == v.c_str() || *end != '\0' || !std::isfinite(s) || s < 0)
        return "--after " + v + ": expected a number of seconds, 0 or more";
      o.screenshotAfter = s;
    } else {
      rest.push_back(a);
    }
  }
  args = std::move(rest);
  options = o;
  return {};
}

std::string windowArgumentsHelp() {
  return "  --fullscreen          fill the desktop (F11 or Alt+Enter switches)\n"
         "  --size WxH            window size (default 1280x720)\n"
         "  --no-vsync            do not wait for the display between frames\n"
         "  --screenshot FILE     write a PNG of the screen, then quit\n"
         "  --after SECONDS       when to take the screenshot (default 3)\n";
}

// Returns null and fills `error` when SDL video, the window or the context fails. A half-built
// window is cleaned up by its destructor, which is why that checks each handle. Environment values
// and hints come before SDL starts, and the GL attributes before the window, because each is read
// at that step.
std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string* error) {
  // The message is put together before any cleanup runs, so SDL_GetError still tells of the call
  // that failed.
  auto fail = [&](const std::string& what) -> std::unique_ptr<Window> {
    if (error) *error = what + ": " + SDL_GetError();
    return nullptr;
  };
  // Mesa's software rasteriser starts a thread per core; past six, handing them a 720p frame
  // costs more than they add (a dust storm still holds 60 frames a second on six), and the
  // game's own workers want cores. Only a default: a value already in the environment wins,
  // and hardware drivers never read it.
  unsigned cores = std::thread::hardware_concurrency();  // 0 when unknown: six, not one
  // Four cores give 4 threads and sixteen give 6. The last argument, 0, is what leaves an existing
  // value alone.
  setenv("LP_NUM_THREADS", std::to_string(cores == 0 ? 6u : std::min(cores, 6u)).c_str(), 0);
  // Read by SDL when video starts; without it the class is the binary's file name.
  if (!options.appId.empty()) {
    setenv("SDL_VIDEO_X11_WMCLASS", options.appId.c_str(), 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", options.appId.c_str(), 0);
  }
  // Touches are handled as touches; SDL's synthetic mouse copies would count twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("cannot start SDL video");
  // A missing gamepad system is not fatal: the game still runs with its other input.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    Log::warning(std::string("no gamepad support: ") + SDL_GetError());
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
  std::unique_ptr<Window> w(new Window());
  w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::clamp(options.width, 64, 16384), std::clamp(options.height, 64, 16384), flags);
  if (!w->window_) return fail("cannot open the window");
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) return fail("cannot make an OpenGL 3.3 core context");
  SDL_GL_MakeCurrent(w->window_, w->context_);
  // A driver may ignore this, so runWindowed measures the first frames instead of trusting it.
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  if (options.fitDesktop) w->setWindowSize(options.width, options.height);
  // What a screen asked for before there was a window is what this one opened with.
  DisplaySettings::takeRequest();
  DisplaySettings::report({options.fullscreen, options.width, options.height});
  // SDL keeps the display awake by default; the game decides that itself.
  SDL_EnableScreenSaver();

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // Without these two names ImGui writes no settings or log file into the working directory.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::error_code ec;
  // The file is looked for first because ImGui treats a font it cannot load as a programming
  // error; the error code keeps the lookup from throwing.
  if (std::filesystem::exists(font, ec)) io.Fonts->AddFontFromFileTTF(font, 28.0f);
  else io.Fonts->AddFontDefault();
  ImGui::StyleColorsDark();
  if (ImGui_ImplSDL2_InitForOpenGL(w->window_, w->context_) && ImGui_ImplOpenGL3_Init("#version 330")) {
    // pollEvents and the destructor go by this flag: events go to the overlay and its backends are
    // shut down only when both have started.
    w->imgui_ = true;
    overlay::detail::setBackendReady(true);
  } else {
    Log::warning("overlay backends did not start; overlay calls draw nothing");
  }
  return w;
}

// Takes things down in reverse order. The overlay backends go while the GL context still exists,
// gamepads are closed before their subsystem quits, and the context goes before its window. Any of
// them may be absent if open() failed part way.
Window::~Window() {
  if (imgui_) {
    overlay::detail::setBackendReady(false);
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
  }
  if (ImGui::GetCurrentContext()) ImGui::DestroyContext();
  bridge_.closeGamepads();
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// Measured in pixels, which on a high-density display can be more than the window size that
// SDL_GetWindowSize reports.
int Window::drawableWidth() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}
int Window::drawableHeight() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}
bool Window::minimized() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0; }

// Wider than minimized(): a window opened hidden counts too. The frame loop uses it to stop
// drawing.
bool Window::invisible() const {
  return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

// Reading clears the flag, so one key press is answered once. pollEvents flips it instead of
// setting it, so two presses within one poll cancel out.
bool Window::takeReadoutToggle() {
  bool t = readoutToggle_;
  readoutToggle_ = false;
  return t;
}

bool Window::takeScreenshotRequest() {
  bool t = screenshotRequest_;
  screenshotRequest_ = false;
  return t;
}

// Holds the mode the last successful key switch led to, or nothing when there was none; a switch
// asked for through DisplaySettings does not show up here.
std::optional<bool> Window::takeFullscreenToggle() {
  auto t = fullscreenToggle_;
  fullscreenToggle_.reset();
  return t;
}

bool Window::isFullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0; }

// Calls SDL only when the mode differs, so asking for the current mode succeeds at once. Either
// way the outcome is reported to DisplaySettings: after a failure the mode the window is really
// in, with the windowed size unchanged.
bool Window::setFullscreen(bool on, std::string* error) {
  if (on != isFullscreen() && SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    if (error) *error = SDL_GetError();
    DisplaySettings::report({isFullscreen(), DisplaySettings::windowWidth(), DisplaySettings::windowHeight()});
    return false;
  }
  DisplaySettings::report({on, DisplaySettings::windowWidth(), DisplaySettings::windowHeight()});
  return true;
}

void Window::setWindowSize(int width, int height) {
  width = std::clamp(width, kMinWindowSide, kMaxWindowSide);
  height = std::clamp(height, kMinWindowSide, kMaxWindowSide);
  // A size bigger than the desktop would open partly off screen: it is kept within what the desktop offers.
  SDL_Rect usable;
  // SDL gives a negative index when it cannot tell the display, and the first display is used
  // then. With 1920x1040 usable, a request for 2560x1440 becomes 1920x1040. If the bounds are
  // unknown, just the fixed limits apply.
  if (SDL_GetDisplayUsableBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &usable) == 0 && usable.w > 0 &&
      usable.h > 0) {
    width = std::min(width, usable.w);
    height = std::min(height, usable.h);
  }
  SDL_SetWindowSize(window_, width, height);
  if (!isFullscreen()) SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

// Runs after the event queue is empty. A failed mode switch is logged and does not stop the size
// from being handled.
void Window::applyDisplayRequest() {
  auto mode = DisplaySettings::takeRequest();
  if (!mode) return;
  std::string error;
  if (!setFullscreen(mode->fullscreen, &error)) Log::warning("cannot switch full screen: " + error);
  // Full screen keeps the desktop's size; the window size waits for leaving it.
  if (isFullscreen()) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  // setWindowSize also centres the window, so an unchanged size is skipped to leave the window
  // where the player put it.
  if (w != mode->width || h != mode->height) setWindowSize(mode->width, mode->height);
}

// Falls back to 60 when the display is unknown or reports a rate of 0, so callers can divide by
// the result.
double Window::displayHz() const {
  SDL_DisplayMode mode;
  int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return 60.0;
}

// Window and drawable sizes go to the input bridge before the first event, and again at the end
// because the events or a display request may have changed them.
void Window::pollEvents(World& world) {
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  bridge_.setWindowSizes(ww, wh, dw, dh);
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (imgui_) ImGui_ImplSDL2_ProcessEvent(&e);
    // Uncovered, shown again or resized: what the window showed may be gone.
    if (e.type == SDL_WINDOWEVENT && e.window.event != SDL_WINDOWEVENT_MOVED) world.requestRedraw();
    // Repeats are ignored, or holding F11 would switch back and forth.
    if (e.type == SDL_KEYDOWN && !e.key.repeat) {
      const SDL_Keycode sym = e.key.keysym.sym;
      if (sym == SDLK_F3) readoutToggle_ = !readoutToggle_;
      if (sym == SDLK_F12) screenshotRequest_ = true;
      const bool altEnter = (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT) != 0;
      if (sym == SDLK_F11 || altEnter) {
        std::string error;
        const bool on = !isFullscreen();
        // Recorded only when the switch worked, so the loop does not pass on a mode the window
        // never entered.
        if (setFullscreen(on, &error)) fullscreenToggle_ = on;
        else Log::warning("cannot switch full screen: " + error);
        // The Return of Alt+Enter is the window's, not a press of whatever the game has in focus.
        if (altEnter) continue;
      }
    }
    // With device input off, as in scripted runs, closing the window still works but no other
    // event reaches the game.
    if (!deviceInput_) {
      if (e.type == SDL_QUIT) world.requestQuit();
      continue;
    }
    bridge_.handle(e, world);
  }
  applyDisplayRequest();
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  bridge_.setWindowSizes(ww, wh, dw, dh);
  // An empty drawable changes nothing, so the last real size is kept and coming back at that size
  // does not count as a resize.
  if (dw > 0 && dh > 0) {
    // Quality changes held back as expensive are applied at a real change of size; lastW_ is 0
    // until the first size is known, and that one does not count.
    if ((dw != lastW_ || dh != lastH_) && lastW_ != 0) QualitySettings::applyPendingExpensiveChanges();
    lastW_ = dw;
    lastH_ = dh;
    world.setScreenSize(dw, dh);
  }
}

// The overlay is drawn into the back buffer, so it has to come before the swap.
void Window::present() {
  overlay::detail::renderPending();
  SDL_GL_SwapWindow(window_);
}

// The picture is read after the overlay is drawn and before the swap, because the back buffer's
// contents are undefined afterwards. The frame is shown even when saving fails.
bool Window::presentWithScreenshot(const std::string& path, std::string* error) {
  overlay::detail::renderPending();
  bool ok = saveScreenshot(path, drawableWidth(), drawableHeight(), error);
  SDL_GL_SwapWindow(window_);
  return ok;
}

// Reads the window's back buffer, so the context must be current on this thread and the frame not
// yet swapped.
bool saveScreenshot(const std::string& path, int width, int height, std::string* error) {
  if (!SDL_GL_GetCurrentContext()) {
    if (error) *error = "no GL context to read from";
    return false;
  }
  if (width <= 0 || height <= 0) {
    if (error) *error = "nothing to capture (empty drawable)";
    return false;
  }
  auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  std::vector<std::uint8_t> pixels(w * h * 3);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  // The default alignment of 4 pads rows: at a width of 1366 a row is 4098 bytes and would take
  // 4100, overrunning the tightly packed buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  // GL rows run bottom-up, PNG rows top-down.
  std::vector<std::uint8_t> flipped(pixels.size());
  for (std::size_t y = 0; y < h; ++y) {
    // At a height of 720, output row 0 comes from row 719 and output row 719 from row 0.
    std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>((h - 1 - y) * w * 3), w * 3,
                flipped.begin() + static_cast<std::ptrdiff_t>(y * w * 3));
  }
  if (!stbi_write_png(path.c_str(), width, height, 3, flipped.data(), width * 3)) {
    if (error) *error = "cannot write \"" + path + "\"";
    return false;
  }
  return true;
}

// Makes the folder if needed and returns an unused name in it, or an empty path with `error`
// filled. It creates no file, so the name is free only until something else takes it.
std::filesystem::path nextScreenshotPath(const std::filesystem::path& folder, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec || !std::filesystem::is_directory(folder, ec)) {
    if (error) *error = "cannot make the folder \"" + folder.string() + "\"" + (ec ? ": " + ec.message() : "");
    return {};
  }
  // Numbered on from the highest there, so the newest picture always sorts last.
  int highest = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    constexpr std::string_view prefix = "screenshot-", suffix = ".png";
    // At least one character must stand between prefix and suffix, so "screenshot-.png" is passed
    // over.
    if (name.size() <= prefix.size() + suffix.size() || name.rfind(prefix, 0) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
      continue;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    int n = 0;
    auto r = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // The text between must be a number to its end: "0007" counts as 7 and "7b" is skipped. The
    // upper limit keeps highest + 1 within an int.
    if (r.ec == std::errc() && r.ptr == digits.data() + digits.size() && n > highest && n < 1000000000) highest = n;
  }
  for (int n = highest + 1;; ++n) {
    char name[32];
    // With 12 as the highest this gives screenshot-0013.png. Even a ten-digit number takes 26
    // bytes with its terminator, so the buffer is large enough.
    std::snprintf(name, sizeof name, "screenshot-%04d.png", n);
    std::filesystem::path path = folder / name;
    // Checked all the same, since the scan may have ended early on an error or the name may have
    // been taken since.
    if (!std::filesystem::exists(path, ec)) return path;
  }
}

void setScreenSaverEnabled(bool enabled) {
  if (enabled) SDL_EnableScreenSaver();
  else SDL_DisableScreenSaver();
}

// Returns the process's exit code: 1 when the window cannot open or the requested screenshot
// cannot be written, otherwise 0. The loop ends when the world asks to quit or the scripted frames
// run out.
int runWindowed(World& world, const WindowOptions& options) {
  std::string error;
  auto window = Window::open(options, &error);
  if (!window) {
    Log::error("cannot open the game window: " + error);
    return 1;
  }
  // A renderer the caller has already added is kept.
  if (!world.module<RenderModule>()) world.addModule(makeRenderModule());
  RenderModule* renderer = world.module<RenderModule>();
  world.setRendering(true);
  // A screen that does not change is not drawn again; a screenshot is always of a drawn frame.
  const bool stills = options.screenshotPath.empty();
  world.setStillFrames(stills);
  int code = 0;
  bool shot = false;
  bool readout = options.frameReadout;
  const bool screenshotRun = !options.screenshotPath.empty();

  using Wall = std::chrono::steady_clock;
  auto seconds = [](Wall::duration d) { return std::chrono::duration<double>(d).count(); };
  FrameLimiter limiter(options.maxFps);
  VsyncCheck vsync(window->displayHz());
  // Without vsync asked for, the limiter holds the cap from the first frame;
  // with it, the first frames show whether the driver honours it.
  bool limiting = !options.vsync;
  FrameTimes work, intervals;
  Wall::time_point last = Wall::now();
  Wall::time_point lastPresent = last;
  bool firstFrame = true;
  std::string notice;  // the line a screenshot key leaves on screen for a while
  double noticeUntil = 0;
  constexpr double kNoticeSeconds = 4.0;
  const bool scripted = static_cast<bool>(options.scriptedFrames);
  // A scripted run takes its time steps from the script, so live keyboard and mouse input is shut
  // out.
  window->setDeviceInput(!scripted);
  std::uint64_t loops = 0, drawn = 0;
  struct sigaction was {};
  // The first call only asks what is installed; a handler someone else has set for this signal is
  // left in place.
  if (sigaction(SIGUSR1, nullptr, &was) == 0 && was.sa_handler == SIG_DFL) std::signal(SIGUSR1, askForCounters);

  while (!world.quitRequested()) {
    if (countersAsked) {
      countersAsked = 0;
      Log::info("frame counters: loops " + std::to_string(loops) + " drawn " + std::to_string(drawn));
    }
    ++loops;
    window->pollEvents(world);
    if (world.quitRequested()) break;
    if (window->takeReadoutToggle()) {
      readout = !readout;
      if (options.frameReadoutToggled) options.frameReadoutToggled(readout);
    }
    if (auto fullscreen = window->takeFullscreenToggle(); fullscreen && options.fullscreenToggled)
      options.fullscreenToggled(*fullscreen);
    const bool keyShot = window->takeScreenshotRequest() && !options.screenshotFolder.empty();
    // The picture asked for is of a drawn frame, even on a still screen.
    if (keyShot) world.requestRedraw();
    if (!notice.empty() && world.clock().realTime >= noticeUntil) {
      notice.clear();
      if (renderer) renderer->setNotice({});
    }
    Wall::time_point begin = Wall::now();
    // Measured from the start of one turn to the start of the next, so sleeps and the wait for the
    // display count as game time. A scripted run replaces it with its own step.
    double dt = seconds(begin - last);
    last = begin;
    if (scripted) {
      std::optional<double> next = options.scriptedFrames();
      if (!next) break;
      dt = *next;
    }

    if (window->invisible() && !screenshotRun && !scripted) {
      // Nothing to draw into: the game goes on at a walk and the loop wakes for the next event.
      world.setRendering(false);
      world.frame(dt);
      world.setRendering(true);
      // The null event leaves whatever arrives in the queue for the next pollEvents; without an
      // event the game advances about ten times a second.
      SDL_WaitEventTimeout(nullptr, 100);
      // Keeps the hidden time out of the next interval, which would otherwise spoil the averages
      // and the vsync check.
      lastPresent = Wall::now();
      limiter.setMaxFps(options.maxFps);
      continue;
    }

    if (renderer) {
      std::string text;
      if (readout) {
        FrameReadout r;
        r.frameSeconds = work.recentMean();
        r.framesPerSecond = intervals.recentMean() > 0 ? 1.0 / intervals.recentMean() : 0.0;
        r.drawCalls = renderer->lastFrameStats().drawCalls;
        r.triangles = renderer->lastFrameStats().triangles;
        r.residentBytes = residentMemoryBytes();
        text = r.text();
      }
      renderer->setReadout(std::move(text));
    }
    world.frame(dt);
    // Sleeps only while the limiter holds the rate; otherwise the swap itself is expected to wait.
    // Time is counted from the process start so that the limiter gets one steadily rising clock.
    auto pace = [&] {
      if (!limiting) return;
      const double sleep = limiter.wait(seconds(Wall::now() - kProcessStart));
      if (sleep > 0) std::this_thread::sleep_for(std::chrono::duration<double>(sleep));
    };
    // Without a swap nothing blocks, so this path has to sleep by itself or the loop would spin;
    // at 60 Hz that is about 16.7 ms. Nothing is presented, and the frame counts in no timing.
    if (!world.frameDrawn()) {
      // A frame that swapped scenes, or a still one, drew nothing: the last one stays on screen.
      if (limiting) pace();
      else std::this_thread::sleep_for(std::chrono::duration<double>(1.0 / window->displayHz()));
      continue;
    }
    // Waits for the first drawn frame at or after the requested time. The quit request then ends
    // the loop at its next test.
    if (screenshotRun && !shot && world.clock().realTime >= options.screenshotAfter) {
      shot = true;
      if (window->presentWithScreenshot(options.screenshotPath, &error)) {
        Log::info("screenshot written to " + options.screenshotPath);
      } else {
        Log::error("screenshot failed: " + error);
        code = 1;
      }
      char line[160];
      std::snprintf(line, sizeof line, "median frame time %.2f ms over %zu frames (%.2f ms between frames)",
                    work.median() * 1000.0, work.count(), intervals.median() * 1000.0);
      Log::info(line);
      world.requestQuit();
      continue;
    }
    if (keyShot) {
      // The picture is of the frame just drawn; the line saying where it went comes after it.
      std::string why;
      std::filesystem::path path = nextScreenshotPath(options.screenshotFolder, &why);
      if (!path.empty() && window->presentWithScreenshot(path.string(), &why)) {
        Log::info("screenshot saved to " + path.string());
        notice = "Screenshot saved: " + path.filename().string() + "\nin " + path.parent_path().string();
      } else {
        Log::warning("screenshot not saved: " + why);
        notice = "Screenshot not saved: " + why;
      }
      // Measured on the world's real-time clock, the same one the loop compares when it takes the
      // line down.
      noticeUntil = world.clock().realTime + kNoticeSeconds;
      if (renderer) renderer->setNotice(notice);
    } else {
      window->present();
    }
    ++drawn;
    Wall::time_point presented = Wall::now();
    // Runs from the start of the turn to the return of the swap; the limiter's sleep comes later
    // and is not included.
    work.add(seconds(presented - begin));
    // A screenshot is of the preset's own scale, whatever the machine's load.
    if (!screenshotRun && !firstFrame) {
      // The time a frame may take: a held cap of 30 gives 33.3 ms, otherwise one refresh, 16.7 ms
      // at 60 Hz.
      const double budget = limiting && options.maxFps > 0 ? 1.0 / options.maxFps : 1.0 / window->displayHz();
      DynamicResolution::addFrame(seconds(presented - begin), budget);
    }
    const double interval = seconds(presented - lastPresent);
    lastPresent = presented;
    if (firstFrame) {
      firstFrame = false;
      char line[96];
      std::snprintf(line, sizeof line, "first frame %.3f s after start", seconds(presented - kProcessStart));
      Log::info(line);
    } else {
      // The first frame is left out, since the time before it is start-up and not a gap between
      // frames.
      intervals.add(interval);
      if (options.vsync && !vsync.decided()) {
        vsync.addInterval(interval);
        if (vsync.decided()) {
          // A cap well below the display's rate needs the limiter even with working vsync. On a 60
          // Hz display a cap of 30 is below 59 and is held, while a cap of 60 is left to vsync;
          // the 1 Hz margin absorbs rounded refresh rates.
          limiting = !vsync.honoured() || (options.maxFps > 0 && options.maxFps < window->displayHz() - 1.0);
          if (!vsync.honoured())
            Log::info("the display does not wait for vsync; frames are limited to " + std::to_string(options.maxFps) +
                      " per second");
        }
      } else if (!limiting && options.maxFps > 0 && intervals.count() % 120 == 0 &&
                 intervals.recentMean() < 0.75 / window->displayHz()) {
        // Slow first frames can pass for vsync; frames this fast cannot.
        limiting = true;
      }
    }
    // Comes last, so the sleep falls after the frame is on screen and outside the work time.
    pace();
  }
  world.setRendering(false);
  world.setStillFrames(false);
  // The window and its GL context are still alive here; they go when this function returns.
  if (options.beforeClose) options.beforeClose();
  return code;
}

}  // namespace sr
