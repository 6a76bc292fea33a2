/*
 * Ties the visuals component types to the names they are added under, as one module called
 * "visuals". A caller passes its registry in; the types are added by the callback given to
 * registerModule. TyreSpin, EnableLights and some others have no header named after them here and
 * come in through the ones included.
 */
#include "game/visuals/register.h"


#include "game/visuals/CameraOrbit.h"
#include "game/visuals/CameraRotate.h"
#include "game/visuals/EnvironmentSetting.h"
#include "game/visuals/FlickeringLight.h"
#include "game/visuals/FollowCamera.h"
#include "game/visuals/FrameCount.h"
#include "game/visuals/MirrorReflection.h"
#include "game/visuals/TreeSetting.h"
#include "game/visuals/VehicleEffects.h"
#include "game/visuals/WeatherSettings.h"
#include "game/visuals/WetRoads.h"

namespace sr::game {

void registerVisualsComponents(Registry& registry) {
  // The callback captures nothing and works only on the registry passed to it.
  registry.registerModule("visuals", [](Registry& r) {
    r.defineEnum<WaveForm>();
    r.add<MirrorReflection>("MirrorReflection");
    r.add<ReflectionCameraControl>("ReflectionCameraControl");
    r.add<FrameCount>("FrameCount");
    r.add<CameraRotate>("CameraRotate");
    r.add<CameraOrbit>("CameraOrbit");
    r.add<WeatherSettings>("WeatherSettings");
    r.add<EnvironmentSetting>("EnvironmentSetting");
    r.add<TreeSetting>("TreeSetting");
    r.add<FlickeringLight>("FlickeringLight");
    r.add<EnableLights>("EnableLights");
    r.add<TyreSpin>("TyreSpin");
    r.add<VehicleEffects>("VehicleEffects");
    r.add<ObjectionMovementHandler>("ObjectionMovementHandler");
    r.add<FpsDisplay>("FpsDisplay");
    r.add<FollowCamera>("FollowCamera");
    r.add<WetRoads>("WetRoads");
  });
}

}  // namespace sr::game
