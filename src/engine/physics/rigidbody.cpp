/*
 * Keeps a body's settings in the component and passes them to Bullet while the body is simulated.
 * onEnable and onDisable hand the component to the physics world, and in between record_ links it
 * to its Bullet body. Setters store the value first and then, if there is a record, have the world
 * update or rebuild the body from it. Velocities are read from and written to Bullet while a
 * record exists, and otherwise live in the pending fields. Forces and torques need a record and a
 * dynamic body, and are dropped without one.
 */
#include "engine/physics/rigidbody.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics/detail/world_impl.h"
#include "engine/time.h"

namespace engine {

using physics_detail::fromBt;
using physics_detail::toBt;

namespace {
// A mass must stay above zero: Bullet treats a mass of 0 as a static body.
constexpr float kMinimumMass = 0.001f;  // kg

// Guards the vector inputs: one NaN or infinity given to Bullet would spread through the body's
// velocity and pose.
bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

// record_ is left at its null default, so the copy has no Bullet body until its own onEnable. The
// pending velocities are copied as stored; a velocity that Bullet holds for the original is not
// read.
Rigidbody::Rigidbody(const Rigidbody& other)
    : Behaviour(other),
      mass_(other.mass_),
      centerOfMass_(other.centerOfMass_),
      drag_(other.drag_),
      angularDrag_(other.angularDrag_),
      useGravity_(other.useGravity_),
      kinematic_(other.kinematic_),
      constraints_(other.constraints_),
      pendingVelocity_(other.pendingVelocity_),
      pendingAngularVelocity_(other.pendingAngularVelocity_) {}

// Covers a body destroyed while still simulated, so the world is not left with a record of a dead
// component.
Rigidbody::~Rigidbody() {
  if (record_) record_->world->removeBody(*this);
}

void Rigidbody::onEnable() { engine().physics().impl().addBody(*this); }

void Rigidbody::onDisable() {
  if (record_) record_->world->removeBody(*this);
}

void Rigidbody::setMass(float kilograms) {
  // The negated comparison also catches NaN, which fails every ordering test; infinity needs the
  // second check. So 0.0005, -2 and NaN all end up as 0.001 kg.
  if (!(kilograms >= kMinimumMass) || !std::isfinite(kilograms)) {
    log::warning("rigid body mass " + std::to_string(kilograms) + " kg refused; using " +
                 std::to_string(kMinimumMass));
    kilograms = kMinimumMass;
  }
  mass_ = kilograms;
  if (record_) record_->world->rebuildBody(*record_, true);
}

void Rigidbody::setCenterOfMass(Vec3 local) {
  if (!finite(local)) return;
  centerOfMass_ = local;
  if (record_) record_->world->rebuildBody(*record_, true);
}

// Without a Bullet body the point is worked out from the transform, leaving out its scale.
// Unrotated at (0, 2, 0) with a centre of (0, -0.5, 0), it gives (0, 1.5, 0).
Vec3 Rigidbody::worldCenterOfMass() const {
  if (record_) return fromBt(record_->rigid->getCenterOfMassPosition());
  return transform().position() + transform().rotation() * centerOfMass_;
}

void Rigidbody::setDrag(float perSecond) {
  // NaN and infinity become 0, and negative drag, which would speed the body up, is raised to 0.
  drag_ = std::isfinite(perSecond) ? std::max(perSecond, 0.0f) : 0.0f;
  if (record_) record_->world->applyDamping(*record_);
}

void Rigidbody::setAngularDrag(float perSecond) {
  angularDrag_ = std::isfinite(perSecond) ? std::max(perSecond, 0.0f) : 0.0f;
  if (record_) record_->world->applyDamping(*record_);
}

void Rigidbody::setUseGravity(bool use) {
  if (useGravity_ == use) return;
  useGravity_ = use;
  if (record_) record_->world->applyGravity(*record_);
}

void Rigidbody::setKinematic(bool kinematic) {
  if (kinematic_ == kinematic) return;
  kinematic_ = kinematic;
  if (record_) record_->world->rebuildBody(*record_, false);
}

void Rigidbody::setConstraints(RigidbodyConstraints constraints) {
  constraints_ = constraints;
  if (record_) record_->world->applyConstraints(*record_);
}

Vec3 Rigidbody::velocity() const {
  return record_ ? fromBt(record_->rigid->getLinearVelocity()) : pendingVelocity_;
}

void Rigidbody::setVelocity(Vec3 metresPerSecond) {
  if (!finite(metresPerSecond)) return;
  if (!record_) {
    pendingVelocity_ = metresPerSecond;
    return;
  }
  if (kinematic_) return;
  btRigidBody& rigid = *record_->rigid;
  // Bullet's velocity setter does not apply the axis factors, so they are multiplied in here. With
  // a linear factor of (1, 0, 1), a request for (3, 4, 5) becomes (3, 0, 5).
  rigid.setLinearVelocity(toBt(metresPerSecond) * rigid.getLinearFactor());
}

Vec3 Rigidbody::angularVelocity() const {
  return record_ ? fromBt(record_->rigid->getAngularVelocity()) : pendingAngularVelocity_;
}

void Rigidbody::setAngularVelocity(Vec3 radiansPerSecond) {
  if (!finite(radiansPerSecond)) return;
  if (!record_) {
    pendingAngularVelocity_ = radiansPerSecond;
    return;
  }
  if (kinematic_) return;
  btRigidBody& rigid = *record_->rigid;
  rigid.setAngularVelocity(toBt(radiansPerSecond) * rigid.getAngularFactor());
}

Vec3 Rigidbody::pointVelocity(Vec3 worldPoint) const {
  if (!record_) return pendingVelocity_;
  const btRigidBody& rigid = *record_->rigid;
  // Bullet expects the offset from the centre of mass in world axes and adds angular velocity ×
  // offset to the linear velocity. Moving at (1, 0, 0) and turning at (0, 2, 0), a point offset by
  // (0, 0, 3) moves at (7, 0, 0).
  return fromBt(rigid.getVelocityInLocalPoint(toBt(worldPoint) - rigid.getCenterOfMassPosition()));
}

void Rigidbody::addForce(Vec3 force, ForceMode mode) {
  if (!record_ || kinematic_ || !finite(force)) return;
  btRigidBody& rigid = *record_->rigid;
  switch (mode) {
    case ForceMode::Force:
      rigid.applyCentralForce(toBt(force));
      break;
    case ForceMode::Acceleration:
      rigid.applyCentralForce(toBt(force * mass_));
      break;
    case ForceMode::Impulse:
      rigid.applyCentralImpulse(toBt(force));
      break;
    case ForceMode::VelocityChange:
      // Bullet divides an impulse by the mass, so multiplying by it first cancels out: for 2 kg
      // and 3 m/s the impulse is 6 N·s, which changes the velocity by 3 m/s.
      rigid.applyCentralImpulse(toBt(force * mass_));
      break;
  }
}

void Rigidbody::addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
  if (!record_ || kinematic_ || !finite(force) || !finite(worldPoint)) return;
  btRigidBody& rigid = *record_->rigid;
  // The arm runs from the centre of mass, not from the object's origin; Bullet turns it and the
  // force into a torque.
  const btVector3 arm = toBt(worldPoint) - rigid.getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force:
      rigid.applyForce(toBt(force), arm);
      break;
    case ForceMode::Acceleration:
      // Scaling by the mass makes the linear part independent of it; the turning part still
      // depends on the body's inertia.
      rigid.applyForce(toBt(force * mass_), arm);
      break;
    case ForceMode::Impulse:
      rigid.applyImpulse(toBt(force), arm);
      break;
    case ForceMode::VelocityChange:
      rigid.applyImpulse(toBt(force * mass_), arm);
      break;
  }
}

void Rigidbody::addTorque(Vec3 torque, ForceMode mode) {
  if (!record_ || kinematic_ || !finite(torque)) return;
  btRigidBody& rigid = *record_->rigid;
  switch (mode) {
    case ForceMode::Force:
      rigid.applyTorque(toBt(torque));
      break;
    case ForceMode::Impulse:
      rigid.applyTorqueImpulse(toBt(torque));
      break;
    // Goes through the velocity because applyTorque would divide by the inertia. A torque of 10
    // adds 10 × 0.02 = 0.2 rad/s, and the angular factor must be applied by hand here.
    case ForceMode::Acceleration:
      // rad/s² for one step, whatever the inertia.
      rigid.setAngularVelocity(rigid.getAngularVelocity() +
                               toBt(torque) * static_cast<btScalar>(Clock::kFixedDeltaTime) *
                                   rigid.getAngularFactor());
      break;
    case ForceMode::VelocityChange:
      rigid.setAngularVelocity(rigid.getAngularVelocity() +
                               toBt(torque) * rigid.getAngularFactor());
      break;
  }
}

}  // namespace engine
