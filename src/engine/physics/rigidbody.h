#pragma once
// A rigid body: puts its object under the 3D physics. Colliders on the same
// object and on its descendants (down to the next rigid body) are its shape;
// without any it still falls, but touches nothing.
//
// Units: metres, kilograms, seconds; velocities in world space (m/s, rad/s).
// Dynamic bodies write their object's transform after every physics step;
// moving such an object by its transform teleports the body (its velocity is
// kept). Kinematic bodies follow their transform and push dynamic ones.

#include <cstdint>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

namespace physics_detail {
struct BodyRecord;
class WorldImpl;
}  // namespace physics_detail

// Axes a body may not move along or turn about, in world space.
enum class RigidbodyConstraints : std::uint8_t {
  None = 0,
  FreezePositionX = 1 << 0,
  FreezePositionY = 1 << 1,
  FreezePositionZ = 1 << 2,
  FreezeRotationX = 1 << 3,
  FreezeRotationY = 1 << 4,
  FreezeRotationZ = 1 << 5,
  FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
  FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
  FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<std::uint8_t>(a) |
                                           static_cast<std::uint8_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<std::uint8_t>(a) &
                                           static_cast<std::uint8_t>(b));
}
constexpr bool hasAll(RigidbodyConstraints set, RigidbodyConstraints flags) {
  return (set & flags) == flags;
}

enum class ForceMode {
  Force,           // newtons, applied over the next physics step
  Acceleration,    // m/s², over the next step, whatever the mass
  Impulse,         // newton-seconds, changes the velocity at once
  VelocityChange,  // m/s, at once, whatever the mass
};

class Rigidbody final : public Behaviour<Rigidbody> {
 public:
  Rigidbody() = default;
  // A copy takes the settings, not the simulation state.
  Rigidbody(const Rigidbody& other);
  ~Rigidbody() override;

  float mass() const { return mass_; }  // kg
  void setMass(float kilograms);
  // Centre of mass in the object's own frame (metres, unscaled).
  Vec3 centerOfMass() const { return centerOfMass_; }
  void setCenterOfMass(Vec3 local);
  Vec3 worldCenterOfMass() const;

  // Linear drag, per second: every physics step the velocity is multiplied
  // by 1 / (1 + drag × 0.02) before the step's forces and gravity act. 0 is
  // none; 1 loses about 2 % a step. Exact up to a drag of about 20.
  float drag() const { return drag_; }
  void setDrag(float perSecond);
  // The same for the angular velocity.
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float perSecond);

  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool use);
  bool isKinematic() const { return kinematic_; }
  // A kinematic body is moved only by its transform; making it dynamic again
  // starts it at rest.
  void setKinematic(bool kinematic);
  RigidbodyConstraints constraints() const { return constraints_; }
  void setConstraints(RigidbodyConstraints constraints);

  // World velocity of the centre of mass (m/s); for a kinematic body, how
  // fast its transform moved it over the last step. Setting it is ignored
  // while kinematic.
  Vec3 velocity() const;
  void setVelocity(Vec3 metresPerSecond);
  Vec3 angularVelocity() const;  // rad/s
  void setAngularVelocity(Vec3 radiansPerSecond);
  // Velocity of a world point moving with the body (m/s).
  Vec3 pointVelocity(Vec3 worldPoint) const;

  // Forces act on dynamic bodies only; they are ignored on kinematic ones and
  // while the body is not in the simulation (object inactive).
  void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
  void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);  // N·m, world axes

  // True while the body is part of the simulation (enabled, object active).
  bool simulated() const { return record_ != nullptr; }

  void onEnable() override;
  void onDisable() override;

 private:
  friend class physics_detail::WorldImpl;

  float mass_ = 1;
  Vec3 centerOfMass_{};
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool kinematic_ = false;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
  // Velocities set while the body is not simulated; applied when it starts.
  Vec3 pendingVelocity_{};
  Vec3 pendingAngularVelocity_{};
  physics_detail::BodyRecord* record_ = nullptr;
};

}  // namespace engine
