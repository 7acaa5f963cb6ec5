/*
 * Keeps collider settings valid and passes changes on to the physics world. Setters clean or
 * refuse their input, store it and call shapeChanged(), which rebuilds the shape if record_ is
 * set. That pointer marks a collider as simulated: onEnable() asks the world to add it, and both
 * onDisable() and the destructor ask for its removal.
 */
#include "engine/physics/collider.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics/detail/world_impl.h"

namespace engine {

namespace {
bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// NaN and either infinity become 0, as do negative values.
float nonNegative(float value) { return std::isfinite(value) ? std::max(value, 0.0f) : 0.0f; }
}  // namespace

// record_ is left out on purpose of the list, so a copy starts outside the simulation. A new
// setting in this class must be added here, or copies will get its default.
Collider::Collider(const Collider& other)
    : Component(other),
      trigger_(other.trigger_),
      center_(other.center_),
      friction_(other.friction_),
      bounciness_(other.bounciness_) {}

// Derived parts are already gone at this point and kind() is pure virtual, so removal must not ask
// for the shape.
Collider::~Collider() {
  if (record_) record_->world->removeCollider(*this);
}

void Collider::onEnable() { engine().physics().impl().addCollider(*this); }

void Collider::onDisable() {
  if (record_) record_->world->removeCollider(*this);
}

void Collider::shapeChanged() {
  if (record_) record_->world->rebuildCollider(*record_);
}

void Collider::setTrigger(bool trigger) {
  // Avoids a needless rebuild; the other setters rebuild even when given the same value.
  if (trigger_ == trigger) return;
  trigger_ = trigger;
  shapeChanged();
}

void Collider::setCenter(Vec3 local) {
  // A bad centre is ignored and the old one kept, unlike a bad radius, which becomes 0.
  if (!finite(local)) return;
  center_ = local;
  shapeChanged();
}

void Collider::setFriction(float coefficient) {
  friction_ = nonNegative(coefficient);
  shapeChanged();
}

void Collider::setBounciness(float restitution) {
  // Capped at 1, so 1.5 is stored as 1; friction has no upper limit.
  bounciness_ = std::min(nonNegative(restitution), 1.0f);
  shapeChanged();
}

Rigidbody* Collider::attachedRigidbody() const {
  return record_ && record_->body ? record_->body->body : nullptr;
}

void BoxCollider::setSize(Vec3 size) {
  if (!finite(size)) return;
  size_ = {std::fabs(size.x), std::fabs(size.y), std::fabs(size.z)};
  shapeChanged();
}

void SphereCollider::setRadius(float radius) {
  radius_ = nonNegative(radius);
  shapeChanged();
}

void CapsuleCollider::setRadius(float radius) {
  radius_ = nonNegative(radius);
  shapeChanged();
}

void CapsuleCollider::setHeight(float height) {
  height_ = nonNegative(height);
  shapeChanged();
}

void CapsuleCollider::setDirection(Axis axis) {
  direction_ = axis;
  shapeChanged();
}

// One bad index or vertex rejects the whole mesh, and the previous mesh is replaced by an empty
// one.
void MeshCollider::setMesh(std::vector<Vec3> vertices, std::vector<int> triangleIndices) {
  bool valid = triangleIndices.size() % 3 == 0;
  for (int index : triangleIndices) {
    if (index < 0 || static_cast<std::size_t>(index) >= vertices.size()) valid = false;
  }
  for (Vec3 v : vertices) valid = valid && finite(v);
  if (!valid) {
    log::warning("mesh collider on '" + (hasGameObject() ? gameObject().name() : std::string("?")) +
                 "': triangle indices out of range or bad vertices; the mesh is left empty");
    vertices.clear();
    triangleIndices.clear();
  }
  // Allocates new lists because copies may still share the old ones.
  vertices_ = std::make_shared<const std::vector<Vec3>>(std::move(vertices));
  indices_ = std::make_shared<const std::vector<int>>(std::move(triangleIndices));
  shapeChanged();
}

void TerrainCollider::setHeights(int columns, int rows, float cellSize,
                                 std::vector<float> heights) {
  // The counts are checked before the casts, and the product is taken in size_t so that it cannot
  // overflow int. A 3 x 2 grid needs 6 heights.
  bool valid = columns >= 2 && rows >= 2 && cellSize > 0 && std::isfinite(cellSize) &&
               heights.size() == static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows);
  for (float h : heights) valid = valid && std::isfinite(h);
  if (!valid) {
    log::warning("terrain collider on '" +
                 (hasGameObject() ? gameObject().name() : std::string("?")) +
                 "': needs at least 2 x 2 finite heights, columns x rows of them, and a cell "
                 "size above 0; the terrain is left empty");
    columns = rows = 0;
    cellSize = 1;
    heights.clear();
  }
  columns_ = columns;
  rows_ = rows;
  cellSize_ = cellSize;
  heights_ = std::make_shared<const std::vector<float>>(std::move(heights));
  shapeChanged();
}

}  // namespace engine
