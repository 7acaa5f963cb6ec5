#pragma once
// Colliders: the shapes of the 3D physics. A collider belongs to the nearest
// rigid body on its object or its parents (found when the collider is
// enabled); without one it is static and follows its transform.
//
// A trigger collider is a volume that nothing bounces off: it reports
// onTriggerEnter when another collider starts to overlap it and
// onTriggerExit when the overlap ends, to the components of both objects
// (and of the rigid bodies they belong to). At least one of the two must
// belong to a rigid body (kinematic counts); two static colliders never meet.
// Disabling a collider, or deactivating or destroying its object, ends its
// overlaps: the others get onTriggerExit after the next physics step.
//
// Sizes are metres in the object's frame and scale with it (the scale is read
// when it changes on static colliders, once on colliders of a rigid body).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/math.h"

namespace engine {

class Rigidbody;

namespace physics_detail {
struct ColliderRecord;
class WorldImpl;
}  // namespace physics_detail

class Collider : public Component {
 public:
  enum class Kind { Box, Sphere, Capsule, Mesh, Terrain };

  Collider() = default;
  // A copy takes the settings, not the simulation state.
  Collider(const Collider& other);
  ~Collider() override;

  virtual Kind kind() const = 0;

  bool isTrigger() const { return trigger_; }
  void setTrigger(bool trigger);
  // Offset of the shape's centre from the object's origin, metres, object frame.
  Vec3 center() const { return center_; }
  void setCenter(Vec3 local);
  // Surface: friction coefficient (0 ice .. 1 rubber on tarmac) and bounciness
  // (0..1). A rigid body uses the mean of its colliders' values.
  float friction() const { return friction_; }
  void setFriction(float coefficient);
  float bounciness() const { return bounciness_; }
  void setBounciness(float restitution);

  // The rigid body this collider moves with; nullptr for a static collider
  // (or one that is not enabled).
  Rigidbody* attachedRigidbody() const;
  const std::string& tag() const { return gameObject().tag(); }
  bool compareTag(std::string_view tag) const { return gameObject().compareTag(tag); }
  // A component on this collider's object or its parents (vehicle controllers
  // are found on the colliders of their wheels and body this way).
  template <class T>
  T* getComponentInParent() const {
    return gameObject().getComponentInParent<T>();
  }

  // True while the collider is part of the simulation.
  bool simulated() const { return record_ != nullptr; }

  void onEnable() override;
  void onDisable() override;

 protected:
  // A setting of the shape changed: rebuilds it when simulated.
  void shapeChanged();

 private:
  friend class physics_detail::WorldImpl;

  bool trigger_ = false;
  Vec3 center_{};
  float friction_ = 0.6f;
  float bounciness_ = 0;
  physics_detail::ColliderRecord* record_ = nullptr;
};

// Base of the concrete colliders: gives the copy used by object templates.
template <class T>
class ColliderOf : public Collider {
 public:
  std::unique_ptr<Component> clone() const override {
    return std::make_unique<T>(static_cast<const T&>(*this));
  }
};

// An axis-aligned box in the object's frame.
class BoxCollider : public ColliderOf<BoxCollider> {
 public:
  Kind kind() const override { return Kind::Box; }
  Vec3 size() const { return size_; }  // full edge lengths, metres
  void setSize(Vec3 size);

 private:
  Vec3 size_ = Vec3::one();
};

class SphereCollider : public ColliderOf<SphereCollider> {
 public:
  Kind kind() const override { return Kind::Sphere; }
  float radius() const { return radius_; }  // metres (the largest scale axis applies)
  void setRadius(float radius);

 private:
  float radius_ = 0.5f;
};

// A cylinder with half-sphere ends along one axis of the object.
class CapsuleCollider : public ColliderOf<CapsuleCollider> {
 public:
  enum class Axis { X = 0, Y = 1, Z = 2 };
  Kind kind() const override { return Kind::Capsule; }
  float radius() const { return radius_; }
  void setRadius(float radius);
  // End to end, caps included; never less than twice the radius.
  float height() const { return height_; }
  void setHeight(float height);
  Axis direction() const { return direction_; }
  void setDirection(Axis axis);

 private:
  float radius_ = 0.5f;
  float height_ = 2;
  Axis direction_ = Axis::Y;
};

// A fixed triangle mesh (roads, rocks, ramps). Only for static colliders:
// on a rigid body it is refused with a warning and touches nothing.
class MeshCollider : public ColliderOf<MeshCollider> {
 public:
  Kind kind() const override { return Kind::Mesh; }
  // Vertices in the object's frame (metres); three indices a triangle.
  // Indices out of range are refused with a warning and the mesh is left empty.
  void setMesh(std::vector<Vec3> vertices, std::vector<int> triangleIndices);
  const std::vector<Vec3>& vertices() const { return *vertices_; }
  const std::vector<int>& triangleIndices() const { return *indices_; }

 private:
  // Shared between template copies; never changed in place.
  std::shared_ptr<const std::vector<Vec3>> vertices_ = std::make_shared<const std::vector<Vec3>>();
  std::shared_ptr<const std::vector<int>> indices_ = std::make_shared<const std::vector<int>>();
};

// A height field for terrain: a grid of heights (metres above the object's
// origin) whose first sample sits at the origin, columns along +X and rows
// along +Z, `cellSize` metres apart. Static only, like MeshCollider.
class TerrainCollider : public ColliderOf<TerrainCollider> {
 public:
  Kind kind() const override { return Kind::Terrain; }
  // `heights` has columns × rows samples, row after row. A grid smaller
  // than 2 × 2, a size mismatch or a cell size not above 0 is refused with a
  // warning and leaves the terrain empty.
  void setHeights(int columns, int rows, float cellSize, std::vector<float> heights);
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  float cellSize() const { return cellSize_; }
  const std::vector<float>& heights() const { return *heights_; }

 private:
  int columns_ = 0;
  int rows_ = 0;
  float cellSize_ = 1;
  std::shared_ptr<const std::vector<float>> heights_ = std::make_shared<const std::vector<float>>();
};

}  // namespace engine
