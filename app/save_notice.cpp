/*
 * Asks the world's PrefSaveModule for its notice on each overlay pass and draws it as a centred
 * box on ImGui's foreground list, or draws nothing when there is none. No state is kept between
 * frames: the text is split, measured and painted again on each call.
 */
#include "app/save_notice.h"

#include <algorithm>
#include <string>
#include <vector>

#include <imgui/imgui.h>

#include "engine/core/world.h"
#include "engine/prefs/save_watch.h"

namespace sr::app {

void SaveNotice::onOverlay() {
  auto* watch = world().module<PrefSaveModule>();
  if (!watch || watch->notice().empty() || ImGui::GetCurrentContext() == nullptr) return;
  // What happened on the first line, what the game does about it on the second.
  const std::string& notice = watch->notice();
  std::vector<std::string> lines{notice};
  // Cuts at the first full stop followed by a space: "Not saved. Trying again." gives "Not saved."
  // and "Trying again.". Later sentences stay in the second part.
  if (auto cut = notice.find(". "); cut != std::string::npos) {
    lines = {notice.substr(0, cut + 1), notice.substr(cut + 2)};
  }
  ImVec2 screen = ImGui::GetIO().DisplaySize;
  // 1 up to a height of 720, 1.5 at 1080.
  float dp = std::max(1.0f, screen.y / 720.0f);
  ImFont* font = ImGui::GetFont();
  float size = ImGui::GetFontSize() * 1.3f * dp;
  float pad = 14.0f * dp;
  float wrap = std::min(screen.x * 0.8f, 900.0f * dp);
  std::vector<ImVec2> extents;
  ImVec2 box{0, 0};
  for (const std::string& line : lines) {
    // Measured with the same size and wrap width as AddText below; if they differed, the text
    // would no longer fit its box.
    extents.push_back(font->CalcTextSizeA(size, 1e9f, wrap, line.c_str()));
    box.x = std::max(box.x, extents.back().x);
    box.y += extents.back().y;
  }
  // Below the top banner, clear of the driving controls at the bottom.
  ImVec2 min{(screen.x - box.x) * 0.5f - pad, screen.y * 0.17f};
  ImVec2 max{min.x + box.x + 2 * pad, min.y + box.y + 2 * pad};
  ImDrawList* draw = ImGui::GetForegroundDrawList();
  draw->AddRectFilled(min, max, IM_COL32(20, 24, 36, 235), 10.0f * dp);
  draw->AddRect(min, max, IM_COL32(250, 204, 21, 255), 10.0f * dp, 0, 2.0f * dp);
  float y = min.y + pad;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ImU32 colour = i == 0 ? IM_COL32(250, 204, 21, 255) : IM_COL32(235, 235, 245, 255);
    draw->AddText(font, size, {(screen.x - extents[i].x) * 0.5f, y}, colour, lines[i].c_str(), nullptr, wrap);
    y += extents[i].y;
  }
}

}  // namespace sr::app
