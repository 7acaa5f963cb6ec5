/*
 * Keeps a body's settings in plain fields and mirrors them into a Box2D body while the object is
 * simulated, which is when `record_` is set. Setters store the value first and then have the world
 * re-read the whole component, so they also work before it is enabled. Velocities go straight to
 * the Box2D body, or to the pending fields when there is none. Forces need a live dynamic body and
 * are dropped without one.
 */
#include "engine/physics2d/rigidbody2d.h"

#include <box2d/box2d.h>

#include <cmath>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics2d/detail/world2d_impl.h"

namespace engine {

namespace {
// Box2D works in radians, this class in degrees: pi rad/s reads as 180.
constexpr float kRadToDeg = 180 / 3.14159265358979f;

bool finiteValue(float v) { return std::isfinite(v); }
bool finiteValue(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Gives null for a missing record as well as for a record without a body, so callers test one
// pointer.
b2Body* bodyOf(const physics2d_detail::BodyRecord* record) { return record ? record->b : nullptr; }
}  // namespace

// The members left out start from their defaults: no pending velocity and a null `record_`.
// Sharing the record would make both destructors remove the same body. A new setting must be added
// to this list or copies lose it.
Rigidbody2D::Rigidbody2D(const Rigidbody2D& other)
    : Behaviour<Rigidbody2D>(other),
      type_(other.type_),
      mass_(other.mass_),
      hasCenterOfMass_(other.hasCenterOfMass_),
      centerOfMass_(other.centerOfMass_),
      gravityScale_(other.gravityScale_),
      linearDamping_(other.linearDamping_),
      angularDamping_(other.angularDamping_),
      freezeRotation_(other.freezeRotation_) {}

Rigidbody2D::~Rigidbody2D() {
  // Reaches the world through the record, so destruction does not depend on engine().
  if (record_) record_->world->removeBody(*this);
}

void Rigidbody2D::onEnable() { engine().physics2d().impl().addBody(*this); }
void Rigidbody2D::onDisable() {
  if (record_) engine().physics2d().impl().removeBody(*this);
}

void Rigidbody2D::setBodyType(RigidbodyType2D type) {
  if (type_ == type) return;
  type_ = type;
  if (record_) engine().physics2d().impl().bodySettingsChanged(*this);
}

// With a setting of 0, a simulated dynamic body reports the mass Box2D uses, not 0. Other types
// get the setting back, since Box2D gives them no mass.
float Rigidbody2D::mass() const {
  if (b2Body* b = bodyOf(record_); b && b->GetType() == b2_dynamicBody) return b->GetMass();
  return mass_;
}

void Rigidbody2D::setMass(float kilograms) {
  // NaN passes a `< 0` test, so finiteness is checked separately.
  if (!finiteValue(kilograms) || kilograms < 0) {
    log::warning("physics2d: a body's mass must be a number of 0 or more; kept as it was");
    return;
  }
  mass_ = kilograms;
  if (record_) engine().physics2d().impl().bodySettingsChanged(*this);
}

Vec2 Rigidbody2D::centerOfMass() const {
  if (b2Body* b = bodyOf(record_)) return {b->GetLocalCenter().x, b->GetLocalCenter().y};
  return centerOfMass_;
}

void Rigidbody2D::setCenterOfMass(Vec2 local) {
  if (!finiteValue(local)) return;
  // The flag tells a chosen centre of (0, 0) from one never set.
  hasCenterOfMass_ = true;
  centerOfMass_ = local;
  if (record_) engine().physics2d().impl().bodySettingsChanged(*this);
}

void Rigidbody2D::setGravityScale(float scale) {
  if (!finiteValue(scale)) return;
  gravityScale_ = scale;
  if (record_) engine().physics2d().impl().bodySettingsChanged(*this);
}

void Rigidbody2D::setLinearDamping(float perSecond) {
  if (!finiteValue(perSecond) || perSecond < 0) return;
  linearDamping_ = perSecond;
  if (record_) engine().physics2d().impl().bodySettingsChanged(*this);
}

void Rigidbody2D::setAngularDamping(float perSecond) {
  if (!finiteValue(perSecond) || perSecond < 0) return;
  angularDamping_ = perSecond;
  if (record_) engine().physics2d().impl().bodySettingsChanged(*this);
}

void Rigidbody2D::setFreezeRotation(bool freeze) {
  freezeRotation_ = freeze;
  if (record_) engine().physics2d().impl().bodySettingsChanged(*this);
}

Vec2 Rigidbody2D::velocity() const {
  if (b2Body* b = bodyOf(record_)) return {b->GetLinearVelocity().x, b->GetLinearVelocity().y};
  return pendingVelocity_;
}

void Rigidbody2D::setVelocity(Vec2 v) {
  if (!finiteValue(v)) return;
  if (b2Body* b = bodyOf(record_)) {
    // A simulated kinematic or static body ignores the call; the value is not kept as pending
    // either.
    if (b->GetType() == b2_dynamicBody) b->SetLinearVelocity(b2Vec2(v.x, v.y));
  } else {
    pendingVelocity_ = v;
  }
}

float Rigidbody2D::angularVelocity() const {
  if (b2Body* b = bodyOf(record_)) return b->GetAngularVelocity() * kRadToDeg;
  return pendingAngularVelocity_;
}

void Rigidbody2D::setAngularVelocity(float degreesPerSecond) {
  if (!finiteValue(degreesPerSecond)) return;
  if (b2Body* b = bodyOf(record_)) {
    if (b->GetType() == b2_dynamicBody) b->SetAngularVelocity(degreesPerSecond / kRadToDeg);
  } else {
    pendingAngularVelocity_ = degreesPerSecond;
  }
}

Vec2 Rigidbody2D::position() const {
  // Read from the transform, not the Box2D body, so a move made since the last step already shows.
  const Vec3 p = transform().position();
  return {p.x, p.y};
}

float Rigidbody2D::rotation() const {
  return physics2d_detail::zAngleRadians(transform().rotation()) * kRadToDeg;
}

void Rigidbody2D::addForce(Vec2 force, ForceMode2D mode) {
  b2Body* b = bodyOf(record_);
  if (!b || b->GetType() != b2_dynamicBody || !finiteValue(force)) return;
  // For a 2 kg body, a force of 4 adds 4 * 0.02 / 2 = 0.04 units/s over one step, while an impulse
  // of 4 adds 2 at once. The `true` wakes a sleeping body, which would otherwise not react.
  if (mode == ForceMode2D::Force) {
    b->ApplyForceToCenter(b2Vec2(force.x, force.y), true);
  } else {
    b->ApplyLinearImpulseToCenter(b2Vec2(force.x, force.y), true);
  }
}

void Rigidbody2D::addForceAtPosition(Vec2 force, Vec2 point, ForceMode2D mode) {
  b2Body* b = bodyOf(record_);
  if (!b || b->GetType() != b2_dynamicBody || !finiteValue(force) || !finiteValue(point)) return;
  if (mode == ForceMode2D::Force) {
    // Off the centre of mass this also turns the body: (0, 10) applied 2 units to its right gives
    // a torque of 20.
    b->ApplyForce(b2Vec2(force.x, force.y), b2Vec2(point.x, point.y), true);
  } else {
    b->ApplyLinearImpulse(b2Vec2(force.x, force.y), b2Vec2(point.x, point.y), true);
  }
}

void Rigidbody2D::addTorque(float torque, ForceMode2D mode) {
  b2Body* b = bodyOf(record_);
  if (!b || b->GetType() != b2_dynamicBody || !finiteValue(torque)) return;
  if (mode == ForceMode2D::Force) {
    b->ApplyTorque(torque, true);
  } else {
    b->ApplyAngularImpulse(torque, true);
  }
}

}  // namespace engine
