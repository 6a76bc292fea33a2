#pragma once
// The on-foot start: a level that begins with the player walking to the
// parked vehicle, and the get-in that hands the controls over to it.
namespace sr {
class SceneObject;
}

namespace sr::game {
struct LevelInfo;
}

namespace sr::game::on_foot {

// Seconds from the get-in button: the fade-in starts at once, the controls
// change under the black, then the picture fades back.
inline constexpr double kChangeControls = 1.8;
inline constexpr double kFadeOut = 2.0;

// True when the level begins on foot.
bool startsOnFoot(const LevelInfo* level);

// Puts the character at the level's on-foot pose (through the physics world);
// nothing without a character or a pose.
void placeCharacter(SceneObject* character, const LevelInfo& level);

// Lets the vehicle take the driving input (after the get-in) or not (while it waits).
void setVehicleControl(SceneObject* vehicle, bool on);

}  // namespace sr::game::on_foot
