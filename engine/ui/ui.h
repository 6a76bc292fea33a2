#pragma once
// The user-interface module: its component types, its sprites and its two
// engine modules (events, headless or windowed; drawing, windowed only).
#include <memory>

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"

namespace sr {

// Enumerations, then Canvas, RectTransform, Graphic, Image, Text, Selectable,
// Button, ToggleGroup, Toggle, Slider, the on-screen driving controls; also the built-in sprites and fonts. Safe to call more than once.
void registerUiTypes(Registry& registry);

// Pointer dispatch at step 5; add to every world that has a user interface.
std::shared_ptr<UiEventSystem> makeUiEventModule(World& world);
// Draws the canvases at step 12 (needs a current OpenGL 3.3 core context); add after the 3D renderer.
std::shared_ptr<EngineModule> makeUiRenderer(World& world);

}  // namespace sr
