/*
 * Runs the physics step and reports what it found: a thin public class forwards to the
 * implementation, whose step carries moved game transforms into Bullet, simulates, writes the
 * results back, then turns contacts into enter and exit callbacks. Change stamps and last-seen
 * poses, shared by the two syncing halves, tell a move by game code from one the step itself
 * wrote. Contact pairs are remembered from step to step in key order, so a merge with the newly
 * found ones shows what began and what ended. Callbacks run last, with the world unlocked and the
 * events in a list of their own.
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

// The engine must outlive this object: it is reached through the implementation, which as a member
// still exists while this body runs.
PhysicsWorld::~PhysicsWorld() { impl_->engine().removeFixedStepSystem(*this); }

void PhysicsWorld::fixedStep(double seconds) { impl_->step(seconds); }
Vec3 PhysicsWorld::gravity() const { return impl_->gravity(); }
void PhysicsWorld::setGravity(Vec3 gravity) { impl_->setGravity(gravity); }
void PhysicsWorld::setLayersCollide(int a, int b, bool collide) {
  impl_->setLayersCollide(a, b, collide);
}
bool PhysicsWorld::layersCollide(int a, int b) const { return impl_->layersCollide(a, b); }
bool PhysicsWorld::raycast(const RaycastQuery& query, RaycastHit& hit) const {
  return impl_->raycast(query, hit);
}
// Settings of the query that have no parameter here keep the defaults of RaycastQuery.
bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                           int layerMask) const {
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
// True only while Bullet itself is stepping; the callbacks delivered at the end of a step already
// see false.
bool PhysicsWorld::locked() const { return impl_->locked(); }
int PhysicsWorld::bodyCount() const { return impl_->bodyCount(); }
int PhysicsWorld::colliderCount() const { return impl_->colliderCount(); }
int PhysicsWorld::overlapCount() const { return impl_->overlapCount(); }

namespace physics_detail {

namespace {

// Solid colliders count as touching once a contact point is closer than this.
constexpr float kTouchDistance = 0.01f;  // metres

// The smaller id fills the upper 32 bits, so the order of the arguments doesn't matter: ids 7 and
// 3 give (3 << 32) | 7 either way. queueExitsOf takes the key apart again by the same layout.
std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) {
  return (static_cast<std::uint64_t>(std::min(a, b)) << 32) | std::max(a, b);
}

}  // namespace

// Both sides must accept each other: each object's group has to be in the other's mask.
// meetStaticTriggers asks the same filter by hand, since Bullet never sees the pairs of the
// trigger tree.
bool WorldImpl::Filter::needBroadphaseCollision(btBroadphaseProxy* proxy0,
                                                btBroadphaseProxy* proxy1) const {
  if (!(proxy0->m_collisionFilterGroup & proxy1->m_collisionFilterMask) ||
      !(proxy1->m_collisionFilterGroup & proxy0->m_collisionFilterMask)) {
    return false;
  }
  // A body never meets its own colliders (its triggers follow it).
  auto* a = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
  auto* b = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
  const int ownerA = a->getUserIndex2(), ownerB = b->getUserIndex2();
  // Zero means no owner, so two ownerless objects may still meet; only an equal, non-zero owner
  // rules a pair out.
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
  world_.getPairCache()->setOverlapFilterCallback(&filter_);
  // The last argument makes this a callback before the tick rather than after it, and passing this
  // stores the world as the user info that beforeBulletStep casts back.
  world_.setInternalTickCallback(&WorldImpl::beforeBulletStep, this, true);
  dispatcher_.setNearCallback(&WorldImpl::nearCallback);
}

// Runs inside stepSimulation, once Bullet has taken the kinematic poses from their motion states,
// so the static triggers are tested against where those bodies are now.
void WorldImpl::beforeBulletStep(btDynamicsWorld* world, btScalar) {
  static_cast<WorldImpl*>(world->getWorldUserInfo())->meetStaticTriggers();
}

// Takes things down in order of dependence: pair algorithms go back to the dispatcher, then joints
// go before the bodies they hold, and colliders before bodies. Every component's record_ is
// cleared, since a component that outlives this world would otherwise point at a freed record.
WorldImpl::~WorldImpl() {
  // Normally empty: the engine ends every object before its physics.
  for (TriggerPair& pair : triggerPairs_) releaseTriggerPair(pair);
  for (auto& record : joints_) {
    dropJoint(*record);
    record->joint->record_ = nullptr;
  }
  for (auto& record : colliders_) {
    // An object in the trigger tree was never added to Bullet's world, so it has to leave by the
    // tree it is in. A record without an object has nothing to take out.
    if (record->inTriggerTree) {
      triggerTree_.destroyProxy(record->object->getBroadphaseHandle(), &dispatcher_);
    } else if (record->object) {
      world_.removeCollisionObject(record->object.get());
    }
    record->collider->record_ = nullptr;
  }
  for (auto& record : bodies_) {
    if (record->rigid) world_.removeRigidBody(record->rigid.get());
    record->body->record_ = nullptr;
  }
}

// --- Poses ------------------------------------------------------------------------

btTransform WorldImpl::objectPose(const GameObject& object) const {
  // Scale is left out because a Bullet transform holds only rotation and position; shapes carry
  // the scale instead.
  const Transform& t = object.transform();
  return btTransform(toBt(t.rotation().normalized()), toBt(t.position()));
}

// Bullet places a body by its centre of mass, so an object pose is multiplied by this frame to get
// the body pose. An unrotated object at height 1 with its centre at -0.5 gives a body at height
// 0.5; writeAfterStep applies the negated offset to get back.
btTransform WorldImpl::centerOfMassFrame(const BodyRecord& record) const {
  return btTransform(btQuaternion::getIdentity(), toBt(record.body->centerOfMass()));
}

// --- Stepping ---------------------------------------------------------------------

void WorldImpl::moveOwnObject(ColliderRecord& record, const WorldPose& pose) {
  // The comparison is exact on purpose: an object that has not moved costs no bounds update. Scale
  // is not looked at here, so a caller that cares must check it first, as syncStatics does.
  if (pose.position == record.lastPosition && pose.rotation == record.lastRotation) return;
  record.object->setWorldTransform(
      btTransform(toBt(pose.rotation.normalized()), toBt(pose.position)) * record.shapeOffset);
  // The bounds live in one of two trees, and neither follows the new transform by itself; a stale
  // box would make lookups miss the object.
  if (record.inTriggerTree) {
    updateTriggerBounds(record);
  } else {
    world_.updateSingleAabb(record.object.get());
  }
  record.lastPosition = pose.position;
  record.lastRotation = pose.rotation;
}

// Brings moved static colliders up to date, group by group, skipping unchanged ones by their
// change stamps. Regrouping and rebuilding wait until the walk is over, because they may change
// the very lists being walked.
void WorldImpl::syncStatics() {
  regroup_.clear();
  rescale_.clear();
  for (std::size_t g = 0; g < staticGroups_.size(); ++g) {
    StaticGroup& group = *staticGroups_[g];
    const GameObject* root = group.root.get();
    // One comparison spares a whole hierarchy. With the last sync at 40, a stamp of 40 is already
    // dealt with and 41 is new. A group whose root is gone or absent is gone through in full every
    // time.
    if (root && root->transform().subtreeChangedAt() <= staticsSyncedAt_) continue;
    for (ColliderRecord* record : group.members) {
      const GameObject& object = record->collider->gameObject();
      if (root && object.transform().worldChangedAt() <= staticsSyncedAt_) continue;
      const WorldPose pose = worldPoseOf(object);
      if (!(pose.scale == record->lastScale)) {
        rescale_.push_back(record);  // static shapes follow their scale
        continue;
      }
      moveOwnObject(*record, pose);
      const GameObject* top = &object;
      while (top->parent()) top = top->parent();
      // The collider now hangs under another topmost object, whose stamps are the ones that will
      // tell of its later moves, so it must be listed afresh.
      if (top != root) regroup_.push_back(record);
    }
  }
  staticsSyncedAt_ = Transform::changeCount();
  for (ColliderRecord* record : regroup_) {
    unlistOwnObject(*record);
    listOwnObject(*record);
  }
  for (ColliderRecord* record : rescale_) rebuildCollider(*record);
}

// Carries game-side changes into Bullet before the step. Every body is visited even if nothing
// moved it, because its velocities must be recorded each time.
void WorldImpl::syncBeforeStep() {
  for (auto& owned : bodies_) {
    BodyRecord& record = *owned;
    btRigidBody& rigid = *record.rigid;
    const Transform& t = record.body->transform();
    // Only a transform changed since the last step can have been moved.
    if (t.worldChangedAt() > bodiesSyncedAt_) {
      const Vec3 position = t.position();
      const Quat rotation = t.rotation();
      // A newer stamp alone doesn't prove a move, so the pose is compared too; a body left where
      // the last step put it keeps Bullet's own, unrounded transform.
      if (!(position == record.lastPosition) || !(rotation == record.lastRotation)) {
        const btTransform pose = objectPose(record.body->gameObject()) * centerOfMassFrame(record);
        if (record.body->isKinematic()) {
          // Bullet reads a kinematic body's pose from its motion state during the step and works
          // out its velocity from the change, so it can push what it meets. Setting the transform
          // directly would lose that motion.
          record.motion->setWorldTransform(pose);
        } else {
          rigid.setWorldTransform(pose);
          // The interpolation pose is set as well, so that nothing of the old place remains after
          // a teleport. The bounds follow by hand, as Bullet refreshes only awake bodies here.
          rigid.setInterpolationWorldTransform(pose);
          world_.updateSingleAabb(&rigid);
        }
        record.lastPosition = position;
        record.lastRotation = rotation;
      }
    }
    // Kept from before the solver runs: afterwards a contact has already taken away the approach
    // speed that collectPairs wants to report.
    record.preLinear = rigid.getLinearVelocity();
    record.preAngular = rigid.getAngularVelocity();
    record.preCenter = rigid.getCenterOfMassPosition();
  }
  for (ColliderRecord* record : followers_) {
    moveOwnObject(*record, worldPoseOf(record->collider->gameObject()));
  }
  syncStatics();
  updateJoints();
}

// Copies the simulated poses to the transforms. Kinematic bodies are passed over, since there the
// transform leads and the body follows.
void WorldImpl::writeAfterStep() {
  auto write = [](BodyRecord& record) {
    if (record.body->isKinematic()) return;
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
    // Parents first, so a child's world pose is set under its parent's new
    // one. The order is made again only when bodies come or go.
    if (writeOrder_.empty()) {
      for (auto& owned : bodies_) writeOrder_.push_back(owned.get());
      std::stable_sort(
          writeOrder_.begin(), writeOrder_.end(),
          [](const BodyRecord* a, const BodyRecord* b) { return a->depth < b->depth; });
    }
    for (BodyRecord* record : writeOrder_) write(*record);
  } else {
    for (auto& owned : bodies_) write(*owned);
  }
  // What the step wrote is where the bodies are: not a move by game code.
  bodiesSyncedAt_ = Transform::changeCount();
}

// The type is fixed, so callers must first check that the pair is a trigger pair. Point and normal
// stay zero, and the references are copied so the event can outlast the pair.
WorldImpl::Event WorldImpl::exitOf(const Pair& pair) {
  Event event{EventType::TriggerExit, pair.a, pair.b, pair.bodyObjectA, pair.bodyObjectB, {}, {}};
  return event;
}

// Reduces all contact points to one entry per collider pair and compares them with the previous
// step's pairs. Needs pairs_ sorted by key, and leaves it so.
void WorldImpl::collectPairs() {
  found_.clear();
  const int manifolds = dispatcher_.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* manifold = dispatcher_.getManifoldByIndexInternal(i);
    const int contacts = manifold->getNumContacts();
    if (contacts == 0) continue;
    const btCollisionObject* object0 = manifold->getBody0();
    const btCollisionObject* object1 = manifold->getBody1();
    for (int j = 0; j < contacts; ++j) {
      const btManifoldPoint& point = manifold->getContactPoint(j);
      // A body may be made of several colliders, so the contact's child index is needed to tell
      // which of them was touched.
      ColliderRecord* a = colliderOf(object0, point.m_index0);
      ColliderRecord* b = colliderOf(object1, point.m_index1);
      if (!a || !b || a == b) continue;
      const bool trigger = a->trigger || b->trigger;
      // Triggers overlap when the shapes interpenetrate; solids touch within
      // a centimetre (resting contacts hover around zero).
      if (point.getDistance() >= (trigger ? 0.0f : kTouchDistance)) continue;
      btVector3 normalOnB = point.m_normalWorldOnB;  // from b towards a
      btVector3 at = point.getPositionWorldOnB();
      // The lower id always becomes a, as in the key, so an event's sides don't depend on Bullet's
      // order. The normal is turned and the point taken from the other surface, so both still
      // refer to b.
      if (a->id > b->id) {
        std::swap(a, b);
        normalOnB = -normalOnB;
        at = point.getPositionWorldOnA();
      }
      found_.push_back({pairKey(a->id, b->id), a, b, trigger, at, normalOnB});
    }
  }
  // Many points can share a key, and only the first survives. The stable sort keeps them in the
  // order found, so which contact gives the event its point and normal is repeatable.
  std::stable_sort(found_.begin(), found_.end(),
                   [](const Found& x, const Found& y) { return x.key < y.key; });
  found_.erase(std::unique(found_.begin(), found_.end(),
                           [](const Found& x, const Found& y) { return x.key == y.key; }),
               found_.end());

  auto bodyObject = [](const ColliderRecord& record) {
    Rigidbody* body = bodyOf(record);
    // Left empty when the body sits on the collider's own object; otherwise deliverSide would call
    // that object twice.
    if (!body || &body->gameObject() == &record.collider->gameObject()) return Ref<GameObject>();
    return Ref<GameObject>(body->gameObject());
  };
  // Velocity of a point on a moving body: the linear part plus spin cross the arm from the centre
  // of mass. A collider without a body counts as standing still.
  auto velocityAt = [](const ColliderRecord& record, const btVector3& point) {
    if (!record.body) return btVector3(0, 0, 0);
    const BodyRecord& body = *record.body;
    return body.preLinear + body.preAngular.cross(point - body.preCenter);
  };

  // Merge the sorted lists: what is only in the old one has ended, what is
  // only in the new one has begun.
  std::vector<Pair>& next = nextPairs_;
  std::vector<Event>& enters = enters_;
  next.clear();
  enters.clear();
  std::size_t i = 0, j = 0;
  // With old keys 1 and 4 and new keys 4 and 6, key 1 ends, 4 goes on and 6 begins. When neither
  // flag is set the keys are equal, and both positions must move on.
  while (i < pairs_.size() || j < found_.size()) {
    const bool takeOld = j == found_.size() || (i < pairs_.size() && pairs_[i].key < found_[j].key);
    const bool takeNew = i == pairs_.size() || (j < found_.size() && found_[j].key < pairs_[i].key);
    if (takeOld) {
      Pair& old = pairs_[i++];
      // Only triggers report an end; solid contacts are dropped silently.
      if (old.trigger) {
        events_.push_back(exitOf(old));
      }
      continue;
    }
    Found& now = found_[j++];
    if (!takeNew) {
      Pair& old = pairs_[i++];
      if (old.trigger == now.trigger) {
        // A pair that goes on raises no event and is carried over as it was, references included.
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
      // Only motion along the normal counts: a body falling at 3 m/s onto a still floor gives 3,
      // however fast it also slides sideways.
      event.relativeSpeed = std::fabs(relative.dot(now.normalOnB.normalized()));
    }
    enters.push_back(std::move(event));
    next.push_back(std::move(pair));
  }
  pairs_.swap(next);
  next.clear();  // what it still holds has moved, or ended
  // Exits before enters: a vehicle that drives from one puddle straight into
  // the next ends up in the second.
  for (Event& event : enters) events_.push_back(std::move(event));
  enters.clear();
}

// Ends all pairs of one collider at once, outside the merge. The exits wait in pending_ for the
// next step, and erasing keeps the remaining pairs in key order, which the merge relies on.
void WorldImpl::queueExitsOf(std::uint32_t id) {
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
  locked_ = true;
  // One step of exactly `seconds`: no sub-steps, no interpolation.
  world_.stepSimulation(static_cast<btScalar>(seconds), 0);
  locked_ = false;
  writeAfterStep();
  world_.updateAabbs();  // raycasts between steps see the bodies where they are

  // Exits queued since the last step go first, ahead of those collectPairs adds behind them.
  events_.clear();
  events_.swap(pending_);
  collectPairs();
  // Moved to a local list so that nothing a handler sets off can alter the list being walked.
  std::vector<Event> events;
  events.swap(events_);
  deliver(events);
}

void WorldImpl::deliver(std::vector<Event>& events) {
  for (const Event& event : events) {
    deliverSide(event, true);
    deliverSide(event, false);
  }
}

// Tells one side of a pair about the other: first the collider's own object, then its body's
// object if that is a different one.
void WorldImpl::deliverSide(const Event& event, bool sideA) {
  Collider* self = (sideA ? event.a : event.b).get();
  Collider* other = (sideA ? event.b : event.a).get();
  if (!self || !other) return;  // one of them was destroyed meanwhile
  GameObject* recipients[2] = {&self->gameObject(),
                               (sideA ? event.bodyObjectA : event.bodyObjectB).get()};
  Collision collision;
  if (event.type == EventType::CollisionEnter) {
    collision.other = &other->gameObject();
    collision.collider = other;
    collision.rigidbody = other->attachedRigidbody();
    collision.point = event.point;
    // The stored normal points from b towards a, so turning it for side b makes it point towards
    // the receiver on both sides.
    collision.normal = sideA ? event.normal : -event.normal;
    collision.relativeSpeed = event.relativeSpeed;
  }
  for (GameObject* object : recipients) {
    if (!object || !object->alive()) continue;
    const std::size_t count = object->components().size();
    // Handlers may add or remove components. The count taken beforehand leaves newcomers out of
    // this event, and the second test stops the index from running past a list that has shrunk.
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

}  // namespace physics_detail
}  // namespace engine
