#pragma once
// One pass over every active canvas: each graphic with its frame, in drawing
// order. Hit tests walk it backwards, the renderer forwards.
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace sr::ui {

struct LaidOutGraphic {
  Graphic* graphic;
  SceneObject* object;
  ElementFrame frame;
  float canvasScale;
};

struct LaidOutCanvas {
  Canvas* canvas;
  float scale;
  std::vector<LaidOutGraphic> graphics;  // parents before children, earlier siblings first
};

// Active, enabled root canvases of the world in drawing order (camera canvases,
// then overlays; by sort order, ties in hierarchy order), with their active graphics.
std::vector<LaidOutCanvas> layoutWorld(const World& world);

}  // namespace sr::ui
