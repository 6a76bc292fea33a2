/*
 * Draws labels, boxes, scrollbars and toggles through one Dear ImGui window that covers the whole
 * view. beginFrame opens that window, widget calls add to it, endFrame closes it and leaves its
 * draw data pending, and renderPending submits that data to OpenGL once. Outside an open frame the
 * drawing calls do nothing and the value widgets hand back the value they were given. Callers of
 * the explicit rectangles work in pixels, which are divided by the scale beginFrame reads.
 */
#include "engine/render/overlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <imgui/backends/imgui_impl_opengl3.h>
#include <imgui/backends/imgui_impl_sdl.h>
#include <imgui/imgui.h>

#include "engine/core/frame_hash.h"

namespace sr::overlay {
namespace {

// Shared by all the functions here. open and pending are never set together: endFrame trades the
// first for the second, and beginFrame clears both before it starts.
struct State {
  bool ready = false;
  bool open = false;
  bool pending = false;
  // Restarts at 0 with each frame, so a widget keeps its ImGui identity, and a drag in progress,
  // as long as the widgets before it are called in the same order.
  int nextId = 0;
  // One value is enough because ImGui has one active item at a time.
  float grab = 0;  // where the dragged thumb was taken, from its left edge
  // Framebuffer pixels per ImGui unit on each axis.
  ImVec2 scale{1, 1};
};
State& state() {
  static State s;
  return s;
}

constexpr float kDefaultSize = 14.0f;

ImU32 colorOf(const Color& c) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, std::clamp(c.a, 0.0f, 1.0f)));
}
// Pixels to ImGui's units (window points).
ImVec2 toIm(float x, float y) { return ImVec2(x / state().scale.x, y / state().scale.y); }
bool finite(float v) { return std::isfinite(v); }

float sizeOf(const TextStyle& s) {
  // Zero, negative and non-finite sizes fall back to the default, and large ones stop at 512
  // pixels. At scale 2 the default of 14 pixels becomes 7 units.
  return (s.fontSize > 0 && finite(s.fontSize) ? std::min(s.fontSize, 512.0f) : kDefaultSize) / state().scale.y;
}

// The value is the start of the visible part, so it runs from the low end to the high end minus
// the thumb. For 0 to 100 with thumb 20 it reaches 80; a bar 200 wide gets a thumb of 40 and a
// travel of 160, and value 40 draws the thumb 80 from the left.
float scrollbarAt(ImVec2 pos, ImVec2 size, float value, float thumb, float lo, float hi) {
  State& st = state();
  if (!finite(value) || !finite(thumb) || !finite(lo) || !finite(hi)) return value;
  // The ends may come in either order.
  float low = std::min(lo, hi), high = std::max(lo, hi) - std::max(thumb, 0.0f);
  float range = std::max(lo, hi) - low;
  // A visible part larger than the range leaves nowhere to scroll, so the thumb rests at the left.
  if (high < low) high = low;
  size.x = std::max(size.x, 4.0f);
  size.y = std::max(size.y, 4.0f);
  ImGui::PushID(++st.nextId);
  ImGui::SetCursorScreenPos(pos);
  ImGui::InvisibleButton("##hscroll", size);
  // The thumb never shrinks below 5% of the bar, which keeps it large enough to grab.
  float thumbW = range > 0 ? std::clamp(std::max(thumb, 0.0f) / range, 0.05f, 1.0f) * size.x : size.x;
  // At least 1, since the drag below divides by it.
  float travel = std::max(size.x - thumbW, 1.0f);
  // Clamps the drawing alone; a value out of range is returned unchanged until the bar is dragged.
  float shown = std::clamp(value, low, high);
  float thumbX = pos.x + (high > low ? (shown - low) / (high - low) : 0.0f) * travel;
  if (ImGui::IsItemActive()) {
    float mouse = ImGui::GetIO().MousePos.x;
    if (ImGui::IsItemActivated()) {
      bool onThumb = mouse >= thumbX && mouse <= thumbX + thumbW;
      // Recorded on the first frame of the press. Taken on the thumb, that point stays under the
      // mouse; taken elsewhere, the thumb centres on the mouse.
      st.grab = onThumb ? mouse - thumbX : thumbW * 0.5f;
    }
    float t = std::clamp((mouse - st.grab - pos.x) / travel, 0.0f, 1.0f);
    value = low + t * (high - low);
    thumbX = pos.x + t * travel;
  }
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(pos, ImVec2(pos.x + size.x, pos.y + size.y), IM_COL32(30, 30, 30, 180), 3.0f);
  ImU32 thumbColor = ImGui::IsItemActive()    ? IM_COL32(230, 230, 230, 255)
                     : ImGui::IsItemHovered() ? IM_COL32(200, 200, 200, 255)
                                              : IM_COL32(160, 160, 160, 255);
  dl->AddRectFilled(ImVec2(thumbX, pos.y + 1), ImVec2(thumbX + thumbW, pos.y + size.y - 1), thumbColor, 3.0f);
  ImGui::PopID();
  return value;
}

}  // namespace

bool isOpen() { return state().open; }

void label(const Rect& rect, std::string_view text, const TextStyle& style) {
  if (!state().open || text.empty()) return;
  ImFont* font = ImGui::GetFont();
  float size = sizeOf(style);
  ImVec2 pos = toIm(rect.x, rect.y), box = toIm(rect.width, rect.height);
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  // ImGui reads 0 as no wrapping, so a wrapped label in an empty box uses a width of 1.
  float wrap = style.wordWrap ? std::max(box.x, 1.0f) : 0.0f;
  ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, wrap, begin, end);
  // The alignment is read as a 3 by 3 grid: remainder for the column, quotient for the row. 4 is
  // centred both ways and 8 is bottom right.
  int a = static_cast<int>(style.alignment);
  float x = pos.x, y = pos.y;
  if (a % 3 == 1) x += (box.x - extent.x) * 0.5f;
  if (a % 3 == 2) x += box.x - extent.x;
  if (a / 3 == 1) y += (box.y - extent.y) * 0.5f;
  if (a / 3 == 2) y += box.y - extent.y;
  ImVec4 clip(pos.x, pos.y, pos.x + std::max(box.x, 0.0f), pos.y + std::max(box.y, 0.0f));
  ImGui::GetWindowDrawList()->AddText(font, size, ImVec2(std::floor(x), std::floor(y)), colorOf(style.color), begin,
                                      end, wrap, &clip);
}

Vec2 textSize(std::string_view text, float fontSize) {
  if (!state().open || text.empty()) return Vec2(0.0f);
  TextStyle style;
  style.fontSize = fontSize;
  ImVec2 e = ImGui::GetFont()->CalcTextSizeA(sizeOf(style), FLT_MAX, 0.0f, text.data(), text.data() + text.size());
  // Measured in ImGui units and scaled back, so the caller gets pixels.
  return Vec2(e.x * state().scale.x, e.y * state().scale.y);
}

void box(const Rect& rect, const Color& color, float rounding) {
  if (!state().open) return;
  ImVec2 min = toIm(rect.x, rect.y), max = toIm(rect.x + rect.width, rect.y + rect.height);
  ImGui::GetWindowDrawList()->AddRectFilled(min, max, colorOf(color), rounding / state().scale.x);
}

float hscrollbar(const Rect& rect, float value, float size, float min, float max) {
  if (!state().open) return value;
  return scrollbarAt(toIm(rect.x, rect.y), toIm(rect.width, rect.height), value, size, min, max);
}

bool toggle(const Rect& rect, bool value, std::string_view text) {
  State& st = state();
  if (!st.open) return value;
  ImGui::PushID(++st.nextId);
  ImGui::SetCursorScreenPos(toIm(rect.x, rect.y));
  bool v = value;
  // A string_view need not end in a null character, which Checkbox relies on.
  std::string caption(text);
  ImGui::Checkbox(caption.c_str(), &v);
  ImGui::PopID();
  return v;
}

void layoutLabel(std::string_view text, const TextStyle& style) {
  if (!state().open) return;
  ImGui::PushStyleColor(ImGuiCol_Text,
                        ImVec4(style.color.r, style.color.g, style.color.b, std::clamp(style.color.a, 0.0f, 1.0f)));
  // The window scale is a factor on the font's own size: 28 over a font of 14 gives 2. It is set
  // back to 1 below so that later widgets are unaffected.
  ImGui::SetWindowFontScale(sizeOf(style) / ImGui::GetFont()->FontSize);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::SetWindowFontScale(1.0f);
  ImGui::PopStyleColor();
}

float layoutHScrollbar(float value, float size, float min, float max, float width) {
  if (!state().open) return value;
  ImVec2 pos = ImGui::GetCursorScreenPos();
  ImVec2 box = toIm(std::max(width, 4.0f), 16.0f);
  float v = scrollbarAt(pos, box, value, size, min, max);
  // scrollbarAt moved the cursor; returning it and placing a Dummy of the same size makes the
  // layout advance by exactly this box.
  ImGui::SetCursorScreenPos(pos);
  ImGui::Dummy(box);
  return v;
}

bool layoutToggle(bool value, std::string_view text) {
  State& st = state();
  if (!st.open) return value;
  ImGui::PushID(++st.nextId);
  bool v = value;
  std::string caption(text);
  ImGui::Checkbox(caption.c_str(), &v);
  ImGui::PopID();
  return v;
}

namespace detail {

void setBackendReady(bool ready) {
  state().ready = ready;
  // Losing the backend also abandons an open frame and any data waiting to be drawn.
  if (!ready) state().open = state().pending = false;
}
bool backendReady() { return state().ready; }

void beginFrame(int pixelWidth, int pixelHeight) {
  State& st = state();
  st.open = false;
  st.pending = false;
  if (!st.ready || !ImGui::GetCurrentContext()) return;
  // Both backends go first, because ImGui::NewFrame uses the display size and input they supply.
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  // Must be set before the toIm call below, which divides by it.
  st.scale = ImVec2(io.DisplayFramebufferScale.x > 0 ? io.DisplayFramebufferScale.x : 1.0f,
                    io.DisplayFramebufferScale.y > 0 ? io.DisplayFramebufferScale.y : 1.0f);
  st.nextId = 0;
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(toIm(static_cast<float>(pixelWidth), static_cast<float>(pixelHeight)));
  // Stays pushed for the whole frame and is popped in endFrame, after the window ends.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::Begin("##overlay", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing |
                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoMove);
  st.open = true;
}

void endFrame() {
  State& st = state();
  if (!st.open) return;
  ImGui::End();
  ImGui::PopStyleVar();
  ImGui::Render();
  st.open = false;
  st.pending = true;
}

// Hashes the geometry, clip rectangles and textures waiting to be drawn, so two frames that would
// look the same can be recognised without drawing them.
std::uint64_t pendingHash() {
  State& st = state();
  if (!st.pending) return 0;
  const ImDrawData* data = ImGui::GetDrawData();
  if (!data || !data->Valid) return 0;
  FrameHash hash;
  hash.add(data->DisplaySize.x);
  hash.add(data->DisplaySize.y);
  for (int i = 0; i < data->CmdListsCount; ++i) {
    const ImDrawList* list = data->CmdLists[i];
    hash.bytes(list->VtxBuffer.Data, static_cast<std::size_t>(list->VtxBuffer.Size) * sizeof(ImDrawVert));
    hash.bytes(list->IdxBuffer.Data, static_cast<std::size_t>(list->IdxBuffer.Size) * sizeof(ImDrawIdx));
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      hash.add(cmd.ClipRect);
      hash.add(cmd.TextureId);
      hash.add(cmd.ElemCount);
    }
  }
  // Setting the lowest bit keeps a real hash from being 0, the value returned when nothing is
  // pending.
  return hash.value() | 1u;
}

void renderPending() {
  State& st = state();
  if (!st.pending || !st.ready) return;
  // Cleared first, so a second call in the same frame draws nothing.
  st.pending = false;
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace detail
}  // namespace sr::overlay
