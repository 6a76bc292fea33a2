#pragma once
// Immediate-mode overlay for diagnostics and development aids, drawn on top
// of everything once per rendered frame. Components call these from
// onOverlay(). Outside an overlay frame (headless, or no window) every call
// does nothing and returns the value it was given, so game logic written
// around them behaves the same in every mode.
//
// Rectangles are in screen pixels with y counted down from the top edge.
#include <cstdint>
#include <string_view>

#include "engine/core/math.h"

namespace sr::overlay {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
};

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

struct TextStyle {
  float fontSize = 0;  // pixels; 0 or less: the default size (14)
  Color color{1, 1, 1, 1};
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wordWrap = false;
};

// True while an overlay frame is open and drawing.
bool isOpen();

// Text inside a rectangle.
void label(const Rect& rect, std::string_view text, const TextStyle& style = {});
// The width and height a line of text takes at a font size (0: the default).
Vec2 textSize(std::string_view text, float fontSize = 0);
// A filled rectangle with rounded corners (radius in pixels).
void box(const Rect& rect, const Color& color, float rounding = 0);
// A horizontal scrollbar whose thumb covers `size` of the range min..max;
// the value a drag gives lies in min..max - size. Returns the (possibly dragged) value.
float hscrollbar(const Rect& rect, float value, float size, float min, float max);
// A check box with a caption; returns the (possibly clicked) state.
bool toggle(const Rect& rect, bool value, std::string_view text);

// The same controls placed one under the other from the top-left corner.
void layoutLabel(std::string_view text, const TextStyle& style = {});
float layoutHScrollbar(float value, float size, float min, float max, float width);
bool layoutToggle(bool value, std::string_view text);

namespace detail {
// The window sets this once the Dear ImGui backends are running.
void setBackendReady(bool ready);
bool backendReady();
// The renderer opens and closes the frame around the onOverlay calls.
void beginFrame(int pixelWidth, int pixelHeight);
void endFrame();
// Draws the closed frame (the window calls it just before presenting).
void renderPending();
// What the closed frame would draw (its draw lists), as one number; 0 when none is pending.
std::uint64_t pendingHash();
}  // namespace detail

}  // namespace sr::overlay
