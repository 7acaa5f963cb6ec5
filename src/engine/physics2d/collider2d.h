#pragma once
// 2D colliders. A collider belongs to the nearest 2D rigid body on its object
// or its parents (found when it is enabled, and again when a body comes or
// goes); without one it is static and follows its transform.
//
// A trigger reports onTriggerEnter2D once when another collider starts to
// overlap it, to the components of both objects (and of the bodies they
// belong to); solid colliders report onCollisionEnter2D when they start to
// touch, if at least one of them is on a dynamic body. A pair must separate
// before it enters again. Reports come after the physics step, when the world
// may be changed freely.
//
// Shapes are in the object's frame (x/y, world units) and scale with it.

#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/math.h"

namespace engine {

class Rigidbody2D;

namespace physics2d_detail {
struct ColliderRecord;
class WorldImpl;
}  // namespace physics2d_detail

class Collider2D : public Component {
 public:
  enum class Kind { Circle, Box, Polygon, Edge };

  Collider2D() = default;
  // A copy takes the settings, not the simulation state.
  Collider2D(const Collider2D& other);
  ~Collider2D() override;

  virtual Kind kind() const = 0;

  bool isTrigger() const { return trigger_; }
  void setTrigger(bool trigger);
  Vec2 offset() const { return offset_; }
  void setOffset(Vec2 local);
  float friction() const { return friction_; }  // 0 ice .. 1 rubber
  void setFriction(float coefficient);
  float bounciness() const { return bounciness_; }  // 0..1
  void setBounciness(float restitution);
  // kg per square unit; gives the body its mass unless the body sets one.
  float density() const { return density_; }
  void setDensity(float kilogramsPerSquareUnit);

  // The rigid body this collider moves with; nullptr when static or not simulated.
  Rigidbody2D* attachedRigidbody() const;
  bool simulated() const { return record_ != nullptr; }

  void onEnable() override;
  void onDisable() override;

 protected:
  // A setting of the shape changed: rebuilds it when simulated.
  void shapeChanged();

 private:
  friend class physics2d_detail::WorldImpl;

  bool trigger_ = false;
  Vec2 offset_{};
  float friction_ = 0.4f;
  float bounciness_ = 0;
  float density_ = 1;
  physics2d_detail::ColliderRecord* record_ = nullptr;
};

template <class T>
class Collider2DOf : public Collider2D {
 public:
  std::unique_ptr<Component> clone() const override {
    return std::make_unique<T>(static_cast<const T&>(*this));
  }
};

class CircleCollider2D : public Collider2DOf<CircleCollider2D> {
 public:
  Kind kind() const override { return Kind::Circle; }
  float radius() const { return radius_; }  // the larger scale axis applies
  void setRadius(float radius);

 private:
  float radius_ = 0.5f;
};

// A rectangle centred on the offset, turned by `angle` degrees.
class BoxCollider2D : public Collider2DOf<BoxCollider2D> {
 public:
  Kind kind() const override { return Kind::Box; }
  Vec2 size() const { return size_; }  // full width and height
  void setSize(Vec2 size);
  float angle() const { return angle_; }
  void setAngle(float degrees);

 private:
  Vec2 size_{1, 1};
  float angle_ = 0;
};

// A convex polygon of 3 to 8 corners (either winding). Anything else is
// refused with a warning and the collider touches nothing.
class PolygonCollider2D : public Collider2DOf<PolygonCollider2D> {
 public:
  Kind kind() const override { return Kind::Polygon; }
  const std::vector<Vec2>& points() const { return points_; }
  void setPoints(std::vector<Vec2> points);

 private:
  std::vector<Vec2> points_;
};

// A chain of segments through `points`; with an edge radius each segment is a
// solid band twice that thick. Fewer than two points touch nothing.
class EdgeCollider2D : public Collider2DOf<EdgeCollider2D> {
 public:
  Kind kind() const override { return Kind::Edge; }
  const std::vector<Vec2>& points() const { return points_; }
  void setPoints(std::vector<Vec2> points);
  float edgeRadius() const { return edgeRadius_; }
  void setEdgeRadius(float radius);

 private:
  std::vector<Vec2> points_;
  float edgeRadius_ = 0;
};

}  // namespace engine
