/*
 * Registers the user-interface component types and enumerations and makes the two engine modules.
 * registerUiTypes creates the built-in sprites and fonts first, then hands addUiTypes to the
 * registry under the name "ui".
 */
#include "engine/ui/ui.h"
#include "engine/ui/drive_controls.h"
#include "engine/ui/raw_image.h"

#include "engine/ui/ui_renderer.h"

namespace sr {

// The module's types, added once through registerModule.
static void addUiTypes(Registry& r) {
  r.defineEnum<CanvasRenderMode>();
  r.defineEnum<CanvasScaleMode>();
  r.defineEnum<ImageType>();
  r.defineEnum<FillMethod>();
  r.defineEnum<TextAnchor>();
  r.defineEnum<SliderDirection>();
  r.add<Canvas>("Canvas");
  r.add<RectTransform>("RectTransform");
  r.add<Graphic>("Graphic");
  r.add<Image>("Image");
  r.add<Text>("Text");
  r.add<RawImage>("RawImage");
  r.add<Selectable>("Selectable");
  r.add<Button>("Button");
  r.add<ToggleGroup>("ToggleGroup");
  r.add<Toggle>("Toggle");
  r.add<Slider>("Slider");
  registerDriveControlTypes(r);
}

std::shared_ptr<UiEventSystem> makeUiEventModule(World& world) { return std::make_shared<UiEventSystem>(world); }

std::shared_ptr<EngineModule> makeUiRenderer(World& world) { return std::make_shared<UiRenderer>(world); }

void registerUiTypes(Registry& r) {
  // Runs on every call, ahead of registerModule; it returns early while the "White" sprite is
  // still registered, so a repeat call normally adds nothing.
  ui::registerBuiltinSprites();
  Font::registerBuiltins();
  r.registerModule("ui", addUiTypes);
}

}  // namespace sr
