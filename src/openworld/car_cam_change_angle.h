#pragma once
// The jump and spin-roll views of the vehicle in play. Zones tagged
// "Start_Jump" slow the game to kJumpTimeScale, hold the vehicle level (only
// its yaw stays free) and hand the camera to the jump anchor until a zone
// tagged "End_Jump"; inside a zone tagged "Start_SpinRoll" the game runs at
// kSpinRollTimeScale and the camera goes to the zone's anchor (its first
// child). Each frame of either view the camera closes on its anchor (a share
// of frame time x 3 of the way) and looks at the vehicle; the chase camera
// takes over again when the view ends. A vehicle that leaves a jump without
// its end zone stays slowed and level until a respawn (EndView) puts it
// right.

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"

namespace engine {
class Collider;
}

namespace game {

class CarCamChangeAngle : public engine::Behaviour<CarCamChangeAngle> {
 public:
  static constexpr const char* kStartJumpTag = "Start_Jump";
  static constexpr const char* kEndJumpTag = "End_Jump";
  static constexpr const char* kSpinRollTag = "Start_SpinRoll";
  static constexpr float kJumpTimeScale = 0.6f;
  static constexpr float kSpinRollTimeScale = 1.5f;
  static constexpr float kFollowRate = 3;  // per second of game time

  // The camera object (the gameplay controller's chase camera when left empty).
  engine::Ref<engine::GameObject> PlayerCam;
  engine::Ref<engine::GameObject> cam_Angle_Jump;   // the jump's camera anchor, on the vehicle
  engine::Ref<engine::GameObject> m_rollerZoneCam;  // the current spin-roll zone's anchor
  bool JumpFlag = false;
  bool isSpinRoll = false;

  // Ends a jump or spin-roll view at once (the vehicle was put somewhere
  // else): the chase camera takes over and the game runs at its pace again.
  void EndView();

  void start() override;
  void lateUpdate() override;
  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;

 private:
  // This is the vehicle the player drives (not a rival, not a showroom copy).
  bool inPlay() const;
  void setKitCamera(bool enabled);
  void follow(const engine::GameObject& anchor);
};

}  // namespace game
