/*
 * Paints ad banners and then at most one full-screen panel over the game, reading everything
 * afresh from the display on each overlay pass. The drawing holds no state of its own: what shows
 * is whatever the display reports at that moment. Control flows back through one path, the close
 * button, which tells the display to close.
 */
#include "app/ad_screen.h"

#include <algorithm>
#include <string>

#include <imgui/imgui.h>

#include "engine/core/world.h"

namespace sr::app {
namespace {

// The huge wrap limit keeps the text from wrapping, so a string wider than the box spills equally
// past both sides.
void centredText(ImDrawList* draw, ImVec2 min, ImVec2 max, const std::string& text, ImU32 colour, float scale) {
  ImFont* font = ImGui::GetFont();
  float size = ImGui::GetFontSize() * scale;
  ImVec2 extent = font->CalcTextSizeA(size, 1e9f, 0, text.c_str());
  ImVec2 at{(min.x + max.x - extent.x) * 0.5f, (min.y + max.y - extent.y) * 0.5f};
  draw->AddText(font, size, at, colour, text.c_str());
}

}  // namespace

void AdScreen::onOverlay() {
  if (!display || ImGui::GetCurrentContext() == nullptr) return;
  ImVec2 screen = ImGui::GetIO().DisplaySize;
  float dp = adPointScale(screen.y);
  ImDrawList* draw = ImGui::GetForegroundDrawList();

  for (const BannerDraw& b : display->banners()) {
    const ScreenBox box = bannerBox(b, screen.x, screen.y);
    ImVec2 size{box.width, box.height};
    ImVec2 min{box.x, box.y};
    ImVec2 max{min.x + size.x, min.y + size.y};
    draw->AddRectFilled(min, max, IM_COL32(250, 204, 21, 235));
    draw->AddRect(min, max, IM_COL32(30, 30, 30, 255), 0, 0, 2.0f);
    // Label size follows strip height up to a cap: 30 high gives scale 1, 48 or more gives 1.6.
    centredText(draw, min, max, b.label.empty() ? "Advertisement" : b.label, IM_COL32(20, 20, 20, 255),
                std::min(1.6f, size.y / 30.0f));
  }

  auto card = display->fullScreen();
  auto page = display->inspector();
  // Past this point at least one is set, so each "card, else page" choice below can use page
  // unchecked. The card wins when both are set.
  if (!card && !page) return;
  draw->AddRectFilled({0, 0}, screen, IM_COL32(8, 12, 24, 240));
  // With dp 1 on a 1280x720 screen this gives 720x420; smaller screens fall back to the 80% and
  // 70% shares.
  ImVec2 cardSize{std::min(screen.x * 0.8f, 720.0f * dp), std::min(screen.y * 0.7f, 420.0f * dp)};
  ImVec2 min{(screen.x - cardSize.x) * 0.5f, (screen.y - cardSize.y) * 0.5f};
  ImVec2 max{min.x + cardSize.x, min.y + cardSize.y};
  draw->AddRectFilled(min, max, IM_COL32(245, 245, 250, 255), 12.0f * dp);
  std::string title = card ? card->title : page->title;
  centredText(draw, {min.x, min.y}, {max.x, min.y + cardSize.y * 0.4f}, title, IM_COL32(20, 30, 60, 255), 2.5f * dp);
  std::string detail;
  if (card) detail = card->countdownText;
  else if (!page->lines.empty()) detail = page->lines.front();
  centredText(draw, {min.x, min.y + cardSize.y * 0.4f}, {max.x, min.y + cardSize.y * 0.65f}, detail,
              IM_COL32(60, 60, 80, 255), 1.4f * dp);

  // The close button is a real widget so the pointer can press it.
  std::string close = card ? card->closeLabel : "Close";
  ImVec2 buttonSize{220.0f * dp, 56.0f * dp};
  ImGui::SetNextWindowPos({(screen.x - buttonSize.x) * 0.5f, max.y - buttonSize.y - 24.0f * dp});
  ImGui::SetNextWindowBgAlpha(0.0f);
  ImGui::Begin("##adclose", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize |
                   ImGuiWindowFlags_NoSavedSettings);
  if (ImGui::Button(close.c_str(), buttonSize)) display->close();
  ImGui::End();
}

}  // namespace sr::app
