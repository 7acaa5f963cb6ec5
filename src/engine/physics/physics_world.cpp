/*
 * Runs the fixed physics step on a Bullet world and answers ray casts against it. Bodies and
 * colliders get records that tie them to Bullet: solids under a body merge into its compound,
 * while static solids and triggers have objects of their own. A step copies moved transforms in,
 * simulates, writes dynamic poses back, then compares the contacts with the pairs known before and
 * delivers enter and exit events. A record and its component's back-pointer are set and cleared
 * together, and joints are dropped before the bodies they hold.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/assert.h"
#include "engine/log.h"
#include "engine/physics/detail/world_impl.h"
#include "engine/time.h"

namespace engine {

using physics_detail::BodyRecord;
using physics_detail::ColliderRecord;
using physics_detail::fromBt;
using physics_detail::toBt;

// --- PhysicsWorld ------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine)
    : impl_(std::make_unique<physics_detail::WorldImpl>(engine)) {
  engine.addFixedStepSystem(*this);
}

// The engine is reached through impl_, so this has to happen while impl_ still exists.
PhysicsWorld::~PhysicsWorld() { impl_->engine().removeFixedStepSystem(*this); }

void PhysicsWorld::fixedStep(double seconds) { impl_->step(seconds); }
Vec3 PhysicsWorld::gravity() const { return impl_->gravity(); }
void PhysicsWorld::setGravity(Vec3 gravity) { impl_->setGravity(gravity); }
bool PhysicsWorld::raycast(const RaycastQuery& query, RaycastHit& hit) const {
  return impl_->raycast(query, hit);
}
bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                           int layerMask) const {
  // Fields not given here, such as the ignored body and the trigger mode, keep the defaults of
  // RaycastQuery.
  RaycastQuery query;
  query.origin = origin;
  query.direction = direction;
  query.maxDistance = maxDistance;
  query.layerMask = layerMask;
  return impl_->raycast(query, hit);
}
std::vector<RaycastHit> PhysicsWorld::raycastAll(const RaycastQuery& query) const {
  return impl_->raycastAll(query);
}
bool PhysicsWorld::locked() const { return impl_->locked(); }
int PhysicsWorld::bodyCount() const { return impl_->bodyCount(); }
int PhysicsWorld::colliderCount() const { return impl_->colliderCount(); }
int PhysicsWorld::overlapCount() const { return impl_->overlapCount(); }

namespace physics_detail {

namespace {

constexpr float kPlaceholderRadius = 0.25f;  // metres; the shape of a body without colliders
constexpr float kMinimumExtent = 0.001f;     // metres; smaller shapes are grown to this
constexpr float kDefaultMargin = 0.04f;      // metres; Bullet's margin for convex shapes
// Solid colliders count as touching once a contact point is closer than this.
constexpr float kTouchDistance = 0.01f;  // metres

// Bullet's damping keeps (1 - d)^dt of the velocity each step; this is the d
// that keeps 1 / (1 + drag × dt) at the engine's fixed step.
float bulletDamping(float drag) {
  // Zero or negative drag means no damping.
  if (drag <= 0) return 0;
  const double dt = Clock::kFixedDeltaTime;
  // The wanted factor for one step is raised to the number of steps in a second, which Bullet's
  // power of dt undoes. If dt were 0.02, drag 1 would keep 1 / 1.02 = 0.980 per step and 0.980^50
  // = 0.372 per second, so d would be 0.628.
  const double keptPerSecond = std::pow(1.0 / (1.0 + drag * dt), 1.0 / dt);
  return static_cast<float>(std::clamp(1.0 - keptPerSecond, 0.0, 1.0));
}

Vec3 absolute(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// Looks at the ancestors too: an object counts as going away when a parent was asked to be
// destroyed, even if it was not asked itself.
bool beingDestroyed(const GameObject& object) {
  for (const GameObject* at = &object; at; at = at->parent()) {
    if (at->destroyRequested()) return true;
  }
  return false;
}

// World position, rotation and scale of an object in one walk up its parents
// (the composition Transform uses, without walking the chain three times).
struct WorldPose {
  Vec3 position;
  Quat rotation;
  Vec3 scale;
};
WorldPose worldPoseOf(const GameObject& object) {
  const GameObject* chain[16];
  int depth = 0;
  for (const GameObject* at = &object; at && depth < 16; at = at->parent()) chain[depth++] = at;
  // The array is full and there are still parents above, so Transform does its own walks. A chain
  // of exactly sixteen objects still fits.
  if (depth == 16 && chain[15]->parent()) {
    const Transform& t = object.transform();
    return {t.position(), t.rotation(), t.lossyScale()};
  }
  WorldPose pose{{}, Quat::identity(), Vec3::one()};
  // The chain was filled from the object upwards, so walking it backwards goes from the root down.
  for (int i = depth - 1; i >= 0; --i) {
    const Transform& t = chain[i]->transform();
    if (i == depth - 1) {
      pose = {t.localPosition(), t.localRotation(), t.localScale()};
      continue;
    }
    // Position comes first because it needs the rotation and scale of the parents alone, before
    // this object's own are multiplied in. Under an unrotated parent at (10, 0, 0) with scale 2,
    // local (1, 0, 0) ends at (12, 0, 0).
    pose.position = pose.rotation * Vec3::scale(pose.scale, t.localPosition()) + pose.position;
    pose.rotation = pose.rotation * t.localRotation();
    pose.scale = Vec3::scale(pose.scale, t.localScale());
  }
  return pose;
}

int depthOf(const GameObject& object) {
  int depth = 0;
  for (const GameObject* at = object.parent(); at; at = at->parent()) ++depth;
  return depth;
}

std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) {
  // The smaller id goes in the high half, so both orders give one key: ids 7 and 3 give 3 in the
  // high half and 7 in the low. queueExitsOf takes the key apart again.
  return (static_cast<std::uint64_t>(std::min(a, b)) << 32) | std::max(a, b);
}

Rigidbody* bodyOf(const ColliderRecord& record) {
  return record.body ? record.body->body : nullptr;
}

}  // namespace

bool WorldImpl::Filter::needBroadphaseCollision(btBroadphaseProxy* proxy0,
                                                btBroadphaseProxy* proxy1) const {
  // An installed filter callback replaces Bullet's own group and mask test, so it is repeated
  // here. Both sides must accept the other; one mask alone is not enough.
  if (!(proxy0->m_collisionFilterGroup & proxy1->m_collisionFilterMask) ||
      !(proxy1->m_collisionFilterGroup & proxy0->m_collisionFilterMask)) {
    return false;
  }
  // A body never meets its own colliders (its triggers follow it).
  auto* a = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
  auto* b = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
  // User index 2 holds the id of the owning body, or 0 for an object without one. Ids start at 1,
  // so 0 cannot be mistaken for a body. Two objects without an owner are left to the masks.
  const int ownerA = a->getUserIndex2(), ownerB = b->getUserIndex2();
  return ownerA == 0 || ownerA != ownerB;
}

WorldImpl::WorldImpl(Engine& engine) : engine_(engine) {
  world_.setGravity(btVector3(0, -9.81f, 0));
  // Friction along both directions of a contact's plane: with one only, a
  // resting body is held along one fixed axis and creeps along the other
  // (a load on a turning trolley slides off the bed).
  world_.getSolverInfo().m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS;
  // Static objects are moved by hand (see syncBeforeStep); only awake ones
  // need their bounds refreshed every step.
  world_.setForceUpdateAllAabbs(false);
  // Set before the first object is added, so no pair can form unfiltered.
  world_.getPairCache()->setOverlapFilterCallback(&filter_);
}

WorldImpl::~WorldImpl() {
  // Normally empty: the engine ends every object before its physics.
  for (auto& record : joints_) {
    // Constraints refer to the rigid bodies, so they go first. Each component's record_ is cleared
    // along the way, so that one which ends later does not reach into a world that is gone.
    dropJoint(*record);
    record->joint->record_ = nullptr;
  }
  for (auto& record : colliders_) {
    if (record->object) world_.removeCollisionObject(record->object.get());
    record->collider->record_ = nullptr;
  }
  for (auto& record : bodies_) {
    if (record->rigid) world_.removeRigidBody(record->rigid.get());
    record->body->record_ = nullptr;
  }
}

// --- Poses ------------------------------------------------------------------------

btTransform WorldImpl::objectPose(const GameObject& object) const {
  const Transform& t = object.transform();
  // Scale is left out because a Bullet pose is only a rotation and a position. buildShape puts the
  // scale into the shapes instead.
  return btTransform(toBt(t.rotation().normalized()), toBt(t.position()));
}

btTransform WorldImpl::centerOfMassFrame(const BodyRecord& record) const {
  // The object's pose times this frame is the pose Bullet holds for the body. writeAfterStep
  // applies the opposite shift to get back.
  return btTransform(btQuaternion::getIdentity(), toBt(record.body->centerOfMass()));
}

// --- Bodies -----------------------------------------------------------------------

void WorldImpl::addBody(Rigidbody& body) {
  if (body.record_) return;
  auto owned = std::make_unique<BodyRecord>();
  BodyRecord& record = *owned;
  record.world = this;
  record.body = &body;
  // Bodies and colliders draw from the same counter, so an id is unique across both kinds.
  record.id = nextId_++;
  record.index = bodies_.size();
  record.depth = depthOf(body.gameObject());
  bodies_.push_back(std::move(owned));
  // Must be set before the colliders are taken over, because findBodyFor only recognises a body
  // that has a record.
  body.record_ = &record;
  if (record.depth > 0) {
    for (const GameObject* at = body.gameObject().parent(); at; at = at->parent()) {
      if (auto* above = at->getComponent<Rigidbody>(); above && above->simulated()) {
        nestedBodies_ = true;
      }
    }
  }

  // Take over the colliders below it that belong to it now.
  for (Collider* collider : body.gameObject().getComponentsInChildren<Collider>(true)) {
    ColliderRecord* colliderRecord = collider->record_;
    // A collider without a record is not simulated. One under a nearer simulated body stays with
    // that body, since findBodyFor returns the first it meets on the way up.
    if (!colliderRecord || findBodyFor(*collider) != &record) continue;
    // Takes the collider out of the compound or own object it had until now, while its record
    // still names the old body.
    detach(*colliderRecord);
    colliderRecord->body = &record;
    record.colliders.push_back(colliderRecord);
    buildShape(*colliderRecord);  // meshes are refused on bodies
    // Only triggers get an object here. The solids enter the compound together in the single
    // rebuildBody call after the loop.
    if (colliderRecord->trigger) makeOwnObject(*colliderRecord);
  }
  rebuildBody(record, true);
  if (!body.isKinematic()) {
    // A new rigid body starts at rest, so the velocities held on the component are handed over now
    // and cleared below to be used only once.
    record.rigid->setLinearVelocity(toBt(body.pendingVelocity_));
    record.rigid->setAngularVelocity(toBt(body.pendingAngularVelocity_));
  }
  body.pendingVelocity_ = {};
  body.pendingAngularVelocity_ = {};
  // rebuildBody has applied the constraints already, but the velocities set since then may run
  // along frozen axes. This removes those parts.
  applyConstraints(record);
}

void WorldImpl::removeBody(Rigidbody& body) {
  BodyRecord* record = body.record_;
  if (!record) return;
  dropJointsOf(*record);  // before its Bullet body goes
  // A copy, because the record's own list is cleared and the record dies while its colliders still
  // need a new place.
  std::vector<ColliderRecord*> colliders = record->colliders;
  for (ColliderRecord* collider : colliders) {
    removeOwnObject(*collider);
    collider->body = nullptr;
  }
  record->colliders.clear();
  if (record->rigid) world_.removeRigidBody(record->rigid.get());
  // Cleared before the colliders are attached again, or findBodyFor would hand them back to this
  // body.
  body.record_ = nullptr;

  const std::size_t index = record->index;
  // The last record fills the gap, so removal does not shift the others: of five bodies, removing
  // index 1 moves the one at 4 to 1.
  std::unique_ptr<BodyRecord> dying = std::move(bodies_[index]);
  // When the dying record is itself the last, its slot was just emptied and must not be
  // dereferenced.
  if (index + 1 != bodies_.size()) {
    bodies_[index] = std::move(bodies_.back());
    bodies_[index]->index = index;
  }
  bodies_.pop_back();

  // Colliders that stay in the simulation find their new place: a body
  // further up, or static. Those whose own onDisable is about to run (the
  // object is going inactive or away) wait for it.
  for (ColliderRecord* collider : colliders) {
    Collider& c = *collider->collider;
    if (c.isActiveAndEnabled() && c.gameObject().activeInHierarchy() &&
        !beingDestroyed(c.gameObject())) {
      // No detach is needed: the collider's body pointer and own object are already gone, and
      // attach builds the shape afresh. That also lets a mesh refused on this body become solid
      // once it is static.
      attach(*collider);
    }
  }
}

void WorldImpl::rebuildBody(BodyRecord& record, bool keepVelocity) {
  Rigidbody& body = *record.body;
  btVector3 linear(0, 0, 0), angular(0, 0, 0);
  // The btRigidBody is kept and reused, so joint constraints that refer to it stay valid. It
  // leaves the world while its shape, mass and group change, and is added again below.
  if (record.rigid) {
    linear = record.rigid->getLinearVelocity();
    angular = record.rigid->getAngularVelocity();
    world_.removeRigidBody(record.rigid.get());
  }

  // The compound of its solid colliders, in the frame of the centre of mass.
  const btTransform pose = objectPose(body.gameObject());
  const btTransform comFrame = centerOfMassFrame(record);
  // Takes world poses into the frame Bullet keeps the body in. For an unrotated body at (5, 0, 0)
  // with its centre of mass at (0, -0.5, 0), a collider at (5, 1, 0) becomes a child at (0, 1.5,
  // 0).
  const btTransform bodyFromObjectInverse = (pose * comFrame).inverse();
  auto compound = std::make_unique<btCompoundShape>(true, 4);
  float friction = 0, bounciness = 0;
  record.solidCount = 0;
  for (ColliderRecord* collider : record.colliders) {
    // Triggers have their own objects, and a refused shape is null; neither belongs in the
    // compound.
    if (collider->trigger || !collider->shape) continue;
    const btTransform colliderPose = objectPose(collider->collider->gameObject());
    compound->addChildShape(bodyFromObjectInverse * colliderPose * collider->shapeOffset,
                            collider->shape.get());
    friction += collider->collider->friction();
    bounciness += collider->collider->bounciness();
    ++record.solidCount;
  }
  btCollisionShape* shape = compound.get();
  // A body without solids still moves and turns, so a small sphere supplies its inertia. The mask
  // of 0 set below keeps the sphere from touching anything, and RayFilter keeps rays from hitting
  // it.
  if (record.solidCount == 0) {
    if (!record.placeholder)
      record.placeholder = std::make_unique<btSphereShape>(kPlaceholderRadius);
    shape = record.placeholder.get();
  }

  const bool kinematic = body.isKinematic();
  // Mass 0 with zero inertia tells Bullet that forces and contacts cannot move the body, as a
  // kinematic one needs.
  const float mass = kinematic ? 0.0f : body.mass();
  btVector3 inertia(0, 0, 0);
  if (!kinematic) shape->calculateLocalInertia(mass, inertia);
  const btTransform start = pose * comFrame;

  if (!record.rigid) {
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    record.rigid = std::make_unique<btRigidBody>(info);
    record.rigid->setUserPointer(&record);
    record.rigid->setUserIndex(kBodyObject);
    // The body's triggers carry the same number in their user index 2. That is how the broadphase
    // filter recognises them as its own and how a ray ignores body and triggers together.
    record.rigid->setUserIndex2(static_cast<int>(record.id));
  } else {
    record.rigid->setCollisionShape(shape);
    record.rigid->setMassProps(mass, inertia);
  }
  btRigidBody& rigid = *record.rigid;
  record.compound = std::move(compound);  // the old one goes now, no longer referenced

  // Setting a mass of 0 makes Bullet mark the body static. Both flags are cleared and chosen anew,
  // so a kinematic body is not static as well and one turned dynamic loses both.
  int flags = rigid.getCollisionFlags() &
              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (kinematic) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (!record.motion) record.motion = std::make_unique<btDefaultMotionState>();
    // Bullet takes a kinematic body's pose from its motion state during the step. The state gets
    // the pose first because setMotionState reads it at once. A dynamic body has no motion state;
    // its pose is set and read directly.
    record.motion->setWorldTransform(start);
    rigid.setMotionState(record.motion.get());
  } else {
    rigid.setMotionState(nullptr);
  }
  rigid.setCollisionFlags(flags);
  rigid.setWorldTransform(start);
  // Kept equal to the world transform, so that Bullet does not take the jump to this pose for
  // movement.
  rigid.setInterpolationWorldTransform(start);
  rigid.updateInertiaTensor();
  if (record.solidCount > 0) {
    // The compound is one Bullet object with one friction and one restitution, so the colliders'
    // values are averaged: 0.4 and 0.8 give 0.6. Without solids there is nothing to divide by, and
    // the old values stay.
    rigid.setFriction(friction / static_cast<float>(record.solidCount));
    rigid.setRestitution(bounciness / static_cast<float>(record.solidCount));
  }
  // Bodies never sleep: a resting vehicle must still feel its suspension and
  // a parked one must still enter a trigger that appears around it.
  rigid.forceActivationState(DISABLE_DEACTIVATION);
  // This pose is already in Bullet, so the next syncBeforeStep must not see it as a move.
  record.lastPosition = body.transform().position();
  record.lastRotation = body.transform().rotation();

  // A kinematic body meets dynamic bodies and triggers, but not static solids or other kinematic
  // bodies. A dynamic one meets all five groups.
  const int group = kinematic ? kKinematicGroup : kDynamicGroup;
  int mask = kinematic ? (kDynamicGroup | kStaticTriggerGroup | kMovingTriggerGroup)
                       : (kDynamicGroup | kStaticGroup | kKinematicGroup | kStaticTriggerGroup |
                          kMovingTriggerGroup);
  if (record.solidCount == 0) mask = 0;  // nothing to touch with
  world_.addRigidBody(&rigid, group, mask);
  applyDamping(record);
  // Comes after addRigidBody, which can itself set the world's gravity on the body, and after the
  // mass is set, because Bullet stores gravity as a force scaled by the mass.
  applyGravity(record);
  if (keepVelocity && !kinematic) {
    rigid.setLinearVelocity(linear);
    rigid.setAngularVelocity(angular);
  } else {
    rigid.setLinearVelocity(btVector3(0, 0, 0));
    rigid.setAngularVelocity(btVector3(0, 0, 0));
  }
  applyConstraints(record);
}

void WorldImpl::applyDamping(BodyRecord& record) {
  // Drag is converted here rather than stored converted, so this has to be called again whenever a
  // drag value changes.
  record.rigid->setDamping(bulletDamping(record.body->drag()),
                           bulletDamping(record.body->angularDrag()));
}

void WorldImpl::applyGravity(BodyRecord& record) {
  btRigidBody& rigid = *record.rigid;
  if (record.body->useGravity()) {
    rigid.setFlags(rigid.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    rigid.setGravity(world_.getGravity());
  } else {
    // The flag makes Bullet pass over this body when it is added or when the world's gravity
    // changes. The gravity it already has must be zeroed as well, or it would go on falling.
    rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rigid.setGravity(btVector3(0, 0, 0));
  }
}

void WorldImpl::applyConstraints(BodyRecord& record) {
  const RigidbodyConstraints c = record.body->constraints();
  // A frozen axis gets factor 0 and a free one gets 1.
  auto factor = [&](RigidbodyConstraints flag) { return hasAll(c, flag) ? 0.0f : 1.0f; };
  const btVector3 linear(factor(RigidbodyConstraints::FreezePositionX),
                         factor(RigidbodyConstraints::FreezePositionY),
                         factor(RigidbodyConstraints::FreezePositionZ));
  const btVector3 angular(factor(RigidbodyConstraints::FreezeRotationX),
                          factor(RigidbodyConstraints::FreezeRotationY),
                          factor(RigidbodyConstraints::FreezeRotationZ));
  btRigidBody& rigid = *record.rigid;
  rigid.setLinearFactor(linear);
  rigid.setAngularFactor(angular);
  // The factors limit later changes only, so speed already present along a frozen axis is removed
  // here: with X frozen, (3, 1, 0) becomes (0, 1, 0).
  rigid.setLinearVelocity(rigid.getLinearVelocity() * linear);
  rigid.setAngularVelocity(rigid.getAngularVelocity() * angular);
}

// --- Colliders --------------------------------------------------------------------

BodyRecord* WorldImpl::findBodyFor(const Collider& collider) const {
  // Starts at the collider's own object and goes up, so the nearest body wins. Bodies without a
  // record are passed over, which lets a collider fall through to one further up.
  for (const GameObject* at = &collider.gameObject(); at; at = at->parent()) {
    for (Rigidbody* body : at->getComponents<Rigidbody>()) {
      if (body->record_) return body->record_;
    }
  }
  return nullptr;
}

void WorldImpl::addCollider(Collider& collider) {
  if (collider.record_) return;
  auto owned = std::make_unique<ColliderRecord>();
  ColliderRecord& record = *owned;
  record.world = this;
  record.collider = &collider;
  record.id = nextId_++;
  record.index = colliders_.size();
  colliders_.push_back(std::move(owned));
  collider.record_ = &record;
  attach(record);
}

void WorldImpl::removeCollider(Collider& collider) {
  ColliderRecord* record = collider.record_;
  if (!record) return;
  // The known pairs go first, turning trigger overlaps into exits delivered by the next step. They
  // hold Refs, so nothing in them points at the record being freed.
  queueExitsOf(record->id);
  detach(*record);
  collider.record_ = nullptr;
  const std::size_t index = record->index;
  std::unique_ptr<ColliderRecord> dying = std::move(colliders_[index]);
  // As in removeBody, the last record fills the gap. When this record is the last, its emptied
  // slot must not be touched.
  if (index + 1 != colliders_.size()) {
    colliders_[index] = std::move(colliders_.back());
    colliders_[index]->index = index;
  }
  colliders_.pop_back();
}

void WorldImpl::rebuildCollider(ColliderRecord& record) {
  // Same id, so the overlaps it has stay known: resizing a volume the
  // vehicle is in gives no exit and no second enter.
  detach(record);
  attach(record);
}

void WorldImpl::attach(ColliderRecord& record) {
  // The setting is stored as it is now, because detach must later undo what was built, even if the
  // collider's own flag has changed by then.
  record.trigger = record.collider->isTrigger();
  // The body has to be known before buildShape, which refuses meshes and terrain that belong to
  // one.
  record.body = findBodyFor(*record.collider);
  buildShape(record);
  if (record.body) {
    // Listed even when the shape was refused, so that removing the body finds the collider again.
    record.body->colliders.push_back(&record);
    if (record.trigger) {
      makeOwnObject(record);
    } else if (record.shape) {
      // A solid changes the compound, and with it inertia, friction and bounciness, so the whole
      // body is rebuilt with its velocity kept.
      rebuildBody(*record.body, true);
    }
  } else {
    makeOwnObject(record);
  }
}

void WorldImpl::detach(ColliderRecord& record) {
  removeOwnObject(record);
  if (BodyRecord* body = record.body) {
    std::erase(body->colliders, &record);
    record.body = nullptr;
    // The list no longer holds this collider, so the new compound is made without its shape. This
    // must come before the shape is freed below, since the old compound still refers to it.
    if (!record.trigger && record.shape) rebuildBody(*body, true);
  }
  record.shape.reset();
  record.mesh.reset();
  record.heights.clear();
}

void WorldImpl::buildShape(ColliderRecord& record) {
  // The shape goes before the mesh and the heights, because it points into them.
  record.shape.reset();
  record.mesh.reset();
  record.heights.clear();
  Collider& collider = *record.collider;
  const Vec3 scale = absolute(collider.transform().lossyScale());
  // Taken from worldPoseOf rather than from lossyScale because syncBeforeStep compares it with a
  // scale worked out the same way. A rounding difference between the two would rebuild static
  // colliders for nothing.
  record.lastScale = worldPoseOf(collider.gameObject()).scale;
  // The centre keeps the sign of the scale while sizes use the absolute value: with scale -2 along
  // x, a centre at x = 1 moves to -2 and a size of 1 becomes 2.
  Vec3 offset = Vec3::scale(collider.center(), collider.transform().lossyScale());
  const std::string& name = collider.gameObject().name();

  switch (collider.kind()) {
    case Collider::Kind::Box: {
      const Vec3 size = Vec3::scale(absolute(static_cast<BoxCollider&>(collider).size()), scale);
      const btVector3 half(std::max(size.x * 0.5f, kMinimumExtent),
                           std::max(size.y * 0.5f, kMinimumExtent),
                           std::max(size.z * 0.5f, kMinimumExtent));
      auto box = std::make_unique<btBoxShape>(half);
      // Bullet's margin lies inside the box; thin boxes get a thinner one.
      box->setMargin(std::min(kDefaultMargin, 0.25f * half.minAxis() * 2));
      record.shape = std::move(box);
      break;
    }
    case Collider::Kind::Sphere: {
      const float r =
          static_cast<SphereCollider&>(collider).radius() * std::max({scale.x, scale.y, scale.z});
      record.shape = std::make_unique<btSphereShape>(std::max(r, kMinimumExtent));
      break;
    }
    case Collider::Kind::Capsule: {
      auto& capsule = static_cast<CapsuleCollider&>(collider);
      const int axis = static_cast<int>(capsule.direction());
      // The height follows the scale along the capsule's axis, the radius the larger of the other
      // two, so the cross-section stays round.
      const float along = axis == 0 ? scale.x : axis == 1 ? scale.y : scale.z;
      const float across = axis == 0   ? std::max(scale.y, scale.z)
                           : axis == 1 ? std::max(scale.x, scale.z)
                                       : std::max(scale.x, scale.y);
      const float radius = std::max(capsule.radius() * across, kMinimumExtent);
      // The collider's height includes both caps, while Bullet wants only the distance between
      // their centres: height 2 with radius 0.5 gives 1. A height below the diameter gives 0,
      // which is a sphere.
      const float straight = std::max(capsule.height() * along - 2 * radius, 0.0f);
      if (axis == 0) {
        record.shape = std::make_unique<btCapsuleShapeX>(radius, straight);
      } else if (axis == 1) {
        record.shape = std::make_unique<btCapsuleShape>(radius, straight);
      } else {
        record.shape = std::make_unique<btCapsuleShapeZ>(radius, straight);
      }
      break;
    }
    case Collider::Kind::Mesh: {
      auto& meshCollider = static_cast<MeshCollider&>(collider);
      if (record.body) {
        log::warning("mesh collider on '" + name +
                     "' belongs to a rigid body; meshes are static only, so it touches nothing");
        // The shape stays null, which rebuildBody and makeOwnObject both take to mean that there
        // is nothing to add.
        return;
      }
      const auto& vertices = meshCollider.vertices();
      const auto& indices = meshCollider.triangleIndices();
      if (indices.size() < 3) return;  // nothing to touch
      auto mesh = std::make_unique<btTriangleMesh>(true, false);
      // Leftover indices that do not fill a triangle are ignored: eight indices make two
      // triangles.
      for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        auto at = [&](std::size_t k) {
          return toBt(Vec3::scale(vertices[static_cast<std::size_t>(indices[i + k])],
                                  collider.transform().lossyScale()) +
                      offset);
        };
        mesh->addTriangle(at(0), at(1), at(2));
      }
      // The centre is already in the vertices; left in the offset, it would be applied a second
      // time.
      offset = {};
      record.shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
      // The shape keeps only a pointer to the mesh, so the record owns it for as long as the shape
      // lives.
      record.mesh = std::move(mesh);
      break;
    }
    case Collider::Kind::Terrain: {
      auto& terrain = static_cast<TerrainCollider&>(collider);
      if (record.body) {
        log::warning("terrain collider on '" + name +
                     "' belongs to a rigid body; terrain is static only, so it touches nothing");
        return;
      }
      // A grid needs two samples each way to have even one cell.
      if (terrain.columns() < 2 || terrain.rows() < 2) return;
      // Copied into the record because Bullet reads the samples through a pointer and does not
      // copy them.
      record.heights = terrain.heights();
      auto [low, high] = std::minmax_element(record.heights.begin(), record.heights.end());
      const float minHeight = *low, maxHeight = *high;
      auto shape = std::make_unique<btHeightfieldTerrainShape>(
          terrain.columns(), terrain.rows(), record.heights.data(), minHeight, maxHeight, 1, false);
      // Samples lie one unit apart in the shape, so the cell size goes into the scaling. Five
      // columns 2 m apart span 8 m, which Bullet places from -4 to 4, so the offset below adds 4.
      // Heights from 1 to 3 are shifted by 2 in the same way.
      shape->setLocalScaling(
          btVector3(terrain.cellSize() * scale.x, scale.y, terrain.cellSize() * scale.z));
      // Bullet centres the grid on its bounds; our grid starts at the origin.
      offset +=
          Vec3{0.5f * static_cast<float>(terrain.columns() - 1) * terrain.cellSize() * scale.x,
               0.5f * (minHeight + maxHeight) * scale.y,
               0.5f * static_cast<float>(terrain.rows() - 1) * terrain.cellSize() * scale.z};
      record.shape = std::move(shape);
      break;
    }
  }
  record.shapeOffset = btTransform(btQuaternion::getIdentity(), toBt(offset));
  // Inside a compound this pointer is the only link from a child shape back to its collider;
  // colliderOf reads it.
  if (record.shape) record.shape->setUserPointer(&record);
}

void WorldImpl::makeOwnObject(ColliderRecord& record) {
  if (!record.shape) return;
  Collider& collider = *record.collider;
  auto object = std::make_unique<btCollisionObject>();
  object->setCollisionShape(record.shape.get());
  object->setUserPointer(&record);
  object->setUserIndex(kColliderObject);
  object->setUserIndex2(record.body ? static_cast<int>(record.body->id) : 0);
  const WorldPose pose = worldPoseOf(collider.gameObject());
  // The same composition as in syncBeforeStep, where later moves are applied. The pose stored
  // below lets that function skip objects that have not moved.
  object->setWorldTransform(btTransform(toBt(pose.rotation.normalized()), toBt(pose.position)) *
                            record.shapeOffset);
  object->setFriction(collider.friction());
  object->setRestitution(collider.bounciness());
  record.lastPosition = pose.position;
  record.lastRotation = pose.rotation;

  int group, mask;
  if (record.trigger) {
    // Contacts with a trigger are still found, which collectPairs relies on, but they push
    // nothing. A trigger on a body is kinematic because it is moved every time the body moves.
    object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                              (record.body ? btCollisionObject::CF_KINEMATIC_OBJECT
                                           : btCollisionObject::CF_STATIC_OBJECT));
    if (record.body) {
      // A moving trigger meets all groups. A static trigger below leaves out static solids and
      // other static triggers, so two volumes that never move form no pair.
      group = kMovingTriggerGroup;
      mask = kStaticGroup | kStaticTriggerGroup | kDynamicGroup | kKinematicGroup |
             kMovingTriggerGroup;
    } else {
      group = kStaticTriggerGroup;
      mask = kDynamicGroup | kKinematicGroup | kMovingTriggerGroup;
    }
  } else {
    object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    group = kStaticGroup;
    // Leaves out kinematic bodies, whose own mask leaves out static solids: the filter needs both
    // sides to agree, so the masks have to be changed in pairs.
    mask = kDynamicGroup | kMovingTriggerGroup;
  }
  // Static objects sleep, so the world leaves their bounds alone; moving
  // triggers stay awake so they meet sleeping statics.
  object->forceActivationState(record.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  world_.addCollisionObject(object.get(), group, mask);
  record.object = std::move(object);
}

void WorldImpl::removeOwnObject(ColliderRecord& record) {
  if (!record.object) return;
  // The world keeps a raw pointer, so the object is taken out before it is freed.
  world_.removeCollisionObject(record.object.get());
  record.object.reset();
}

ColliderRecord* WorldImpl::colliderOf(const btCollisionObject* object, int childIndex) {
  // The user index has to be read first, since it tells which record type the untyped pointer
  // leads to.
  if (object->getUserIndex() == kColliderObject) {
    return static_cast<ColliderRecord*>(object->getUserPointer());
  }
  auto* body = static_cast<BodyRecord*>(object->getUserPointer());
  // Without solids the body wears its placeholder sphere, which stands for no collider.
  if (!body || body->solidCount == 0 || !body->compound) return nullptr;
  // An index outside the compound, such as -1 when no child was named, matches no collider.
  if (childIndex < 0 || childIndex >= body->compound->getNumChildShapes()) return nullptr;
  return static_cast<ColliderRecord*>(body->compound->getChildShape(childIndex)->getUserPointer());
}

// --- Stepping ---------------------------------------------------------------------

void WorldImpl::syncBeforeStep() {
  for (auto& owned : bodies_) {
    BodyRecord& record = *owned;
    btRigidBody& rigid = *record.rigid;
    const Transform& t = record.body->transform();
    const Vec3 position = t.position();
    const Quat rotation = t.rotation();
    // The stored pose is what the transform read after the last step or sync, so a difference
    // means that it was moved from outside the simulation.
    const bool moved = !(position == record.lastPosition) || !(rotation == record.lastRotation);
    if (moved) {
      const btTransform pose = objectPose(record.body->gameObject()) * centerOfMassFrame(record);
      if (record.body->isKinematic()) {
        // Going through the motion state lets Bullet work out a velocity from the change, so the
        // body pushes what it meets instead of jumping past it.
        record.motion->setWorldTransform(pose);
      } else {
        // A dynamic body is teleported: both transforms are set so that the jump does not count as
        // movement, and its velocity is left as it was.
        rigid.setWorldTransform(pose);
        rigid.setInterpolationWorldTransform(pose);
        world_.updateSingleAabb(&rigid);
      }
      record.lastPosition = position;
      record.lastRotation = rotation;
    }
    // Saved now because the solver changes velocities as it resolves contacts. collectPairs needs
    // the speed of approach, not what is left of it.
    record.preLinear = rigid.getLinearVelocity();
    record.preAngular = rigid.getAngularVelocity();
    record.preCenter = rigid.getCenterOfMassPosition();
  }
  for (std::size_t i = 0; i < colliders_.size(); ++i) {
    ColliderRecord& record = *colliders_[i];
    if (!record.object) continue;
    const WorldPose pose = worldPoseOf(record.collider->gameObject());
    // Only colliders without a body are rebuilt when their scale changes. The rebuild also places
    // the object at its current pose, so the rest of the loop is skipped.
    if (!record.body && !(pose.scale == record.lastScale)) {
      rebuildCollider(record);  // static shapes follow their scale
      continue;
    }
    if (pose.position == record.lastPosition && pose.rotation == record.lastRotation) continue;
    record.object->setWorldTransform(
        btTransform(toBt(pose.rotation.normalized()), toBt(pose.position)) * record.shapeOffset);
    // These objects may be asleep, and the world does not refresh the bounds of sleeping ones.
    // Without this the broadphase would look for them at the old place.
    world_.updateSingleAabb(record.object.get());
    record.lastPosition = pose.position;
    record.lastRotation = pose.rotation;
  }
  updateJoints();
}

void WorldImpl::writeAfterStep() {
  auto write = [](BodyRecord& record) {
    // For a kinematic body the transform is the source of the pose, so nothing is written back.
    if (record.body->isKinematic()) return;
    // Undoes the shift to the centre of mass: an upright body whose centre of mass lies 0.5 below
    // its origin and is simulated at height 2 puts the object at 2.5.
    const btTransform objectFrame =
        record.rigid->getWorldTransform() *
        btTransform(btQuaternion::getIdentity(), toBt(-record.body->centerOfMass()));
    Transform& t = record.body->transform();
    t.setPosition(fromBt(objectFrame.getOrigin()));
    t.setRotation(fromBt(objectFrame.getRotation()).normalized());
    // What the transform now reads, so that only a move by game code counts
    // as a teleport before the next step.
    record.lastPosition = t.position();
    record.lastRotation = t.rotation();
  };
  if (nestedBodies_) {
    // Parents first, so a child's world pose is set under its parent's new one.
    std::vector<BodyRecord*> order;
    for (auto& owned : bodies_) order.push_back(owned.get());
    // Stable, so bodies at equal depth keep their order in bodies_.
    std::stable_sort(order.begin(), order.end(),
                     [](const BodyRecord* a, const BodyRecord* b) { return a->depth < b->depth; });
    for (BodyRecord* record : order) write(*record);
  } else {
    for (auto& owned : bodies_) write(*owned);
  }
}

WorldImpl::Event WorldImpl::exitOf(const Pair& pair) {
  // An exit carries no point, normal or speed, because the contact is over.
  Event event{EventType::TriggerExit, pair.a, pair.b, pair.bodyObjectA, pair.bodyObjectB, {}, {}};
  return event;
}

void WorldImpl::collectPairs() {
  found_.clear();
  const int manifolds = dispatcher_.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* manifold = dispatcher_.getManifoldByIndexInternal(i);
    const int contacts = manifold->getNumContacts();
    // Bullet can keep a manifold for two objects whose bounds overlap while the shapes do not
    // touch; it then has no points.
    if (contacts == 0) continue;
    const btCollisionObject* object0 = manifold->getBody0();
    const btCollisionObject* object1 = manifold->getBody1();
    for (int j = 0; j < contacts; ++j) {
      const btManifoldPoint& point = manifold->getContactPoint(j);
      // For a compound the index names the child, so one manifold between two bodies can yield
      // several collider pairs.
      ColliderRecord* a = colliderOf(object0, point.m_index0);
      ColliderRecord* b = colliderOf(object1, point.m_index1);
      if (!a || !b || a == b) continue;
      const bool trigger = a->trigger || b->trigger;
      // Triggers overlap when the shapes interpenetrate; solids touch within
      // a centimetre (resting contacts hover around zero).
      if (point.getDistance() >= (trigger ? 0.0f : kTouchDistance)) continue;
      btVector3 normalOnB = point.m_normalWorldOnB;  // from b towards a
      btVector3 at = point.getPositionWorldOnB();
      // Puts the smaller id first, as pairKey and Pair expect. The normal must still point from b
      // towards a, so it is reversed, and the point is taken on the surface of the new b.
      if (a->id > b->id) {
        std::swap(a, b);
        normalOnB = -normalOnB;
        at = point.getPositionWorldOnA();
      }
      found_.push_back({pairKey(a->id, b->id), a, b, trigger, at, normalOnB});
    }
  }
  // Sorted by key for the merge below. Being stable, it leaves the first point found for a pair in
  // front, and that is the one kept when the duplicates go.
  std::stable_sort(found_.begin(), found_.end(),
                   [](const Found& x, const Found& y) { return x.key < y.key; });
  found_.erase(std::unique(found_.begin(), found_.end(),
                           [](const Found& x, const Found& y) { return x.key == y.key; }),
               found_.end());

  auto bodyObject = [](const ColliderRecord& record) {
    Rigidbody* body = bodyOf(record);
    // Empty when the body sits on the collider's own object; otherwise that object would be told
    // of the same event twice.
    if (!body || &body->gameObject() == &record.collider->gameObject()) return Ref<GameObject>();
    return Ref<GameObject>(body->gameObject());
  };
  auto velocityAt = [](const ColliderRecord& record, const btVector3& point) {
    if (!record.body) return btVector3(0, 0, 0);
    const BodyRecord& body = *record.body;
    // Linear velocity plus the turning part: a spin of (0, 2, 0) at a point (1, 0, 0) from the
    // centre adds (0, 0, -2).
    return body.preLinear + body.preAngular.cross(point - body.preCenter);
  };

  // Merge the sorted lists: what is only in the old one has ended, what is
  // only in the new one has begun.
  std::vector<Pair> next;
  next.reserve(found_.size());
  std::vector<Event> enters;
  std::size_t i = 0, j = 0;
  while (i < pairs_.size() || j < found_.size()) {
    // With old keys 3 and 7 and new keys 5 and 7, key 3 has ended, 5 has begun, and 7 is in both
    // lists. For 7 neither flag is set, and both lists advance.
    const bool takeOld = j == found_.size() || (i < pairs_.size() && pairs_[i].key < found_[j].key);
    const bool takeNew = i == pairs_.size() || (j < found_.size() && found_[j].key < pairs_[i].key);
    if (takeOld) {
      Pair& old = pairs_[i++];
      // Only triggers report an end; a contact between solids is forgotten without an event.
      if (old.trigger) {
        events_.push_back(exitOf(old));
      }
      continue;
    }
    Found& now = found_[j++];
    if (!takeNew) {
      Pair& old = pairs_[i++];
      // Still the same kind of touch, so the pair is carried over and nobody is told again.
      if (old.trigger == now.trigger) {
        next.push_back(std::move(old));
        continue;
      }
      // A collider turned trigger (or back): the old kind ends.
      if (old.trigger) {
        events_.push_back(exitOf(old));
      }
    }
    Pair pair{now.key,
              now.trigger,
              Ref<Collider>(now.a->collider),
              Ref<Collider>(now.b->collider),
              bodyObject(*now.a),
              bodyObject(*now.b)};
    Event event{now.trigger ? EventType::TriggerEnter : EventType::CollisionEnter,
                pair.a,
                pair.b,
                pair.bodyObjectA,
                pair.bodyObjectB,
                fromBt(now.point),
                fromBt(now.normalOnB.normalized())};
    if (!now.trigger) {
      const btVector3 relative = velocityAt(*now.a, now.point) - velocityAt(*now.b, now.point);
      // Only the part along the normal counts, so a fast slide along a surface reports little and
      // a direct hit its full closing speed.
      event.relativeSpeed = std::fabs(relative.dot(now.normalOnB.normalized()));
    }
    enters.push_back(std::move(event));
    next.push_back(std::move(pair));
  }
  pairs_ = std::move(next);
  // Exits before enters: a vehicle that drives from one puddle straight into
  // the next ends up in the second.
  for (Event& event : enters) events_.push_back(std::move(event));
}

void WorldImpl::queueExitsOf(std::uint32_t id) {
  // Removing the pairs now keeps the next collectPairs from reporting the same exits again. The
  // rest keep their order, so pairs_ stays sorted for the merge.
  std::erase_if(pairs_, [&](const Pair& pair) {
    const auto low = static_cast<std::uint32_t>(pair.key >> 32);
    const auto high = static_cast<std::uint32_t>(pair.key & 0xffffffffu);
    if (low != id && high != id) return false;
    if (pair.trigger) {
      pending_.push_back(exitOf(pair));
    }
    return true;
  });
}

void WorldImpl::step(double seconds) {
  OFFROAD_ASSERT(!locked_, "physics stepped from inside its own step");
  syncBeforeStep();
  // Covers the simulation alone. Events are delivered after it is cleared, so handlers run when
  // Bullet is no longer working on its lists.
  locked_ = true;
  // One step of exactly `seconds`: no sub-steps, no interpolation.
  world_.stepSimulation(static_cast<btScalar>(seconds), 0);
  locked_ = false;
  writeAfterStep();
  world_.updateAabbs();  // raycasts between steps see the bodies where they are

  events_.clear();
  // Exits queued since the last step come first in the list; collectPairs then appends the new
  // exits and, after those, the enters.
  events_.swap(pending_);
  collectPairs();
  std::vector<Event> events;
  // Moved to a local list, so that nothing a handler sets off can change it while it is being
  // walked.
  events.swap(events_);
  deliver(events);
}

void WorldImpl::deliver(std::vector<Event>& events) {
  for (const Event& event : events) {
    // Both colliders are told, each with the other one as its partner. The Refs are read anew for
    // each side, so a collider destroyed by the first call is noticed before the second.
    deliverSide(event, true);
    deliverSide(event, false);
  }
}

void WorldImpl::deliverSide(const Event& event, bool sideA) {
  Collider* self = (sideA ? event.a : event.b).get();
  Collider* other = (sideA ? event.b : event.a).get();
  if (!self || !other) return;  // one of them was destroyed meanwhile
  // The second entry is null when the collider has no body or shares its object with it, and is
  // then skipped.
  GameObject* recipients[2] = {&self->gameObject(),
                               (sideA ? event.bodyObjectA : event.bodyObjectB).get()};
  Collision collision;
  if (event.type == EventType::CollisionEnter) {
    collision.other = &other->gameObject();
    collision.collider = other;
    collision.rigidbody = other->attachedRigidbody();
    collision.point = event.point;
    // The stored normal points from b towards a. Reversed for b, it points from the other collider
    // towards the receiver on both sides.
    collision.normal = sideA ? event.normal : -event.normal;
    collision.relativeSpeed = event.relativeSpeed;
  }
  for (GameObject* object : recipients) {
    if (!object || !object->alive()) continue;
    const std::size_t count = object->components().size();
    // The count is taken beforehand, so components added by a handler do not get this event. The
    // current size is checked too, in case a handler removed some.
    for (std::size_t k = 0; k < count && k < object->components().size(); ++k) {
      Component& c = *object->components()[k];
      if (!c.isActiveAndEnabled()) continue;
      switch (event.type) {
        case EventType::TriggerEnter:
          detail::guarded(c, "onTriggerEnter", [&] { c.onTriggerEnter(*other); });
          break;
        case EventType::TriggerExit:
          detail::guarded(c, "onTriggerExit", [&] { c.onTriggerExit(*other); });
          break;
        case EventType::CollisionEnter:
          detail::guarded(c, "onCollisionEnter", [&] { c.onCollisionEnter(collision); });
          break;
      }
    }
  }
}

// --- Ray casts --------------------------------------------------------------------

namespace {

struct RayFilter {
  const RaycastQuery& query;
  RayIgnore ignore;  // bodies whose colliders the ray passes through

  bool acceptsObject(const btCollisionObject* object) const {
    // This test rules out whole objects before any shape is cast. The layer has to wait for
    // accepts, since each child of a compound can be on a layer of its own.
    if (object->getUserIndex() == kBodyObject) {
      auto* body = static_cast<const BodyRecord*>(object->getUserPointer());
      if (body->solidCount == 0) return false;
    } else if (static_cast<const ColliderRecord*>(object->getUserPointer())->trigger &&
               query.triggers == QueryTriggers::Ignore) {
      return false;
    }
    const int owner = object->getUserIndex2();
    return owner == 0 || !ignore.contains(owner);
  }
  ColliderRecord* accepts(const btCollisionWorld::LocalRayResult& result) const {
    // For a compound Bullet puts the child's index in this field. For an object of a single
    // collider, colliderOf does not look at it.
    const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
    ColliderRecord* record = WorldImpl::colliderOf(result.m_collisionObject, child);
    if (!record) return nullptr;
    const int layer = record->collider->gameObject().layer();
    // A mask of 5, binary 101, lets through layers 0 and 2. A layer outside 0 to 31 has no bit and
    // is not hit.
    if (layer < 0 || layer > 31 || !((static_cast<unsigned>(query.layerMask) >> layer) & 1u)) {
      return nullptr;
    }
    return record;
  }
};

bool prepareRay(const RaycastQuery& query, btVector3& from, btVector3& to, float& length) {
  const Vec3 direction = query.direction.normalized();
  // A direction too short to normalise is refused. Writing the distance test this way round also
  // refuses a NaN.
  if (direction.length() < 0.5f || !(query.maxDistance > 0)) return false;
  // The cap keeps the end point finite even when the caller asks for an infinite distance.
  length = std::min(query.maxDistance, 1e6f);
  from = toBt(query.origin);
  to = toBt(query.origin + direction * length);
  return true;
}

RaycastHit makeHit(ColliderRecord& record, const btVector3& from, const btVector3& to,
                   btScalar fraction, const btVector3& normal, float length) {
  RaycastHit hit;
  hit.point = fromBt(from.lerp(to, fraction));
  hit.normal = fromBt(normal.normalized());
  // The fraction runs from 0 at the origin to 1 at the end: 0.25 on a 40 m ray is 10 m.
  hit.distance = fraction * length;
  hit.collider = record.collider;
  hit.rigidbody = bodyOf(record);
  return hit;
}

// Every object whose bounds the ray crosses.
struct Candidates : btBroadphaseRayCallback {
  Candidates(const btVector3& from, const btVector3& to) {
    btVector3 direction = (to - from).normalized();
    for (int i = 0; i < 3; ++i) {
      // Fills the fields that Bullet's tree walk reads. A large number takes the place of the
      // division when the ray does not move along an axis.
      m_rayDirectionInverse[i] = direction[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / direction[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = direction.dot(to - from);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    // Only collected here and tested later by castRay; returning true lets the walk go on.
    objects.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
  std::vector<btCollisionObject*> objects;
};

// Where a ray enters a box, exactly (Bullet's convex cast loses large boxes,
// such as a ground slab). A ray that starts inside does not hit it.
bool rayEntersBox(const btBoxShape& box, const btTransform& pose, const btVector3& from,
                  const btVector3& to, btScalar& fraction, btVector3& normal) {
  // In the box's own frame the faces lie at plus and minus half on each axis. The direction is not
  // normalised, so the times found below are fractions of the ray.
  const btTransform inverse = pose.inverse();
  const btVector3 a = inverse * from;
  const btVector3 d = inverse * to - a;
  const btVector3 half = box.getHalfExtentsWithMargin();
  btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    // The ray runs parallel to these two faces: it either misses the box or is not limited by this
    // axis.
    if (std::fabs(d[i]) < 1e-12f) {
      if (a[i] < -half[i] || a[i] > half[i]) return false;
      continue;
    }
    // With half 1, a start at -3 and a movement of 4, the ray enters at (-1 + 3) / 4 = 0.5 and
    // leaves at (1 + 3) / 4 = 1.
    btScalar t0 = (-half[i] - a[i]) / d[i];
    btScalar t1 = (half[i] - a[i]) / d[i];
    if (t0 > t1) std::swap(t0, t1);
    // The ray is inside once it has passed the last of the entry faces, so the latest entry gives
    // both the fraction and the face that was hit.
    if (t0 > enter) {
      enter = t0;
      axis = i;
    }
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  // A negative entry means the ray starts inside or past the box, and one above 1 that it ends
  // before it. No axis at all means a ray without length.
  if (axis < 0 || enter < 0 || enter > 1) return false;
  btVector3 local(0, 0, 0);
  // The face that was hit looks back against the ray's movement.
  local[axis] = d[axis] > 0 ? -1 : 1;
  normal = pose.getBasis() * local;
  fraction = enter;
  return true;
}

struct RayHit {
  ColliderRecord* record;
  btScalar fraction;
  btVector3 normal;
};

// Runs the ray through every candidate: own boxes exactly, everything else
// (compounds of bodies, spheres, meshes, terrain) through Bullet.
template <class Report>
void castRay(btBroadphaseInterface& broadphase, const RayFilter& filter, const btVector3& from,
             const btVector3& to, Report&& report) {
  Candidates candidates(from, to);
  broadphase.rayTest(from, to, candidates);
  const btTransform fromPose(btQuaternion::getIdentity(), from);
  const btTransform toPose(btQuaternion::getIdentity(), to);
  for (btCollisionObject* object : candidates.objects) {
    if (!filter.acceptsObject(object)) continue;
    const btCollisionShape* shape = object->getCollisionShape();
    // Only a box with its own object takes the exact path; a box on a body is a child of the
    // compound and goes through Bullet.
    if (object->getUserIndex() == kColliderObject && shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      btScalar fraction;
      btVector3 normal;
      if (!rayEntersBox(*static_cast<const btBoxShape*>(shape), object->getWorldTransform(), from,
                        to, fraction, normal)) {
        continue;
      }
      // Wrapped as a Bullet result only so that the same layer test applies to both paths.
      btCollisionWorld::LocalRayResult result(object, nullptr, normal, fraction);
      if (ColliderRecord* record = filter.accepts(result)) report(RayHit{record, fraction, normal});
      continue;
    }
    struct Single : btCollisionWorld::RayResultCallback {
      Single(const RayFilter& filter, Report& report) : filter(filter), report(report) {
        // Has Bullet use its GJK caster for convex shapes in place of its default one.
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
      }
      btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                               bool normalInWorld) override {
        ColliderRecord* record = filter.accepts(result);
        // Handing back the unchanged fraction does not shorten the ray, so a collider on a masked
        // layer cannot hide one behind it.
        if (!record) return m_closestHitFraction;
        const btVector3 normal = normalInWorld
                                     ? result.m_hitNormalLocal
                                     : result.m_collisionObject->getWorldTransform().getBasis() *
                                           result.m_hitNormalLocal;
        report(RayHit{record, result.m_hitFraction, normal});
        // The ray is not shortened after a hit either: raycastAll needs the further ones, and
        // raycast picks the nearest itself.
        return m_closestHitFraction;
      }
      const RayFilter& filter;
      Report& report;
    } single(filter, report);
    btCollisionWorld::rayTestSingle(fromPose, toPose, object, shape, object->getWorldTransform(),
                                    single);
  }
}

}  // namespace

bool WorldImpl::raycast(const RaycastQuery& query, RaycastHit& hit) const {
  btVector3 from, to;
  float length = 0;
  if (!prepareRay(query, from, to, length)) return false;
  const RayFilter filter{query, rayIgnoreIds(query.ignore)};
  bool found = false;
  // Fraction 2 lies beyond the end of the ray; the record stays null until found is set.
  RayHit best{nullptr, 2, btVector3(0, 1, 0)};
  castRay(broadphase_, filter, from, to, [&](const RayHit& h) {
    // Ties go to the first collider registered, so the answer never depends
    // on the order Bullet visits them in.
    if (!found || h.fraction < best.fraction ||
        (h.fraction == best.fraction && h.record->id < best.record->id)) {
      best = h;
      found = true;
    }
  });
  // On a miss the caller's hit is left as it was.
  if (!found) return false;
  hit = makeHit(*best.record, from, to, best.fraction, best.normal, length);
  return true;
}

std::vector<RaycastHit> WorldImpl::raycastAll(const RaycastQuery& query) const {
  std::vector<RaycastHit> hits;
  btVector3 from, to;
  float length = 0;
  if (!prepareRay(query, from, to, length)) return hits;
  const RayFilter filter{query, rayIgnoreIds(query.ignore)};
  std::vector<RayHit> found;
  castRay(broadphase_, filter, from, to, [&](const RayHit& h) { found.push_back(h); });
  // Nearest first, and at equal distance the collider registered earlier, the same rule raycast
  // uses for its single answer.
  std::sort(found.begin(), found.end(), [](const RayHit& a, const RayHit& b) {
    return a.fraction < b.fraction || (a.fraction == b.fraction && a.record->id < b.record->id);
  });
  for (const RayHit& h : found) {
    hits.push_back(makeHit(*h.record, from, to, h.fraction, h.normal, length));
  }
  return hits;
}

}  // namespace physics_detail
}  // namespace engine
