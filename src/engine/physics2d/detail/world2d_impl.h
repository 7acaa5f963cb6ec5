#pragma once
// Inside the 2D physics: the Box2D world and the records that tie engine
// components to Box2D bodies, fixtures and joints. Only the physics2d sources
// include this.

#include <box2d/box2d.h>

#include <array>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/layer_matrix.h"
#include "engine/object.h"
#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/physics_world2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/physics2d/wheel_joint2d.h"

namespace engine::physics2d_detail {

struct ColliderRecord;
class WorldImpl;

struct BodyRecord {
  WorldImpl* world = nullptr;
  Rigidbody2D* body = nullptr;
  b2Body* b = nullptr;
  Vec2 writtenPosition;  // the pose last written to the transform
  float writtenAngle = 0;
};

struct ColliderRecord {
  WorldImpl* world = nullptr;
  Collider2D* collider = nullptr;
  Ref<Collider2D> ref;
  BodyRecord* owner = nullptr;  // the rigid body it moves with
  b2Body* holder = nullptr;     // its own static body when it has none
  std::vector<b2Fixture*> fixtures;
  int layer = 0;
};

struct JointRecord {
  WorldImpl* world = nullptr;
  WheelJoint2D* joint = nullptr;
  b2WheelJoint* j = nullptr;  // null until both bodies are simulated
  BodyRecord* a = nullptr;
  BodyRecord* b = nullptr;
};

// A 2D pose: position and angle (radians) about z.
struct Pose2D {
  Vec2 position;
  float angle = 0;
};
Pose2D poseOf(const Transform& transform);
float zAngleRadians(Quat rotation);

class WorldImpl : public b2ContactListener, public b2ContactFilter {
 public:
  explicit WorldImpl(Engine& engine);
  ~WorldImpl() override;

  Engine& engine() { return engine_; }
  void step(double seconds);
  bool locked() const { return world_.IsLocked(); }

  void addBody(Rigidbody2D& body);
  void removeBody(Rigidbody2D& body);
  void bodySettingsChanged(Rigidbody2D& body);  // mass, damping, gravity scale, type
  void addCollider(Collider2D& collider);
  void removeCollider(Collider2D& collider);
  void rebuildCollider(Collider2D& collider);  // shape or surface changed
  void addJoint(WheelJoint2D& joint);
  void removeJoint(WheelJoint2D& joint);
  void jointMotorChanged(WheelJoint2D& joint);

  bool continuousCollision() const { return world_.GetContinuousPhysics(); }
  void setContinuousCollision(bool on) { world_.SetContinuousPhysics(on); }
  Vec2 gravity() const;
  void setGravity(Vec2 gravity);
  void setLayersCollide(int a, int b, bool collide);
  bool layersCollide(int a, int b) const;
  bool raycast(const RaycastQuery2D& query, RaycastHit2D& hit) const;
  std::vector<Collider2D*> overlapCircle(Vec2 center, float radius, int layerMask) const;

  int bodyCount() const { return world_.GetBodyCount(); }
  int colliderCount() const { return static_cast<int>(colliders_.size()); }
  int jointCount() const { return world_.GetJointCount(); }

  // b2ContactListener, b2ContactFilter (called inside the step: record only).
  void BeginContact(b2Contact* contact) override;
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;

 private:
  struct Event {
    Ref<Collider2D> a, b;
    bool trigger = false;
  };

  BodyRecord* nearestBody(const Collider2D& collider) const;
  void attach(ColliderRecord& record);
  void detach(ColliderRecord& record);
  void applyMass(BodyRecord& record);
  void rehomeColliders();
  void tryJoin(JointRecord& record);
  void unjoin(JointRecord& record);
  void deliver(const Event& event, bool sideA);

  Engine& engine_;
  b2World world_;
  std::vector<std::unique_ptr<BodyRecord>> bodies_;
  std::vector<std::unique_ptr<ColliderRecord>> colliders_;
  std::vector<std::unique_ptr<JointRecord>> joints_;
  LayerMatrix layerMatrix_;
  std::vector<Event> events_;
};

}  // namespace engine::physics2d_detail
