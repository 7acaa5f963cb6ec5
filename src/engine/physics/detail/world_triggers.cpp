// Static trigger volumes: kept out of Bullet's world in a bounds tree of
// their own, so that a level's many coins, checkpoints and cues cost the
// step nothing while no body is near them. Each step the bodies and moving
// triggers look up the volumes their bounds touch; each such pair keeps a
// Bullet collision algorithm and contact manifold for as long as the bounds
// meet, as Bullet keeps its own pairs, so the overlaps read from the
// manifolds after the step are the ones Bullet would have found.

#include <algorithm>

#include "engine/log.h"
#include "engine/physics/detail/world_impl.h"

namespace engine::physics_detail {

namespace {

// An object's bounds as Bullet's world keeps them: its shape's box grown by
// the distance at which contacts are kept.
void boundsOf(const btCollisionObject& object, btVector3& low, btVector3& high) {
  object.getCollisionShape()->getAabb(object.getWorldTransform(), low, high);
  const btVector3 margin(gContactBreakingThreshold, gContactBreakingThreshold,
                         gContactBreakingThreshold);
  low -= margin;
  high += margin;
}

std::uint64_t triggerPairKey(std::uint32_t mover, std::uint32_t trigger) {
  return (static_cast<std::uint64_t>(mover) << 32) | trigger;
}

bool objectHears(const GameObject& object) {
  for (const auto& component : object.components()) {
    if (component->hearsTriggers()) return true;
  }
  return false;
}

int layerOf(const btCollisionObject& object) {
  if (object.getUserIndex() == kColliderObject) {
    return static_cast<const ColliderRecord*>(object.getUserPointer())->collider->gameObject().layer();
  }
  return static_cast<const BodyRecord*>(object.getUserPointer())->body->gameObject().layer();
}

const WorldImpl& worldOf(const btCollisionObject& object) {
  if (object.getUserIndex() == kColliderObject) {
    return *static_cast<const ColliderRecord*>(object.getUserPointer())->world;
  }
  return *static_cast<const BodyRecord*>(object.getUserPointer())->world;
}

bool isTrigger(const btCollisionObject& object) {
  return object.getUserIndex() == kColliderObject &&
         static_cast<const ColliderRecord*>(object.getUserPointer())->trigger;
}

}  // namespace

bool WorldImpl::hearsOverlaps(const btCollisionObject& object) {
  if (object.getUserIndex() == kColliderObject) {
    const auto& record = *static_cast<const ColliderRecord*>(object.getUserPointer());
    if (objectHears(record.collider->gameObject())) return true;
    return record.body && objectHears(record.body->body->gameObject());
  }
  const auto& body = *static_cast<const BodyRecord*>(object.getUserPointer());
  if (objectHears(body.body->gameObject())) return true;
  for (const ColliderRecord* collider : body.colliders) {
    if (!collider->trigger && objectHears(collider->collider->gameObject())) return true;
  }
  return false;
}

void WorldImpl::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info) {
  const auto& a = *static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto& b = *static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  if (!worldOf(a).layersMeet(a, b)) {
    // Their layers were told apart after they met: what they found ends.
    if (pair.m_algorithm) {
      pair.m_algorithm->~btCollisionAlgorithm();
      dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
      pair.m_algorithm = nullptr;
    }
    return;
  }
  // A vehicle's trigger sunk in the terrain all the way: worked out only
  // while something listens (its pair, and what it last found, are kept).
  if ((isTrigger(a) || isTrigger(b)) && !hearsOverlaps(a) && !hearsOverlaps(b)) return;
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

void WorldImpl::setLayersCollide(int a, int b, bool collide) {
  if (!layerMatrix_.set(a, b, collide)) {
    log::warning("physics: layers are 0..31; the layer matrix is left as it was");
  }
}

bool WorldImpl::layersCollide(int a, int b) const {
  return !LayerMatrix::onMatrix(a, b) || layerMatrix_.meet(a, b);  // off it: as every layer
}

bool WorldImpl::layersMeet(const btCollisionObject& a, const btCollisionObject& b) const {
  return layersCollide(layerOf(a), layerOf(b));
}

void WorldImpl::addToTriggerTree(ColliderRecord& record, int group, int mask) {
  btCollisionObject& object = *record.object;
  btVector3 low, high;
  boundsOf(object, low, high);
  object.setBroadphaseHandle(triggerTree_.createProxy(
      low, high, object.getCollisionShape()->getShapeType(), &object, group, mask, &dispatcher_));
  record.inTriggerTree = true;
}

void WorldImpl::removeFromTriggerTree(ColliderRecord& record) {
  btCollisionObject& object = *record.object;
  dropTriggerPairsOf(&object);
  triggerTree_.destroyProxy(object.getBroadphaseHandle(), &dispatcher_);
  object.setBroadphaseHandle(nullptr);
  record.inTriggerTree = false;
}

void WorldImpl::updateTriggerBounds(ColliderRecord& record) {
  btCollisionObject& object = *record.object;
  btVector3 low, high;
  boundsOf(object, low, high);
  triggerTree_.setAabb(object.getBroadphaseHandle(), low, high, &dispatcher_);
}

void WorldImpl::releaseTriggerPair(TriggerPair& pair) {
  if (!pair.algorithm) return;
  pair.algorithm->~btCollisionAlgorithm();
  dispatcher_.freeCollisionAlgorithm(pair.algorithm);
  pair.algorithm = nullptr;
}

void WorldImpl::dropTriggerPairsOf(const btCollisionObject* object) {
  const auto gone = [&](const TriggerPair& pair) {
    return pair.mover == object || pair.trigger == object;
  };
  if (std::none_of(triggerPairs_.begin(), triggerPairs_.end(), gone)) return;
  for (TriggerPair& pair : triggerPairs_) {
    if (gone(pair)) releaseTriggerPair(pair);
  }
  std::erase_if(triggerPairs_, gone);
  triggerPairIndex_.clear();
  for (std::size_t i = 0; i < triggerPairs_.size(); ++i) triggerPairIndex_[triggerPairs_[i].key] = i;
}

void WorldImpl::meetStaticTriggers(btCollisionObject& mover, std::uint32_t moverId) {
  btBroadphaseProxy* moverProxy = mover.getBroadphaseHandle();
  if (!moverProxy || !(moverProxy->m_collisionFilterMask & kStaticTriggerGroup)) return;
  struct Near : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
      found.push_back(const_cast<btBroadphaseProxy*>(proxy));
      return true;
    }
    std::vector<btBroadphaseProxy*>& found;
    explicit Near(std::vector<btBroadphaseProxy*>& found) : found(found) {}
  };
  nearTriggers_.clear();
  Near near(nearTriggers_);
  btVector3 low, high;
  boundsOf(mover, low, high);
  triggerTree_.aabbTest(low, high, near);

  for (btBroadphaseProxy* triggerProxy : nearTriggers_) {
    if (!filter_.needBroadphaseCollision(moverProxy, triggerProxy)) continue;
    auto* trigger = static_cast<btCollisionObject*>(triggerProxy->m_clientObject);
    if (!layersMeet(mover, *trigger)) continue;  // a pair they had ends below, unseen
    // Bullet's own test of a pair, less its warning about two unmoving
    // objects (movers that are kinematic bodies or triggers count as such).
    if ((!mover.isActive() && !trigger->isActive()) || !mover.checkCollideWith(trigger) ||
        !trigger->checkCollideWith(&mover)) {
      continue;
    }
    const auto* record = static_cast<const ColliderRecord*>(trigger->getUserPointer());
    const std::uint64_t key = triggerPairKey(moverId, record->id);
    auto [at, added] = triggerPairIndex_.try_emplace(key, triggerPairs_.size());
    if (added) triggerPairs_.push_back({key, &mover, trigger, nullptr, false});
    TriggerPair& pair = triggerPairs_[at->second];
    pair.seen = true;
    if (!hearsOverlaps(mover) && !hearsOverlaps(*trigger)) continue;  // as nearCallback
    // As Bullet's near callback does for the pairs of its own broadphase.
    btCollisionObjectWrapper moverSide(nullptr, mover.getCollisionShape(), &mover,
                                       mover.getWorldTransform(), -1, -1);
    btCollisionObjectWrapper triggerSide(nullptr, trigger->getCollisionShape(), trigger,
                                         trigger->getWorldTransform(), -1, -1);
    if (!pair.algorithm) {
      pair.algorithm =
          dispatcher_.findAlgorithm(&moverSide, &triggerSide, nullptr, BT_CONTACT_POINT_ALGORITHMS);
    }
    if (!pair.algorithm) continue;
    btManifoldResult result(&moverSide, &triggerSide);
    pair.algorithm->processCollision(&moverSide, &triggerSide, world_.getDispatchInfo(), &result);
  }
}

void WorldImpl::meetStaticTriggers() {
  for (TriggerPair& pair : triggerPairs_) pair.seen = false;
  for (auto& body : bodies_) meetStaticTriggers(*body->rigid, body->id);
  for (ColliderRecord* record : followers_) meetStaticTriggers(*record->object, record->id);
  // Pairs whose bounds no longer meet end, with their manifolds.
  bool dropped = false;
  for (TriggerPair& pair : triggerPairs_) {
    if (pair.seen) continue;
    dropped = true;
    releaseTriggerPair(pair);
  }
  if (!dropped) return;
  std::erase_if(triggerPairs_, [](const TriggerPair& pair) { return !pair.seen; });
  triggerPairIndex_.clear();
  for (std::size_t i = 0; i < triggerPairs_.size(); ++i) triggerPairIndex_[triggerPairs_[i].key] = i;
}

}  // namespace engine::physics_detail
