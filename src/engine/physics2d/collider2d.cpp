/*
 * Stores the settings of 2D colliders and ties each collider to the simulated world through
 * record_. A setter stores its value, then calls shapeChanged, which makes WorldImpl rebuild the
 * fixtures. While record_ is null the value just waits, because the fixtures are made from the
 * settings when onEnable registers the collider.
 */
#include "engine/physics2d/collider2d.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics2d/detail/world2d_impl.h"

namespace engine {

// record_ stays null here. A shared pointer would let the copy's destructor erase the record the
// original still uses.
Collider2D::Collider2D(const Collider2D& other)
    : Component(other),
      trigger_(other.trigger_),
      offset_(other.offset_),
      friction_(other.friction_),
      bounciness_(other.bounciness_),
      density_(other.density_) {}

Collider2D::~Collider2D() {
  // Does nothing if onDisable already cleared record_. Removal must not call kind(), as the
  // derived part is gone by now.
  if (record_) record_->world->removeCollider(*this);
}

void Collider2D::onEnable() { engine().physics2d().impl().addCollider(*this); }
void Collider2D::onDisable() {
  if (record_) engine().physics2d().impl().removeCollider(*this);
}

void Collider2D::shapeChanged() {
  if (record_) engine().physics2d().impl().rebuildCollider(*this);
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
  return record_ && record_->owner ? record_->owner->body : nullptr;
}

void Collider2D::setTrigger(bool trigger) {
  if (trigger_ == trigger) return;
  trigger_ = trigger;
  shapeChanged();
}

void Collider2D::setOffset(Vec2 local) {
  if (!std::isfinite(local.x) || !std::isfinite(local.y)) return;
  offset_ = local;
  shapeChanged();
}

void Collider2D::setFriction(float coefficient) {
  if (!std::isfinite(coefficient) || coefficient < 0) return;
  friction_ = coefficient;
  shapeChanged();
}

void Collider2D::setBounciness(float restitution) {
  if (!std::isfinite(restitution)) return;
  // Clamps to 0..1, so 1.5 becomes 1 and -0.2 becomes 0. NaN is turned away above because fmax
  // would make it 0.
  bounciness_ = std::fmin(std::fmax(restitution, 0.0f), 1.0f);
  shapeChanged();
}

void Collider2D::setDensity(float density) {
  if (!std::isfinite(density) || density < 0) return;
  density_ = density;
  shapeChanged();
}

void CircleCollider2D::setRadius(float radius) {
  if (!std::isfinite(radius) || radius < 0) {
    log::warning("physics2d: a circle's radius must be a number of 0 or more; kept as it was");
    return;
  }
  radius_ = radius;
  shapeChanged();
}

void BoxCollider2D::setSize(Vec2 size) {
  if (!std::isfinite(size.x) || !std::isfinite(size.y) || size.x < 0 || size.y < 0) {
    log::warning("physics2d: a box's size must be two numbers of 0 or more; kept as it was");
    return;
  }
  size_ = size;
  shapeChanged();
}

void BoxCollider2D::setAngle(float degrees) {
  if (!std::isfinite(degrees)) return;
  angle_ = degrees;
  shapeChanged();
}

void PolygonCollider2D::setPoints(std::vector<Vec2> points) {
  // Stored unchecked: the corners are judged when the fixtures are built, after scaling.
  points_ = std::move(points);
  shapeChanged();
}

void EdgeCollider2D::setPoints(std::vector<Vec2> points) {
  points_ = std::move(points);
  shapeChanged();
}

void EdgeCollider2D::setEdgeRadius(float radius) {
  if (!std::isfinite(radius) || radius < 0) return;
  edgeRadius_ = radius;
  shapeChanged();
}

}  // namespace engine
