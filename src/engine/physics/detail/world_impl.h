#pragma once
// Private to the physics sources: the Bullet side of the engine's physics.
// Never include this from a header that game code can see.

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-variable"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wreorder"
#pragma GCC diagnostic ignored "-Wdeprecated-copy"
#if !defined(__clang__)  // GCC-only warnings
#pragma GCC diagnostic ignored "-Wclass-memaccess"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>
#pragma GCC diagnostic pop

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/layer_matrix.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine::physics_detail {

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

// Collision groups (each Bullet object is in one; the masks say who meets whom).
enum Group : int {
  kDynamicGroup = 1,
  kStaticGroup = 2,
  kKinematicGroup = 4,
  kStaticTriggerGroup = 16,
  kMovingTriggerGroup = 32,
};

// What a Bullet object's user index says its user pointer is.
enum ObjectKind : int { kColliderObject = 0, kBodyObject = 1 };

class WorldImpl;
struct BodyRecord;
struct StaticGroup;

struct ColliderRecord {
  WorldImpl* world = nullptr;
  Collider* collider = nullptr;
  std::uint32_t id = 0;
  std::size_t index = 0;                    // in WorldImpl::colliders_
  bool trigger = false;                     // as when the record was last built
  BodyRecord* body = nullptr;               // the body it moves with
  std::unique_ptr<btCollisionShape> shape;  // null when the shape was refused
  std::unique_ptr<btTriangleMesh> mesh;
  std::vector<float> heights;                            // terrain samples, kept for Bullet
  btTransform shapeOffset = btTransform::getIdentity();  // shape in the object's frame
  // Own Bullet object (static solids and every trigger); null when the shape
  // is part of its body's compound.
  std::unique_ptr<btCollisionObject> object;
  Vec3 lastPosition;
  Quat lastRotation;
  Vec3 lastScale;
  // Where the own object is listed for syncing: a static group, or the
  // followers of bodies.
  StaticGroup* group = nullptr;
  std::size_t slot = SIZE_MAX;  // in the group's members, or in the followers
  // A static trigger's object sits in the trigger tree, not in Bullet's world.
  bool inTriggerTree = false;
};

// The static colliders under one root object: a root with nothing moved at
// or under it since the last step is passed over whole.
struct StaticGroup {
  Ref<GameObject> root;  // empty once the root is gone: every member finds its new root
  const GameObject* rootAddress = nullptr;
  std::vector<ColliderRecord*> members;
};

struct BodyRecord {
  WorldImpl* world = nullptr;
  Rigidbody* body = nullptr;
  std::uint32_t id = 0;
  std::size_t index = 0;  // in WorldImpl::bodies_
  int depth = 0;          // parents above the object
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btSphereShape> placeholder;  // the shape while no solid collider is attached
  std::unique_ptr<btDefaultMotionState> motion;
  std::unique_ptr<btRigidBody> rigid;
  std::vector<ColliderRecord*> colliders;  // solids and triggers that move with it
  int solidCount = 0;
  Vec3 lastPosition;
  Quat lastRotation;
  // Before the step, for the relative speed of new contacts.
  btVector3 preLinear{0, 0, 0};
  btVector3 preAngular{0, 0, 0};
  btVector3 preCenter{0, 0, 0};
};

// A joint and the Bullet constraint that stands for it while both its
// bodies are simulated.
struct JointRecord {
  WorldImpl* world = nullptr;
  Joint* joint = nullptr;
  std::size_t index = 0;  // in WorldImpl::joints_
  // As when the constraint was made (all null and zero while there is none).
  std::unique_ptr<btTypedConstraint> constraint;
  BodyRecord* a = nullptr;    // the joint's own body
  BodyRecord* b = nullptr;    // the connected body; null: the world
  btVector3 pivotA{0, 0, 0};  // in a's centre-of-mass frame
  btVector3 pivotB{0, 0, 0};  // in b's centre-of-mass frame, or world metres
  bool collide = false;
  bool warned = false;  // the joint's problem has been logged
  // A connected body was set while the joint was enabled: if it reads empty
  // now it was destroyed, and the joint holds nothing (not the world).
  bool hadConnectedBody = false;
};

// The bodies a ray passes through: the one it ignores and those joined to it.
struct RayIgnore {
  static constexpr int kMax = 8;  // more joined bodies than this are seen again
  int ids[kMax] = {};
  int count = 0;
  void add(int id) {
    if (count < kMax) ids[count++] = id;
  }
  bool contains(int id) const {
    for (int i = 0; i < count; ++i) {
      if (ids[i] == id) return true;
    }
    return false;
  }
};

// World position, rotation and scale of an object in one walk up its parents
// (the composition Transform uses, without walking the chain three times).
struct WorldPose {
  Vec3 position;
  Quat rotation;
  Vec3 scale;
};
WorldPose worldPoseOf(const GameObject& object);

inline Rigidbody* bodyOf(const ColliderRecord& record) {
  return record.body ? record.body->body : nullptr;
}

class WorldImpl {
 public:
  explicit WorldImpl(Engine& engine);
  ~WorldImpl();

  void addBody(Rigidbody& body);
  void removeBody(Rigidbody& body);
  // Settings of a body changed: mass, centre of mass, kinematic flag.
  void rebuildBody(BodyRecord& record, bool keepVelocity);
  void applyDamping(BodyRecord& record);
  void applyGravity(BodyRecord& record);
  void applyConstraints(BodyRecord& record);

  void addCollider(Collider& collider);
  void removeCollider(Collider& collider);
  // A setting of the collider changed: rebuilds it, keeping its overlaps.
  void rebuildCollider(ColliderRecord& record);

  void addJoint(Joint& joint);
  void removeJoint(Joint& joint);
  int jointCount() const;  // joints acting now

  void step(double seconds);
  bool raycast(const RaycastQuery& query, RaycastHit& hit) const;
  std::vector<RaycastHit> raycastAll(const RaycastQuery& query) const;

  Engine& engine() const { return engine_; }
  Vec3 gravity() const { return fromBt(world_.getGravity()); }
  void setGravity(Vec3 gravity) { world_.setGravity(toBt(gravity)); }
  void setLayersCollide(int a, int b, bool collide);
  bool layersCollide(int a, int b) const;
  bool locked() const { return locked_; }
  int bodyCount() const { return static_cast<int>(bodies_.size()); }
  int colliderCount() const { return static_cast<int>(colliders_.size()); }
  int overlapCount() const { return static_cast<int>(pairs_.size()); }

  // Resolves a Bullet object (and a compound child index) to a collider record.
  static ColliderRecord* colliderOf(const btCollisionObject* object, int childIndex);

 private:
  // A known overlap (trigger) or contact (solids), keyed by the two ids.
  struct Pair {
    std::uint64_t key = 0;
    bool trigger = false;
    Ref<Collider> a, b;                        // a has the smaller id
    Ref<GameObject> bodyObjectA, bodyObjectB;  // rigid body objects other than the colliders'
  };
  struct Found {
    std::uint64_t key;
    ColliderRecord* a;
    ColliderRecord* b;
    bool trigger;
    btVector3 point;
    btVector3 normalOnB;  // from b towards a
  };
  enum class EventType { TriggerEnter, TriggerExit, CollisionEnter };
  struct Event {
    EventType type;
    Ref<Collider> a, b;
    Ref<GameObject> bodyObjectA, bodyObjectB;
    Vec3 point, normal;  // normal from b towards a
    float relativeSpeed = 0;
  };

  BodyRecord* findBodyFor(const Collider& collider) const;
  void buildShape(ColliderRecord& record);
  void attach(ColliderRecord& record);
  void detach(ColliderRecord& record);
  void makeOwnObject(ColliderRecord& record);
  void removeOwnObject(ColliderRecord& record);
  btTransform objectPose(const GameObject& object) const;
  btTransform centerOfMassFrame(const BodyRecord& record) const;
  static Event exitOf(const Pair& pair);
  void queueExitsOf(std::uint32_t id);
  // Makes, remakes or removes each joint's constraint to match its settings
  // and bodies.
  void updateJoints();
  void buildJoint(JointRecord& record, BodyRecord& a, BodyRecord* b, const btVector3& pivotA,
                  const btVector3& pivotB);
  void dropJoint(JointRecord& record);
  // Removes the constraints of every joint that holds `body` (it is leaving).
  void dropJointsOf(const BodyRecord& body);
  // Ids of the body and of the bodies joined to it without collisions.
  RayIgnore rayIgnoreIds(const Rigidbody* ignore) const;
  // Lists an own object for syncing (makeOwnObject) and takes it off again.
  void listOwnObject(ColliderRecord& record);
  void unlistOwnObject(ColliderRecord& record);
  void moveOwnObject(ColliderRecord& record, const WorldPose& pose);
  // Static triggers (see world_triggers.cpp).
  void addToTriggerTree(ColliderRecord& record, int group, int mask);
  void removeFromTriggerTree(ColliderRecord& record);
  void updateTriggerBounds(ColliderRecord& record);
  void meetStaticTriggers();
  void meetStaticTriggers(btCollisionObject& mover, std::uint32_t moverId);
  void dropTriggerPairsOf(const btCollisionObject* object);
  struct TriggerPair;
  void releaseTriggerPair(TriggerPair& pair);
  // Bullet calls it at the start of its step, where its own pairs are met.
  static void beforeBulletStep(btDynamicsWorld* world, btScalar seconds);
  // Whether some component could hear of an overlap of `object` (the
  // objects that would be told, see deliverSide, have one that hears triggers).
  static bool hearsOverlaps(const btCollisionObject& object);
  // Bullet's pair work, less the overlaps of triggers that nobody hears of.
  static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                           const btDispatcherInfo& info);
  void syncStatics();
  void syncBeforeStep();
  void writeAfterStep();
  void collectPairs();
  void deliver(std::vector<Event>& events);
  void deliverSide(const Event& event, bool sideA);

  Engine& engine_;
  btDefaultCollisionConfiguration configuration_;
  btCollisionDispatcher dispatcher_{&configuration_};
  mutable btDbvtBroadphase broadphase_;  // its ray test is not const
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &configuration_};
  // Whether the two objects' layers meet (a body goes by its object's layer).
  bool layersMeet(const btCollisionObject& a, const btCollisionObject& b) const;
  LayerMatrix layerMatrix_;

  struct Filter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0,
                                 btBroadphaseProxy* proxy1) const override;
  } filter_;
  // Static triggers live in a tree of their own, so that a level's many
  // volumes cost Bullet's per-object passes nothing; the movers near them
  // meet them in a pair list kept the way Bullet keeps its own, with a
  // persistent algorithm (and contact manifold) per pair.
  btNullPairCache noTriggerPairs_;  // the tree only answers queries
  mutable btDbvtBroadphase triggerTree_{&noTriggerPairs_};  // its ray test is not const
  struct TriggerPair {
    std::uint64_t key = 0;  // mover id, trigger id
    btCollisionObject* mover = nullptr;
    btCollisionObject* trigger = nullptr;
    btCollisionAlgorithm* algorithm = nullptr;
    bool seen = false;  // found again this step
  };
  std::vector<TriggerPair> triggerPairs_;  // in the order they were found
  std::unordered_map<std::uint64_t, std::size_t> triggerPairIndex_;
  std::vector<btBroadphaseProxy*> nearTriggers_;  // scratch of meetStaticTriggers

  std::vector<std::unique_ptr<BodyRecord>> bodies_;
  std::vector<std::unique_ptr<ColliderRecord>> colliders_;
  std::vector<std::unique_ptr<JointRecord>> joints_;  // in the order they were enabled
  std::uint32_t nextId_ = 1;
  bool locked_ = false;
  bool nestedBodies_ = false;   // some body sits under another: write parents first
  std::vector<BodyRecord*> writeOrder_;  // bodies_ by depth; empty: to be made again
  std::vector<Pair> pairs_;     // sorted by key
  std::vector<Found> found_;    // scratch of collectPairs
  std::vector<Pair> nextPairs_;  // scratch of collectPairs: pairs_ as it will be
  std::vector<Event> enters_;    // scratch of collectPairs
  std::vector<Event> pending_;  // exits of colliders that left between steps
  std::vector<Event> events_;   // scratch of step
  std::vector<std::unique_ptr<StaticGroup>> staticGroups_;  // in the order they were made
  std::unordered_map<const GameObject*, StaticGroup*> groupOfRoot_;
  std::vector<ColliderRecord*> followers_;  // own objects that move with a body
  std::vector<ColliderRecord*> regroup_, rescale_;  // scratch of syncStatics
  // The transform change count when statics and bodies were last brought in line.
  std::uint64_t staticsSyncedAt_ = 0;
  std::uint64_t bodiesSyncedAt_ = 0;
};

}  // namespace engine::physics_detail
