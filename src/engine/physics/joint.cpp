/*
 * Keeps a Bullet point-to-point constraint in step with each enabled joint. Enabling registers a
 * record with the world, and disabling or destroying the joint removes it. The record outlives its
 * constraint, which comes and goes as the two bodies enter and leave the simulation. updateJoints
 * decides this when a joint is added and before each step, while a leaving body drops its
 * constraints at once through dropJointsOf. Ray casts read the same list to find bodies joined
 * without collisions.
 */
#include "engine/physics/joint.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics/detail/world_impl.h"

namespace engine {

Joint::Joint(const Joint& other)
    : Component(other),
      connectedBody(other.connectedBody),
      anchor(other.anchor),
      connectedAnchor(other.connectedAnchor),
      enableCollision(other.enableCollision) {}

// The record holds a raw pointer to this joint, so it must not outlive it. After an ordinary
// onDisable record_ is already null and nothing is left to do.
Joint::~Joint() {
  if (record_) record_->world->removeJoint(*this);
}

Rigidbody* Joint::body() const {
  return hasGameObject() ? gameObject().getComponent<Rigidbody>() : nullptr;
}

bool Joint::connected() const { return record_ != nullptr && record_->constraint != nullptr; }

void Joint::onEnable() { engine().physics().impl().addJoint(*this); }

void Joint::onDisable() {
  if (record_) record_->world->removeJoint(*this);
}

int PhysicsWorld::jointCount() const { return impl_->jointCount(); }

namespace physics_detail {

namespace {

// A point of a body's object frame (metres, before the object's scale) in
// the frame Bullet keeps the body in: its centre of mass, turned as the object.
btVector3 pivotIn(const Rigidbody& body, Vec3 anchor) {
  // The anchor is scaled but the centre of mass is not: anchor (1, 0, 0) at scale 2 with the
  // centre of mass at (0, 0.5, 0) gives (2, -0.5, 0).
  return toBt(Vec3::scale(anchor, body.transform().lossyScale()) - body.centerOfMass());
}

}  // namespace

void WorldImpl::addJoint(Joint& joint) {
  if (joint.record_) return;
  auto owned = std::make_unique<JointRecord>();
  owned->world = this;
  owned->joint = &joint;
  owned->index = joints_.size();
  joint.record_ = owned.get();
  joints_.push_back(std::move(owned));
  // Bodies that are already simulated are held from now on (ray casts and
  // the next step see it).
  updateJoints();
}

void WorldImpl::removeJoint(Joint& joint) {
  JointRecord* record = joint.record_;
  if (!record) return;
  dropJoint(*record);
  joint.record_ = nullptr;
  // Keep the enabling order: the solver takes the constraints in it.
  const std::size_t index = record->index;
  // The erase frees the record, which is why its index was copied first. Later records move down
  // by one and get their indexes rewritten.
  joints_.erase(joints_.begin() + static_cast<std::ptrdiff_t>(index));
  for (std::size_t i = index; i < joints_.size(); ++i) joints_[i]->index = i;
}

int WorldImpl::jointCount() const {
  return static_cast<int>(std::count_if(joints_.begin(), joints_.end(), [](const auto& record) {
    return record->constraint != nullptr;
  }));
}

void WorldImpl::updateJoints() {
  for (auto& owned : joints_) {
    JointRecord& record = *owned;
    Joint& joint = *record.joint;
    Rigidbody* own = joint.body();
    Rigidbody* other = joint.connectedBody.get();
    if (!own || own == other) {
      if (!record.warned) {
        log::warning("joint on '" + joint.gameObject().path() + "': " +
                     (own ? std::string("is connected to its own rigid body")
                          : std::string("its object has no rigid body")) +
                     "; it holds nothing");
        record.warned = true;
      }
      dropJoint(record);
      continue;
    }
    record.warned = false;
    if (other) record.hadConnectedBody = true;
    BodyRecord* a = own->record_;
    BodyRecord* b = other ? other->record_ : nullptr;
    // With a connected body, both bodies need a record. Without one, the own body is enough,
    // unless a connected body was seen before: then the joint stays empty instead of snapping to a
    // point of the world.
    const bool ready = a && (other ? b != nullptr : !record.hadConnectedBody);
    if (!ready) {
      dropJoint(record);
      continue;
    }
    const btVector3 pivotA = pivotIn(*own, joint.anchor);
    const btVector3 pivotB =
        b ? pivotIn(*other, joint.connectedAnchor) : toBt(joint.connectedAnchor);
    // The pivots already contain scale and centre of mass, so a change to either rebuilds the
    // constraint as well.
    if (record.constraint && record.a == a && record.b == b && record.pivotA == pivotA &&
        record.pivotB == pivotB && record.collide == joint.enableCollision) {
      continue;
    }
    dropJoint(record);
    buildJoint(record, *a, b, pivotA, pivotB);
  }
}

void WorldImpl::buildJoint(JointRecord& record, BodyRecord& a, BodyRecord* b,
                           const btVector3& pivotA, const btVector3& pivotB) {
  std::unique_ptr<btPoint2PointConstraint> constraint;
  switch (record.joint->kind()) {
    case Joint::Kind::Ball:
      if (b) {
        constraint = std::make_unique<btPoint2PointConstraint>(*a.rigid, *b->rigid, pivotA, pivotB);
      } else {
        constraint = std::make_unique<btPoint2PointConstraint>(*a.rigid, pivotA);
        // The one-body constructor puts pivot B where the body's own pivot is now, so the wanted
        // world point has to be set over it.
        constraint->setPivotB(pivotB);
      }
      break;
  }
  record.collide = record.joint->enableCollision;
  // Bullet's flag says whether to disable collisions between the two, the opposite of
  // enableCollision.
  world_.addConstraint(constraint.get(), !record.collide);
  if (!record.collide && b) {
    // Contacts the two already had would linger in their pair's cache; drop
    // the body's pairs so that they start afresh without each other.
    if (btBroadphaseProxy* proxy = a.rigid->getBroadphaseHandle()) {
      broadphase_.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &dispatcher_);
    }
  }
  record.constraint = std::move(constraint);
  record.a = &a;
  record.b = b;
  record.pivotA = pivotA;
  record.pivotB = pivotB;
}

void WorldImpl::dropJoint(JointRecord& record) {
  if (!record.constraint) return;
  // The world holds a raw pointer to the constraint, so it must let go before the constraint is
  // freed.
  world_.removeConstraint(record.constraint.get());
  record.constraint.reset();
  record.a = nullptr;
  record.b = nullptr;
  record.pivotA = record.pivotB = btVector3(0, 0, 0);
}

void WorldImpl::dropJointsOf(const BodyRecord& body) {
  for (auto& record : joints_) {
    if (record->a == &body || record->b == &body) dropJoint(*record);
  }
}

RayIgnore WorldImpl::rayIgnoreIds(const Rigidbody* ignore) const {
  RayIgnore ids;
  if (!ignore || !ignore->record_) return ids;
  const BodyRecord* body = ignore->record_;
  ids.add(static_cast<int>(body->id));
  for (const auto& record : joints_) {
    // A joint to the world has no second body to add, and one that lets its bodies collide hides
    // neither from the ray.
    if (!record->constraint || record->collide || !record->b) continue;
    if (record->a == body) ids.add(static_cast<int>(record->b->id));
    if (record->b == body) ids.add(static_cast<int>(record->a->id));
  }
  return ids;
}

}  // namespace physics_detail
}  // namespace engine
