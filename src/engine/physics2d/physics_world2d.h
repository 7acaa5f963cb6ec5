#pragma once
// The 2D physics of one engine (Box2D inside; nothing of it shows here).
//
// The engine creates it on first use (Engine::physics2d()) and steps it once
// per fixed step of 0.02 s of game time, after every fixedUpdate, so a run
// replays exactly and a time scale of 0 freezes it. Each step:
//   1. static colliders and kinematic bodies take their pose from their
//      transforms; a dynamic body whose transform was moved is teleported;
//   2. the simulation advances by one step;
//   3. dynamic bodies write their pose into their transforms;
//   4. trigger and collision enters found in the step are reported, in the
//      order found. The world is unlocked by then: the callbacks may create,
//      move, disable or destroy anything; it takes effect at the next step.
//
// Layers: GameObject::layer() 0..31. Two colliders touch when their layers
// collide in the layer matrix (all pairs do unless changed); queries take a
// mask of the layers they see.

#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/math.h"

namespace engine {

class Collider2D;
class Rigidbody2D;

namespace physics2d_detail {
class WorldImpl;
}

struct RaycastHit2D {
  Vec2 point;                        // world units
  Vec2 normal;                       // unit, facing the ray
  float distance = 0;                // from the origin
  Collider2D* collider = nullptr;    // valid until the world next changes
  Rigidbody2D* rigidbody = nullptr;  // null when static
};

struct RaycastQuery2D {
  Vec2 origin;
  Vec2 direction;  // need not be unit length; zero finds nothing
  float maxDistance = 1000;
  int layerMask = -1;           // bit n: colliders on layer n
  bool hitTriggers = true;
  const Rigidbody2D* ignore = nullptr;  // skip this body's colliders
};

class PhysicsWorld2D : public FixedStepSystem {
 public:
  explicit PhysicsWorld2D(Engine& engine);
  ~PhysicsWorld2D() override;
  PhysicsWorld2D(const PhysicsWorld2D&) = delete;
  PhysicsWorld2D& operator=(const PhysicsWorld2D&) = delete;

  void fixedStep(double seconds) override;

  // Units/s²; (0, -9.81) unless changed.
  Vec2 gravity() const;
  void setGravity(Vec2 unitsPerSecondSquared);

  // Continuous collision (on unless changed) keeps fast dynamic bodies from
  // passing through thin static ones between two steps, at a cost per step.
  // A scene whose bodies never move more than their own thickness in a step
  // may turn it off.
  bool continuousCollision() const;
  void setContinuousCollision(bool on);

  // Whether colliders on layers a and b touch (both ways round).
  void setLayersCollide(int a, int b, bool collide);
  bool layersCollide(int a, int b) const;

  // The nearest collider along the ray (triggers too unless told otherwise).
  bool raycast(const RaycastQuery2D& query, RaycastHit2D& hit) const;
  bool raycast(Vec2 origin, Vec2 direction, float maxDistance, int layerMask,
               RaycastHit2D& hit) const;
  // Every collider on `layerMask` that a circle at `center` overlaps
  // (triggers included), in no set order.
  std::vector<Collider2D*> overlapCircle(Vec2 center, float radius, int layerMask = -1) const;

  // True only while the simulation advances (no game code runs then).
  bool locked() const;
  int bodyCount() const;      // Box2D bodies, static holders of lone colliders included
  int colliderCount() const;  // simulated colliders
  int jointCount() const;

  physics2d_detail::WorldImpl& impl() { return *impl_; }

 private:
  std::unique_ptr<physics2d_detail::WorldImpl> impl_;
};

}  // namespace engine
