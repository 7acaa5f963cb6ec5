#pragma once
// A 2D rigid body: puts its object under the 2D physics (the x/y plane; the
// object turns about z). Colliders on the object and on its descendants
// (down to the next rigid body) are its shape.
//
// Units: world units (metres), kilograms, seconds; angles in degrees.
// Dynamic bodies write their transform after every physics step; moving such
// an object by its transform teleports the body. Kinematic bodies follow
// their transform (their velocity is taken from how far it moved in a step)
// and push dynamic ones; static bodies never move.

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

namespace physics2d_detail {
struct BodyRecord;
class WorldImpl;
}  // namespace physics2d_detail

enum class RigidbodyType2D { Dynamic, Kinematic, Static };

enum class ForceMode2D {
  Force,    // newtons, over the next physics step
  Impulse,  // newton-seconds, at once
};

class Rigidbody2D : public Behaviour<Rigidbody2D> {
 public:
  Rigidbody2D() = default;
  // A copy takes the settings, not the simulation state.
  Rigidbody2D(const Rigidbody2D& other);
  ~Rigidbody2D() override;

  RigidbodyType2D bodyType() const { return type_; }
  // Switching to dynamic keeps the body's velocity (at rest for one that was
  // kinematic and not moved).
  void setBodyType(RigidbodyType2D type);
  bool isKinematic() const { return type_ == RigidbodyType2D::Kinematic; }

  // kg. 0 (the default) takes the mass from the colliders' densities.
  float mass() const;
  void setMass(float kilograms);
  // Centre of mass in the object's own frame; unset, it is the colliders' centroid.
  Vec2 centerOfMass() const;
  void setCenterOfMass(Vec2 local);
  float gravityScale() const { return gravityScale_; }
  void setGravityScale(float scale);
  // Per second, like the 3D body's drag.
  float linearDamping() const { return linearDamping_; }
  void setLinearDamping(float perSecond);
  float angularDamping() const { return angularDamping_; }
  void setAngularDamping(float perSecond);
  bool freezeRotation() const { return freezeRotation_; }
  void setFreezeRotation(bool freeze);

  // World units per second of the centre of mass.
  Vec2 velocity() const;
  void setVelocity(Vec2 unitsPerSecond);
  // Degrees per second, counter-clockwise positive.
  float angularVelocity() const;
  void setAngularVelocity(float degreesPerSecond);
  Vec2 position() const;  // of the object, world units
  float rotation() const;  // degrees about z

  // Act on dynamic bodies only; ignored otherwise and while not simulated.
  void addForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
  void addForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode2D mode = ForceMode2D::Force);
  void addTorque(float torque, ForceMode2D mode = ForceMode2D::Force);  // N·m, CCW positive

  bool simulated() const { return record_ != nullptr; }

  void onEnable() override;
  void onDisable() override;

 private:
  friend class physics2d_detail::WorldImpl;

  RigidbodyType2D type_ = RigidbodyType2D::Dynamic;
  float mass_ = 0;
  bool hasCenterOfMass_ = false;
  Vec2 centerOfMass_{};
  float gravityScale_ = 1;
  float linearDamping_ = 0;
  float angularDamping_ = 0.05f;
  bool freezeRotation_ = false;
  Vec2 pendingVelocity_{};
  float pendingAngularVelocity_ = 0;
  physics2d_detail::BodyRecord* record_ = nullptr;
};

}  // namespace engine
