#pragma once
// A career, cargo or parking level as a scene of its own, built from its
// level file and loaded additively into the gameplay scene by its build
// position. Its roots:
//   Ground       the terrain and the roads (tagged "Road")
//   Props        scenery; cones and parked cars carry a Hurdle
//   Triggers     one TriggerWork object per volume
//   Landslide<i> the boulders of a Stone trigger (kinematic until it fires)
//   SpeedBumps   SpeedReduce volumes across the road
//   FallCatcher  a ResetPos volume under the whole level: a vehicle that
//                leaves the world is put back at its last spawn point
//   LevelRoute   the route a fair driver takes (for the autopilot)
//   TutorialCanvas  the tutorial (GameTutorial): MsgPanel and Instruction1..N,
//                each with an OK button bound to "ShowInstruction<N>"
//   TutorialCues volumes on the road that acknowledge a message as it is done

#include "content/levels/level_file.h"
#include "engine/game_object.h"
#include "engine/scene.h"

namespace content {

// The tutorial canvas sits under the gameplay HUD's (100), whose loading
// screen covers it until the level is ready.
inline constexpr int kTutorialSortingOrder = 90;

void buildLevelScene(engine::Scene& scene, const LevelSpec& level);

}  // namespace content
