#pragma once
// The cargo trolley a vehicle tows in trolley levels, and its load.
//
//   Trolly              on the vehicle: shows or hides the trolley. When the
//                       vehicle starts: with no level controller, or in the
//                       open world, the trolley is hidden; otherwise levels
//                       24 and 25 give it a mass of 1500 kg (in every mode),
//                       and in career and cargo mode the trolley is shown
//                       exactly when the level's isTrollyLevel is set (parking
//                       and stunt mode keep the template's visibility).
//                       Whenever the vehicle is enabled with a kinematic body
//                       (just spawned or put back), the trolley's body is
//                       kinematic too for kKinematicHold seconds of game time.
//   TrollyPropsHandler  on the trolley: whenever the trolley is enabled it
//                       takes the load kind of the level (career, cargo) or
//                       of the open world's mission (raising the lid for 4 s
//                       there), other modes keep the kind they had, and shows
//                       that kind's load group (None shows none). Disabling
//                       the trolley hides all six groups.
//   TrollyProps         on each piece of load: the first time it touches an
//                       object tagged "Road" it counts as fallen (the level
//                       controller's TrollyObjectFalling), leaves the trolley
//                       (outside the open world: it stays where it fell) and
//                       is hidden 4 s of real time later; in the open world it
//                       is also stopped, weightless and kinematic then, so the
//                       mission can put it back.

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/process_state.h"
#include "engine/routine.h"
#include "gameplay/level_data.h"

namespace engine {
class Rigidbody;
}

namespace game {

class Trolly : public engine::Behaviour<Trolly> {
 public:
  static constexpr float kHeavyMass = 1500;      // kg, on levels 24 and 25
  static constexpr double kKinematicHold = 0.2;  // seconds of game time

  // The trolley hitched to this vehicle (an object with a rigid body).
  engine::Ref<engine::GameObject> _Trolly;

  void onEnable() override;
  void onDisable() override;
  void start() override;

  // Shows (true) or hides (false) the trolley.
  void HandleTrollyState(bool state);

 private:
  engine::Rigidbody* trolleyBody() const;
  engine::Routine ReleaseTrolly();

  engine::RoutineHandle hold_;
  bool holding_ = false;  // the trolley is kinematic for the hold
};

class TrollyPropsHandler : public engine::Behaviour<TrollyPropsHandler> {
 public:
  static constexpr float kOpenWorldLidSeconds = 4;  // game time

  // The open world's current transport mission's load; its mission handler
  // sets it before it shows the trolley.
  static inline engine::EngineValue<PropsType> openWorldPropsType{PropsType::None};

  // One load group per kind, each holding its pieces (hidden unless in use).
  engine::Ref<engine::GameObject> Stone;
  engine::Ref<engine::GameObject> WoodBox;
  engine::Ref<engine::GameObject> WoodLogs;
  engine::Ref<engine::GameObject> Barrels;
  engine::Ref<engine::GameObject> chemicalBarrels;
  engine::Ref<engine::GameObject> MixtureBox;
  // A temporary lid that keeps the load on the trolley.
  engine::Ref<engine::GameObject> roofCollider;
  PropsType propstype = PropsType::None;  // the kind in use (state)

  TrollyPropsHandler();

  void onEnable() override;
  void onDisable() override;

  // Shows the lid now and hides it `wait` seconds of game time later (a
  // later call starts the wait again).
  void HandleRoofCollider(float wait);
  // Hides the lid (what HandleRoofCollider calls when its wait is over).
  void DisableRoofColliderWithDelay();

  // The group of a kind; nullptr for None (or a kind out of range).
  engine::GameObject* group(PropsType kind) const;
};

class TrollyProps : public engine::Behaviour<TrollyProps> {
 public:
  static constexpr double kHideAfter = 4;  // seconds of real time

  bool once = false;  // this piece has already counted as fallen (state)

  void onCollisionEnter(const engine::Collision& collision) override;

 private:
  engine::Routine HideFallen(bool openWorld);
};

}  // namespace game
