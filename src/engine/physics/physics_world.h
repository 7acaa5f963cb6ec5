#pragma once
// The 3D physics of one engine (Bullet inside; nothing of it shows here).
//
// The engine creates it on first use (Engine::physics()) and steps it once
// per fixed step of 0.02 s of game time, after every fixedUpdate, with no
// sub-steps, so a run replays exactly. Each step:
//   1. static colliders and kinematic bodies take their pose from their
//      transforms; a dynamic body whose transform was moved is teleported;
//   2. the simulation advances by one step;
//   3. dynamic bodies write their pose into their transforms;
//   4. trigger and collision callbacks run: first the exits of overlaps that
//      ended because a collider was disabled or its object deactivated since
//      the last step, then the exits this step found, then its enters, each
//      in a fixed order. The world is not locked then: callbacks may move,
//      create, disable or destroy anything (destroys happen at the end of
//      the frame as usual); what they change takes effect at the next step.
// Collision enters go to pairs of solid colliders of which at least one
// belongs to a dynamic body, once per contact (a pair must separate before
// it enters again).

#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/math.h"

namespace engine {

class Collider;
class Rigidbody;

namespace physics_detail {
class WorldImpl;
}

// Every layer (GameObject::layer() 0..31).
constexpr int kAllLayers = -1;

enum class QueryTriggers { Ignore, Collide };

struct RaycastHit {
  Vec3 point;                      // world metres
  Vec3 normal;                     // unit, facing the ray
  float distance = 0;              // metres from the origin
  Collider* collider = nullptr;    // valid until the world next changes
  Rigidbody* rigidbody = nullptr;  // the collider's body; null when static
};

struct RaycastQuery {
  Vec3 origin;
  Vec3 direction;  // need not be unit length; zero finds nothing
  float maxDistance = 1000;
  int layerMask = kAllLayers;  // bit n: objects on layer n
  QueryTriggers triggers = QueryTriggers::Ignore;
  // Skip this body's colliders (a vehicle's own wheels), and those of the
  // bodies joined to it without collisions (the trolley it tows).
  const Rigidbody* ignore = nullptr;
};

class PhysicsWorld : public FixedStepSystem {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // One physics step (called by the engine).
  void fixedStep(double seconds) override;

  // m/s²; (0, -9.81, 0) unless changed.
  Vec3 gravity() const;
  void setGravity(Vec3 metresPerSecondSquared);

  // The layer matrix (GameObject::layer() 0..31; every pair of layers meets
  // unless changed). Colliders on layers that do not meet neither touch nor
  // overlap, and an overlap or contact they had ends at the next step. A
  // rigid body's solid colliders meet by the layer of the body's object.
  void setLayersCollide(int a, int b, bool collide);
  bool layersCollide(int a, int b) const;

  // The nearest collider along the ray, as the world stood after the last
  // step (and any body or collider added since).
  bool raycast(const RaycastQuery& query, RaycastHit& hit) const;
  bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = 1000,
               int layerMask = kAllLayers) const;
  // Every collider along the ray, nearest first.
  std::vector<RaycastHit> raycastAll(const RaycastQuery& query) const;

  // True only while the simulation advances (no game code runs then).
  bool locked() const;
  int bodyCount() const;      // rigid bodies in the simulation
  int colliderCount() const;  // colliders in the simulation
  int jointCount() const;     // joints holding their bodies together now
  int overlapCount() const;   // trigger overlaps and solid contacts known now

  physics_detail::WorldImpl& impl() { return *impl_; }

 private:
  std::unique_ptr<physics_detail::WorldImpl> impl_;
};

}  // namespace engine
