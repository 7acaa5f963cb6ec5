// The bodies and colliders of the physics world: their Bullet objects and
// shapes, made and remade as components come, go and change.

#include "engine/physics/detail/world_impl.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/log.h"
#include "engine/time.h"

namespace engine::physics_detail {

namespace {

constexpr float kPlaceholderRadius = 0.25f;  // metres; the shape of a body without colliders
constexpr float kMinimumExtent = 0.001f;     // metres; smaller shapes are grown to this
constexpr float kDefaultMargin = 0.04f;      // metres; Bullet's margin for convex shapes

// Bullet's damping keeps (1 - d)^dt of the velocity each step; this is the d
// that keeps 1 / (1 + drag × dt) at the engine's fixed step.
float bulletDamping(float drag) {
  // Zero drag means no damping, and a negative value is treated the same way, so the formula below
  // works with 1 + drag × dt above 1.
  if (drag <= 0) return 0;
  const double dt = Clock::kFixedDeltaTime;
  // One engine step keeps 1 / (1 + drag × dt), and a second holds 1 / dt steps, so the per-step
  // factor is raised to that power. If dt were 0.02 and drag 1, a step would keep 1 / 1.02, a
  // second about 0.37, and the damping would be about 0.63.
  const double keptPerSecond = std::pow(1.0 / (1.0 + drag * dt), 1.0 / dt);
  return static_cast<float>(std::clamp(1.0 - keptPerSecond, 0.0, 1.0));
}


Vec3 absolute(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// A destroy request on an ancestor counts as well, because it takes the whole subtree with it.
bool beingDestroyed(const GameObject& object) {
  for (const GameObject* at = &object; at; at = at->parent()) {
    if (at->destroyRequested()) return true;
  }
  return false;
}

// Number of ancestors: 0 for a root object, 1 for its child.
int depthOf(const GameObject& object) {
  int depth = 0;
  for (const GameObject* at = object.parent(); at; at = at->parent()) ++depth;
  return depth;
}

}  // namespace

// Composes the world pose from the local transforms, root first, after gathering the chain of
// parents in a fixed array, so nothing is allocated. Scale is multiplied axis by axis, so the skew
// that a rotated child gets from an unevenly scaled parent is not represented.
WorldPose worldPoseOf(const GameObject& object) {
  const GameObject* chain[16];
  int depth = 0;
  for (const GameObject* at = &object; at && depth < 16; at = at->parent()) chain[depth++] = at;
  // A full array is still complete when its last entry is a root. With a parent beyond it the
  // chain is cut short, and composing it would give a wrong pose, so the transform's own world
  // values are used.
  if (depth == 16 && chain[15]->parent()) {
    const Transform& t = object.transform();
    return {t.position(), t.rotation(), t.lossyScale()};
  }
  WorldPose pose{{}, Quat::identity(), Vec3::one()};
  for (int i = depth - 1; i >= 0; --i) {
    const Transform& t = chain[i]->transform();
    if (i == depth - 1) {
      pose = {t.localPosition(), t.localRotation(), t.localScale()};
      continue;
    }
    // The position must be worked out first, while rotation and scale are still the parent's. With
    // a parent at x = 1 and scale 2, unrotated, a child at local x = 3 lands at 3 × 2 + 1 = 7.
    pose.position = pose.rotation * Vec3::scale(pose.scale, t.localPosition()) + pose.position;
    pose.rotation = pose.rotation * t.localRotation();
    pose.scale = Vec3::scale(pose.scale, t.localScale());
  }
  return pose;
}

// --- Bodies -----------------------------------------------------------------------

void WorldImpl::addBody(Rigidbody& body) {
  // A body already in the world is left as it is, so a repeated call is harmless.
  if (body.record_) return;
  auto owned = std::make_unique<BodyRecord>();
  BodyRecord& record = *owned;
  record.world = this;
  record.body = &body;
  record.id = nextId_++;
  record.index = bodies_.size();
  record.depth = depthOf(body.gameObject());
  bodies_.push_back(std::move(owned));
  // Emptied here and in removeBody, because the set of bodies has changed and an order made for
  // the old set no longer fits.
  writeOrder_.clear();
  // Must be set before the loop over the colliders: findBodyFor skips bodies without a record and
  // would not find this one.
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
    // Colliders that are not simulated have no record and are skipped, as are those with another
    // simulated body nearer to them.
    ColliderRecord* colliderRecord = collider->record_;
    if (!colliderRecord || findBodyFor(*collider) != &record) continue;
    // Detach while the record still names its former owner, so that the old body drops the shape
    // from its compound or the static object leaves the world. It also frees the shape, which is
    // why buildShape follows.
    detach(*colliderRecord);
    colliderRecord->body = &record;
    record.colliders.push_back(colliderRecord);
    buildShape(*colliderRecord);  // meshes are refused on bodies
    if (colliderRecord->trigger) makeOwnObject(*colliderRecord);
  }
  // One rebuild after the loop takes in the solid colliders together, where going through attach
  // would rebuild the body once per collider.
  rebuildBody(record, true);
  // Velocities set before the Bullet body existed were kept on the component and take effect now.
  // A kinematic body drops them.
  if (!body.isKinematic()) {
    record.rigid->setLinearVelocity(toBt(body.pendingVelocity_));
    record.rigid->setAngularVelocity(toBt(body.pendingAngularVelocity_));
  }
  body.pendingVelocity_ = {};
  body.pendingAngularVelocity_ = {};
  // rebuildBody has applied the constraints already, but the pending velocities were written after
  // that and may point along a frozen axis.
  applyConstraints(record);
}

void WorldImpl::removeBody(Rigidbody& body) {
  BodyRecord* record = body.record_;
  if (!record) return;
  dropJointsOf(*record);  // before its Bullet body goes
  // A copy, because the record's own list is cleared below while these colliders are still needed
  // for the last loop.
  std::vector<ColliderRecord*> colliders = record->colliders;
  for (ColliderRecord* collider : colliders) {
    // Takes the body's triggers out of the world; its solid colliders have no object of their own.
    // Clearing the owner then keeps a later detach from rebuilding a body that is gone.
    removeOwnObject(*collider);
    collider->body = nullptr;
  }
  record->colliders.clear();
  if (record->rigid) {
    dropTriggerPairsOf(record->rigid.get());
    world_.removeRigidBody(record->rigid.get());
  }
  // Cleared before the colliders look for a new owner, or findBodyFor would hand them this body
  // again.
  body.record_ = nullptr;

  const std::size_t index = record->index;
  // The last record fills the gap and has its index corrected: removing index 1 of 4 moves the
  // record at 3 to 1. The removed record stays alive in this local until the function returns.
  std::unique_ptr<BodyRecord> dying = std::move(bodies_[index]);
  if (index + 1 != bodies_.size()) {
    bodies_[index] = std::move(bodies_.back());
    bodies_[index]->index = index;
  }
  bodies_.pop_back();
  writeOrder_.clear();

  // Colliders that stay in the simulation find their new place: a body
  // further up, or static. Those whose own onDisable is about to run (the
  // object is going inactive or away) wait for it.
  for (ColliderRecord* collider : colliders) {
    Collider& c = *collider->collider;
    if (c.isActiveAndEnabled() && c.gameObject().activeInHierarchy() &&
        !beingDestroyed(c.gameObject())) {
      attach(*collider);
    }
  }
}

// Remakes the body's compound shape, mass, pose and collision filter from its component and its
// current colliders. The body is taken out of the world first and added again at the end, because
// its shape and filter may both change. The Bullet body itself is reused, so its address survives
// a rebuild.
void WorldImpl::rebuildBody(BodyRecord& record, bool keepVelocity) {
  Rigidbody& body = *record.body;
  btVector3 linear(0, 0, 0), angular(0, 0, 0);
  if (record.rigid) {
    linear = record.rigid->getLinearVelocity();
    angular = record.rigid->getAngularVelocity();
    dropTriggerPairsOf(record.rigid.get());  // its shape is remade
    world_.removeRigidBody(record.rigid.get());
  }

  // The compound of its solid colliders, in the frame of the centre of mass.
  const btTransform pose = objectPose(body.gameObject());
  const btTransform comFrame = centerOfMassFrame(record);
  // Bullet places a body by its centre of mass, so child shapes are stored relative to that point.
  // Without rotation, a body at x = 10 with its centre of mass 1 m along has its frame at 11, and
  // a collider object at x = 12 gets child position 1.
  const btTransform bodyFromObjectInverse = (pose * comFrame).inverse();
  auto compound = std::make_unique<btCompoundShape>(true, 4);
  float friction = 0, bounciness = 0;
  record.solidCount = 0;
  for (ColliderRecord* collider : record.colliders) {
    // Triggers have collision objects of their own, and refused or empty colliders have no shape.
    if (collider->trigger || !collider->shape) continue;
    const btTransform colliderPose = objectPose(collider->collider->gameObject());
    compound->addChildShape(bodyFromObjectInverse * colliderPose * collider->shapeOffset,
                            collider->shape.get());
    friction += collider->collider->friction();
    bounciness += collider->collider->bounciness();
    ++record.solidCount;
  }
  btCollisionShape* shape = compound.get();
  // A Bullet body needs a shape, and a dynamic one needs inertia from it. The placeholder sphere
  // gives both, while the zero mask below keeps it from touching anything.
  if (record.solidCount == 0) {
    if (!record.placeholder)
      record.placeholder = std::make_unique<btSphereShape>(kPlaceholderRadius);
    shape = record.placeholder.get();
  }

  const bool kinematic = body.isKinematic();
  // Bullet takes mass 0 to mean that forces do not move the body; its inertia stays zero too.
  const float mass = kinematic ? 0.0f : body.mass();
  btVector3 inertia(0, 0, 0);
  if (!kinematic) shape->calculateLocalInertia(mass, inertia);
  const btTransform start = pose * comFrame;

  if (!record.rigid) {
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    record.rigid = std::make_unique<btRigidBody>(info);
    // The user pointer and index are what colliderOf reads to tell a body from a collider's own
    // object.
    record.rigid->setUserPointer(&record);
    record.rigid->setUserIndex(kBodyObject);
    record.rigid->setUserIndex2(static_cast<int>(record.id));
  } else {
    record.rigid->setCollisionShape(shape);
    record.rigid->setMassProps(mass, inertia);
  }
  btRigidBody& rigid = *record.rigid;
  record.compound = std::move(compound);  // the old one goes now, no longer referenced

  // Both flags are cleared first, since setMassProps marks a body of mass 0 as static, and a body
  // may have switched between kinematic and dynamic since the last build.
  int flags = rigid.getCollisionFlags() &
              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (kinematic) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    // Bullet reads a kinematic body's pose from its motion state at each step. The pose is written
    // before the state is handed over, because setMotionState copies it into the body at once.
    if (!record.motion) record.motion = std::make_unique<btDefaultMotionState>();
    record.motion->setWorldTransform(start);
    rigid.setMotionState(record.motion.get());
  } else {
    rigid.setMotionState(nullptr);
  }
  rigid.setCollisionFlags(flags);
  rigid.setWorldTransform(start);
  // Bullet derives a kinematic body's velocity from the change since this transform, so leaving
  // the old pose here would turn a rebuild into a sudden movement.
  rigid.setInterpolationWorldTransform(start);
  // The world-space inertia depends on the orientation, so this follows setWorldTransform.
  rigid.updateInertiaTensor();
  // The mean over the solid colliders: frictions of 0.2 and 0.6 give 0.4. With none, the previous
  // values stay and there is no division by zero.
  if (record.solidCount > 0) {
    rigid.setFriction(friction / static_cast<float>(record.solidCount));
    rigid.setRestitution(bounciness / static_cast<float>(record.solidCount));
  }
  // Bodies never sleep: a resting vehicle must still feel its suspension and
  // a parked one must still enter a trigger that appears around it.
  rigid.forceActivationState(DISABLE_DEACTIVATION);
  record.lastPosition = body.transform().position();
  record.lastRotation = body.transform().rotation();

  // Bullet pairs two objects when each one's mask holds the other's group. A kinematic body leaves
  // out static and kinematic solids, since neither side could be pushed, but still meets triggers
  // of both sorts.
  const int group = kinematic ? kKinematicGroup : kDynamicGroup;
  int mask = kinematic ? (kDynamicGroup | kStaticTriggerGroup | kMovingTriggerGroup)
                       : (kDynamicGroup | kStaticGroup | kKinematicGroup | kStaticTriggerGroup |
                          kMovingTriggerGroup);
  if (record.solidCount == 0) mask = 0;  // nothing to touch with
  world_.addRigidBody(&rigid, group, mask);
  // Gravity is set after the body is added, because adding a dynamic body gives it the world's
  // gravity unless its flag says otherwise, and on a first build that flag is not set yet.
  applyDamping(record);
  applyGravity(record);
  if (keepVelocity && !kinematic) {
    rigid.setLinearVelocity(linear);
    rigid.setAngularVelocity(angular);
  } else {
    rigid.setLinearVelocity(btVector3(0, 0, 0));
    rigid.setAngularVelocity(btVector3(0, 0, 0));
  }
  // Comes after the velocities are restored, so that a frozen axis loses what was carried over.
  applyConstraints(record);
}

void WorldImpl::applyDamping(BodyRecord& record) {
  record.rigid->setDamping(bulletDamping(record.body->drag()),
                           bulletDamping(record.body->angularDrag()));
}

// Bullet multiplies the acceleration by the current mass when setGravity is called, so this has to
// run again after a change of mass. The flag keeps the world from putting its own gravity back on
// a body that opted out.
void WorldImpl::applyGravity(BodyRecord& record) {
  btRigidBody& rigid = *record.rigid;
  if (record.body->useGravity()) {
    rigid.setFlags(rigid.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    rigid.setGravity(world_.getGravity());
  } else {
    rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rigid.setGravity(btVector3(0, 0, 0));
  }
}

void WorldImpl::applyConstraints(BodyRecord& record) {
  const RigidbodyConstraints c = record.body->constraints();
  // A frozen axis gets factor 0 and a free one 1, so FreezePositionY gives (1, 0, 1).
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
  // The factors hold back new impulses but leave existing velocity alone, so it is multiplied out
  // here: (3, -2, 1) with Y frozen becomes (3, 0, 1).
  rigid.setLinearVelocity(rigid.getLinearVelocity() * linear);
  rigid.setAngularVelocity(rigid.getAngularVelocity() * angular);
}

// --- Colliders --------------------------------------------------------------------

BodyRecord* WorldImpl::findBodyFor(const Collider& collider) const {
  // The search starts at the collider's own object and goes up, so the nearest body wins. One
  // without a record is passed over, and the collider goes to a body further up or becomes static.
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
  // Overlaps are ended by id, which stays meaningful after the record is destroyed at the end of
  // this function.
  queueExitsOf(record->id);
  detach(*record);
  collider.record_ = nullptr;
  const std::size_t index = record->index;
  std::unique_ptr<ColliderRecord> dying = std::move(colliders_[index]);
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

// Gives the record its place in the world: a solid collider under a body becomes part of that
// body's compound, while triggers and static colliders get a collision object of their own.
// Expects a record that has no owner and no object yet, as after detach.
void WorldImpl::attach(ColliderRecord& record) {
  // Read again here and not in detach, which needs the old value to know whether the body's
  // compound holds the shape.
  record.trigger = record.collider->isTrigger();
  // The owner has to be known before the shape is built, because buildShape refuses meshes and
  // terrain on a body.
  record.body = findBodyFor(*record.collider);
  buildShape(record);
  if (record.body) {
    // Listed before the rebuild, which goes through this list to fill the compound.
    record.body->colliders.push_back(&record);
    if (record.trigger) {
      makeOwnObject(record);
    } else if (record.shape) {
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
    // The list no longer holds this collider, so the rebuild makes a compound without it. This
    // must happen before the shape is freed below, as the old compound still points at it.
    if (!record.trigger && record.shape) rebuildBody(*body, true);
  }
  // The shape goes first: a mesh or terrain shape reads from the mesh or heights freed after it.
  record.shape.reset();
  record.mesh.reset();
  record.heights.clear();
}

void WorldImpl::buildShape(ColliderRecord& record) {
  record.shape.reset();
  record.mesh.reset();
  record.heights.clear();
  Collider& collider = *record.collider;
  // Sizes use the scale without its sign, but the offset keeps it, so a mirrored object mirrors
  // its centre: with scale -2, a width of 1 becomes 2 and a centre at 1 moves to -2.
  const Vec3 scale = absolute(collider.transform().lossyScale());
  record.lastScale = worldPoseOf(collider.gameObject()).scale;
  Vec3 offset = Vec3::scale(collider.center(), collider.transform().lossyScale());
  const std::string& name = collider.gameObject().name();

  switch (collider.kind()) {
    case Collider::Kind::Box: {
      const Vec3 size = Vec3::scale(absolute(static_cast<BoxCollider&>(collider).size()), scale);
      // The minimum applies to half the edge, so a flat box with an edge of 0 comes out 0.002 m
      // thick.
      const btVector3 half(std::max(size.x * 0.5f, kMinimumExtent),
                           std::max(size.y * 0.5f, kMinimumExtent),
                           std::max(size.z * 0.5f, kMinimumExtent));
      // The margin is half the smallest half-extent, up to the default: a half-extent of 0.05
      // gives 0.025, and from 0.08 on it is 0.04.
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
      const float along = axis == 0 ? scale.x : axis == 1 ? scale.y : scale.z;
      // A capsule stays round, so the larger of the two scales across its axis sets the radius.
      const float across = axis == 0   ? std::max(scale.y, scale.z)
                           : axis == 1 ? std::max(scale.x, scale.z)
                                       : std::max(scale.x, scale.y);
      const float radius = std::max(capsule.radius() * across, kMinimumExtent);
      // Bullet's capsule height leaves out the caps. Radius 0.5 and height 2 at scale 1 leave a
      // straight part of 1; a height below 1 would give a negative length and is held at 0, which
      // makes a sphere.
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
      // Returning without a shape is what makes the collider inert: makeOwnObject and rebuildBody
      // both skip a record that has none.
      if (record.body) {
        log::warning("mesh collider on '" + name +
                     "' belongs to a rigid body; meshes are static only, so it touches nothing");
        return;
      }
      const auto& vertices = meshCollider.vertices();
      const auto& indices = meshCollider.triangleIndices();
      if (indices.size() < 3) return;  // nothing to touch
      auto mesh = std::make_unique<btTriangleMesh>(true, false);
      // An incomplete triangle at the end is ignored, so 7 indices give two triangles. Scale and
      // centre offset are worked into the vertices themselves.
      for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        auto at = [&](std::size_t k) {
          return toBt(Vec3::scale(vertices[static_cast<std::size_t>(indices[i + k])],
                                  collider.transform().lossyScale()) +
                      offset);
        };
        mesh->addTriangle(at(0), at(1), at(2));
      }
      // The vertices already contain the offset; leaving it set would apply it a second time
      // through shapeOffset.
      offset = {};
      record.shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
      // The Bullet shape refers to this mesh without owning it, so the record keeps it for as long
      // as the shape.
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
      if (terrain.columns() < 2 || terrain.rows() < 2) return;
      // The Bullet shape keeps a pointer into this vector and does not copy the samples, so it
      // must not be changed or resized while the shape exists.
      record.heights = terrain.heights();
      auto [low, high] = std::minmax_element(record.heights.begin(), record.heights.end());
      const float minHeight = *low, maxHeight = *high;
      auto shape = std::make_unique<btHeightfieldTerrainShape>(
          terrain.columns(), terrain.rows(), record.heights.data(), minHeight, maxHeight, 1, false);
      // Bullet's grid has a spacing of 1, so the cell size goes into the horizontal scale, while
      // heights are already metres and take the object's scale alone.
      shape->setLocalScaling(
          btVector3(terrain.cellSize() * scale.x, scale.y, terrain.cellSize() * scale.z));
      // Bullet centres the grid on its bounds; our grid starts at the origin.
      offset +=
          Vec3{0.5f * static_cast<float>(terrain.columns() - 1) * terrain.cellSize() * scale.x,
               0.5f * (minHeight + maxHeight) * scale.y,
               0.5f * static_cast<float>(terrain.rows() - 1) * terrain.cellSize() * scale.z};
      // As an example of the shift just made, 5 columns 2 m apart at scale 1 move the shape by 0.5
      // × 4 × 2 = 4 m along X, and heights from 1 to 3 move it up by 2.
      record.shape = std::move(shape);
      break;
    }
  }
  record.shapeOffset = btTransform(btQuaternion::getIdentity(), toBt(offset));
  // Lets colliderOf get from a child of a body's compound back to its collider.
  if (record.shape) record.shape->setUserPointer(&record);
}

void WorldImpl::makeOwnObject(ColliderRecord& record) {
  // A refused or empty collider stays known to the world but has nothing to collide with.
  if (!record.shape) return;
  Collider& collider = *record.collider;
  auto object = std::make_unique<btCollisionObject>();
  object->setCollisionShape(record.shape.get());
  object->setUserPointer(&record);
  object->setUserIndex(kColliderObject);
  object->setUserIndex2(record.body ? static_cast<int>(record.body->id) : 0);
  const WorldPose pose = worldPoseOf(collider.gameObject());
  // The rotation is a product of several, which can drift from unit length, so it is normalized
  // before Bullet uses it.
  object->setWorldTransform(btTransform(toBt(pose.rotation.normalized()), toBt(pose.position)) *
                            record.shapeOffset);
  object->setFriction(collider.friction());
  object->setRestitution(collider.bounciness());
  record.lastPosition = pose.position;
  record.lastRotation = pose.rotation;

  int group, mask;
  if (record.trigger) {
    // Overlaps are still detected with this flag, but no contact pushes anything apart.
    object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                              (record.body ? btCollisionObject::CF_KINEMATIC_OBJECT
                                           : btCollisionObject::CF_STATIC_OBJECT));
    // A trigger on a body also meets static colliders and static triggers. One without a body
    // leaves both out, so two static colliders do not report each other.
    if (record.body) {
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
    mask = kDynamicGroup | kMovingTriggerGroup;
  }
  // Static objects sleep, so the world leaves their bounds alone; moving
  // triggers stay awake so they meet sleeping statics.
  object->forceActivationState(record.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  record.object = std::move(object);
  // Static triggers are kept in a tree of their own and not in the Bullet world, so
  // removeOwnObject has to check which of the two holds the object.
  if (record.trigger && !record.body) {
    addToTriggerTree(record, group, mask);
  } else {
    world_.addCollisionObject(record.object.get(), group, mask);
  }
  listOwnObject(record);
}

void WorldImpl::removeOwnObject(ColliderRecord& record) {
  if (!record.object) return;
  unlistOwnObject(record);
  if (record.inTriggerTree) {
    removeFromTriggerTree(record);
  } else {
    dropTriggerPairsOf(record.object.get());
    world_.removeCollisionObject(record.object.get());
  }
  // Freed last, because the world or the tree refers to the object until it has been removed
  // there.
  record.object.reset();
}

namespace {

const GameObject& rootOf(const GameObject& object) {
  const GameObject* at = &object;
  while (at->parent()) at = at->parent();
  return *at;
}

}  // namespace

// Files the record under the followers if it belongs to a body, or else in the group of its root
// object. The slot remembers its position, so that it can be taken out without a search.
void WorldImpl::listOwnObject(ColliderRecord& record) {
  if (record.body) {
    record.slot = followers_.size();
    followers_.push_back(&record);
    return;
  }
  const GameObject& root = rootOf(record.collider->gameObject());
  // A missing root gets a null entry here, and because this is a reference, assigning the new
  // group below fills the map as well.
  StaticGroup*& found = groupOfRoot_[&root];
  // A group whose root is gone (and whose address a new object now has) is
  // left to be emptied by the next sync.
  if (!found || found->root.get() != &root) {
    auto group = std::make_unique<StaticGroup>();
    group->root = Ref<GameObject>(const_cast<GameObject&>(root));
    // The plain address is kept beside the Ref because the Ref reads empty once the root is
    // destroyed, while the map entry must still be found by its key.
    group->rootAddress = &root;
    found = group.get();
    staticGroups_.push_back(std::move(group));
  }
  record.group = found;
  record.slot = found->members.size();
  found->members.push_back(&record);
}

void WorldImpl::unlistOwnObject(ColliderRecord& record) {
  if (record.slot == SIZE_MAX) return;
  std::vector<ColliderRecord*>& list = record.group ? record.group->members : followers_;
  // The last entry takes the freed slot. When the record is itself the last, these lines change
  // nothing, and its slot is marked unlisted after them so that the mark is not overwritten.
  list[record.slot] = list.back();
  list[record.slot]->slot = record.slot;
  list.pop_back();
  record.slot = SIZE_MAX;
  StaticGroup* group = std::exchange(record.group, nullptr);
  if (!group || !group->members.empty()) return;
  // The address may by now belong to a newer root with its own group, so the entry is erased only
  // if it still names this one.
  if (auto it = groupOfRoot_.find(group->rootAddress); it != groupOfRoot_.end() && it->second == group) {
    groupOfRoot_.erase(it);
  }
  std::erase_if(staticGroups_, [&](const auto& owned) { return owned.get() == group; });
}

// Finds the collider behind a Bullet hit or contact. A collider's own object names it directly;
// for a body, the child index picks the shape in its compound. The result is null for a body with
// just its placeholder or for an index outside the compound, so callers must check it.
ColliderRecord* WorldImpl::colliderOf(const btCollisionObject* object, int childIndex) {
  if (object->getUserIndex() == kColliderObject) {
    return static_cast<ColliderRecord*>(object->getUserPointer());
  }
  auto* body = static_cast<BodyRecord*>(object->getUserPointer());
  if (!body || body->solidCount == 0 || !body->compound) return nullptr;
  if (childIndex < 0 || childIndex >= body->compound->getNumChildShapes()) return nullptr;
  return static_cast<ColliderRecord*>(body->compound->getChildShape(childIndex)->getUserPointer());
}

}  // namespace engine::physics_detail
