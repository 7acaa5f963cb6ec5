#pragma once
// The pieces a level scene is made of, built from its file: scenery, the
// trigger volumes with what each kind needs, speed bumps and the sounds they
// play. Used by the level scene builder (level_scene.h).

#include <string>

#include "content/levels/level_file.h"
#include "content/levels/level_ground.h"
#include "engine/audio.h"
#include "engine/color.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/render.h"
#include "engine/scene.h"

namespace content {

// The sounds of the triggers (names and lengths; nothing is heard headless).
struct LevelSounds {
  engine::AudioClipRef barrierOpen;
  engine::AudioClipRef checkPoint;
  engine::AudioClipRef coinsCollect;
  engine::AudioClipRef waterSplash;
  engine::AudioClipRef cameraCapture;
  engine::AudioClipRef landSliding;
  engine::AudioClipRef finish;
  engine::AudioClipRef magnetCollect;

  static const LevelSounds& instance();
};

namespace parts {

// A child of `parent` at `localPosition` that draws `shape` in `color`.
engine::GameObject& look(engine::GameObject& parent, std::string name, engine::PrimitiveShape shape,
                         engine::Vec3 size, engine::Vec3 localPosition, engine::Color color,
                         engine::Quat localRotation = engine::Quat::identity());
// The same drawn on `object` itself, its bottom at the object's origin.
engine::MeshRenderer& lookOn(engine::GameObject& object, engine::PrimitiveShape shape,
                             engine::Vec3 size, engine::Color color, const std::string& material);

// The zones round a jump ramp (`"jump": true`), in metres from its lip along
// the ramp: "Start_Jump" over the last startDepth of it, startHeight above
// its top; "End_Jump" from endFrom to endTo past the lip, endHeight up from
// the ground and endWiden wider than the ramp, which a vehicle reaches as
// it comes down.
struct JumpZones {
  float startDepth = 1.5f;
  float startHeight = 3;
  float endFrom = 5;
  float endTo = 40;
  float endHeight = 1.2f;
  float endWiden = 6;
};
inline constexpr JumpZones kJumpZones{};

// Root "Props": every prop of the level (hurdles among them).
engine::GameObject& buildProps(engine::Scene& scene, const LevelSpec& level,
                               const LevelGround& ground);
// Root "Triggers": one object per trigger volume, as TriggerWork wants it.
engine::GameObject& buildTriggers(engine::Scene& scene, const LevelSpec& level,
                                  const LevelGround& ground);
// Root "SpeedBumps".
engine::GameObject& buildSpeedBumps(engine::Scene& scene, const LevelSpec& level,
                                    const LevelGround& ground);

}  // namespace parts
}  // namespace content
