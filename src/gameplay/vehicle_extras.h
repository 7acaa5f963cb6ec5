#pragma once
// The game's own parts of a vehicle template. The content layer calls
// addGameplayParts on every career, cargo, parking and stunt vehicle template
// it builds; it adds:
//   - the cargo trolley: child kTrolleyChild "Trolley" (appended after the
//     kit's children 0..7), hidden, towed by a ball joint at a tow ball
//     kHitchBehind metres behind the vehicle's body; the two never collide,
//     and the vehicle's wheel rays pass through it;
//   - a tow bar look, "Body/TowBar", from the body's rear to the ball;
//   - Trolly on the root (its _Trolly is the trolley);
//   - PlayerMagnetInstance on the root and BrakeLightEnableDisable on the
//     "BrakeLights" child;
//   - CarHandler on the root, given the kit's effects, and CarCamChangeAngle
//     with its camera anchor "Effects/JumpCamAngle".
//
// The trolley's object carries its Rigidbody (kTrolleyMass), the BallJoint to
// the vehicle's body, a TrollyAxle and the TrollyPropsHandler. Being the
// vehicle's child, it goes wherever the vehicle is put (keeping its own
// velocity). Its origin is the middle of the bed's floor; its children, in
// this order:
//   0 "Bed"           floor, four low walls and the draw bar (solid)
//   1 "Wheels"        "Left", "Right": the wheel models the axle moves
//   2 "roofCollider"  inactive: an invisible cage that closes the bed
//   3..8              the load groups "Stone", "WoodBox", "WoodLogs",
//                     "Barrels", "chemicalBarrels", "MixtureBox", inactive;
//                     each piece a dynamic body with a box collider, a
//                     placeholder look and a TrollyProps
//
// Units: metres in the trolley's frame (+Z towards the vehicle), kilograms,
// seconds.

#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/object.h"

namespace engine {
class Rigidbody;
}

namespace game {

inline constexpr int kTrolleyChild = 8;
inline constexpr const char* kTrolleyName = "Trolley";
inline constexpr float kTrolleyMass = 400;   // kg, empty
inline constexpr float kHitchBehind = 0.3f;  // metres from the body's rear to the tow ball
// The load space inside the walls, and the walls' height above the floor.
inline constexpr float kBedWidth = 1.5f;
inline constexpr float kBedLength = 2.4f;
inline constexpr float kBedWallHeight = 0.3f;
// Height of the lid's top above the floor (over the tallest load).
inline constexpr float kLidHeight = 1.0f;

void addGameplayParts(engine::GameObject& vehicleTemplate);

// The trolley's axle: wheels on springs, as the vehicle's own, that carry the
// trolley (and its load), roll freely along and grip across, so that the
// trolley tracks behind its vehicle instead of sliding out in turns; backing
// up, they steer to keep it behind the vehicle. Each
// wheel casts a ray down from the top of its travel, ignoring the trolley
// and the vehicle it is hitched to. The springs are sized every step for the
// mass they carry, so a heavier trolley or load sits as low.
class TrollyAxle : public engine::Behaviour<TrollyAxle> {
 public:
  struct Wheel {
    // Centre with the spring fully out, in the trolley's frame.
    engine::Vec3 position;
    engine::Ref<engine::GameObject> model;  // moved and spun every step when set
  };
  struct WheelState {
    bool grounded = false;
    float compression = 0;   // metres of travel used
    float load = 0;          // newtons the spring carries
    float slip = 0;          // m/s the tyre slides sideways
    float rollingSpeed = 0;  // m/s along
    float spinDegrees = 0;
  };

  std::vector<Wheel> wheels;
  float wheelRadius = 0.33f;        // metres
  float suspensionDistance = 0.2f;  // metres of travel
  float restCompression = 0.1f;     // metres the springs give under what they carry
  float dampingRatio = 0.5f;        // of critical damping
  float grip = 1.0f;                // friction coefficient across
  float rollingResistance = 0.02f;  // share of a wheel's load that holds it back
  // Reversing, the wheels steer against the hitch angle by this factor, so
  // the trolley backs straight behind its vehicle instead of folding
  // (above 1 the angle shrinks; 0 turns the help off).
  float reverseAssist = 2;

  std::vector<WheelState> wheelStates;  // by wheel, as found at the last step

  bool isGrounded() const;
  // Kilograms the wheels carry: the trolley and the load simulated on it.
  float carriedMass() const;

  void awake() override;
  void fixedUpdate() override;

 private:
  // Degrees the wheels steer about the trolley's up (0 unless reversing).
  float reverseSteer(const engine::Rigidbody& body) const;

  engine::Ref<engine::Rigidbody> body_;
};

}  // namespace game
