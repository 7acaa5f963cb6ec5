// Ray casts against the physics world: Bullet's broadphase finds the
// candidates, own boxes are hit exactly, the rest goes through Bullet.

#include "engine/physics/detail/world_impl.h"

#include <algorithm>
#include <cmath>

namespace engine::physics_detail {

namespace {

// Filters in two stages: acceptsObject drops a whole Bullet object before its shape is tested, and
// accepts judges each hit, because the colliders in one compound can be on different layers. The
// query is held by reference and must outlive the filter.
struct RayFilter {
  const RaycastQuery& query;
  RayIgnore ignore;  // bodies whose colliders the ray passes through

  bool acceptsObject(const btCollisionObject* object) const {
    if (object->getUserIndex() == kBodyObject) {
      auto* body = static_cast<const BodyRecord*>(object->getUserPointer());
      // A body without solid colliders still has a placeholder shape in Bullet, which the ray
      // would otherwise hit.
      if (body->solidCount == 0) return false;
    } else if (static_cast<const ColliderRecord*>(object->getUserPointer())->trigger &&
               query.triggers == QueryTriggers::Ignore) {
      return false;
    }
    // Owner 0 is never looked up in the ignore list, so such an object always passes this test.
    const int owner = object->getUserIndex2();
    return owner == 0 || !ignore.contains(owner);
  }
  ColliderRecord* accepts(const btCollisionWorld::LocalRayResult& result) const {
    // For a convex child of a compound, Bullet passes the child's index in m_triangleIndex;
    // without shape info, -1 stands for no child.
    const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
    ColliderRecord* record = WorldImpl::colliderOf(result.m_collisionObject, child);
    if (!record) return nullptr;
    const int layer = record->collider->gameObject().layer();
    // The range test comes first because shifting by 32 or more, or by a negative count, is
    // undefined. With mask 8, layer 3 passes (8 >> 3 is 1) and layer 2 does not (8 >> 2 is 2, low
    // bit clear).
    if (layer < 0 || layer > 31 || !((static_cast<unsigned>(query.layerMask) >> layer) & 1u)) {
      return nullptr;
    }
    return record;
  }
};

bool prepareRay(const RaycastQuery& query, btVector3& from, btVector3& to, float& length) {
  const Vec3 direction = query.direction.normalized();
  // Written as a negation so that a NaN distance is refused along with zero and negative ones.
  if (direction.length() < 0.5f || !(query.maxDistance > 0)) return false;
  // The cap keeps the end point finite when maxDistance is infinite. Hit fractions are relative to
  // this capped length, not to maxDistance.
  length = std::min(query.maxDistance, 1e6f);
  from = toBt(query.origin);
  to = toBt(query.origin + direction * length);
  return true;
}

// Turns a fraction of the capped ray into world values: fraction 0.25 of a 40 long ray gives
// distance 10. The rigidbody stays null for a collider that moves with no body.
RaycastHit makeHit(ColliderRecord& record, const btVector3& from, const btVector3& to,
                   btScalar fraction, const btVector3& normal, float length) {
  RaycastHit hit;
  hit.point = fromBt(from.lerp(to, fraction));
  hit.normal = fromBt(normal.normalized());
  hit.distance = fraction * length;
  hit.collider = record.collider;
  hit.rigidbody = bodyOf(record);
  return hit;
}

// Every object whose bounds the ray crosses.
struct Candidates : btBroadphaseRayCallback {
  // Bullet's tree walk reads these three base members, so they must be set before rayTest. A ray
  // of (0, 0, -5) gives inverses (large, large, -1), signs (0, 0, 1) and a reach of 5.
  Candidates(const btVector3& from, const btVector3& to) {
    btVector3 direction = (to - from).normalized();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = direction[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / direction[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = direction.dot(to - from);
  }
  // Only gathers: crossing the bounds is not yet a hit, and castRay tests the shapes afterwards.
  bool process(const btBroadphaseProxy* proxy) override {
    objects.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
    return true;
  }
  std::vector<btCollisionObject*> objects;
};

// Where a ray enters a box, exactly (Bullet's convex cast loses large boxes,
// such as a ground slab). A ray that starts inside does not hit it.
bool rayEntersBox(const btBoxShape& box, const btTransform& pose, const btVector3& from,
                  const btVector3& to, btScalar& fraction, btVector3& normal) {
  // In the box's own frame its faces line up with the axes. A rigid transform keeps fractions
  // along the ray unchanged, so the result holds in world space too.
  const btTransform inverse = pose.inverse();
  const btVector3 a = inverse * from;
  const btVector3 d = inverse * to - a;
  const btVector3 half = box.getHalfExtentsWithMargin();
  btScalar enter = -BT_LARGE_FLOAT, leave = BT_LARGE_FLOAT;
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    // The ray runs parallel to this pair of faces: it either misses outright or gets no limit from
    // this axis, and the division below is avoided.
    if (std::fabs(d[i]) < 1e-12f) {
      if (a[i] < -half[i] || a[i] > half[i]) return false;
      continue;
    }
    // Fractions where the ray crosses the two faces. With half 1, a start at -5 and d 10 they are
    // 0.4 and 0.6. The latest entry and earliest exit over the axes bound the part inside the box.
    btScalar t0 = (-half[i] - a[i]) / d[i];
    btScalar t1 = (half[i] - a[i]) / d[i];
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > enter) {
      enter = t0;
      axis = i;
    }
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  // A negative entry means the ray starts inside or past the box: from the centre with half 1 and
  // d 10, enter is -0.1. No axis is set when the ray has no length.
  if (axis < 0 || enter < 0 || enter > 1) return false;
  btVector3 local(0, 0, 0);
  // The face entered looks against the ray, so moving towards positive means entering through the
  // negative face.
  local[axis] = d[axis] > 0 ? -1 : 1;
  normal = pose.getBasis() * local;
  fraction = enter;
  return true;
}

// The normal is in world space, and the fraction runs from 0 to 1 along the capped ray.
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
    if (object->getUserIndex() == kColliderObject && shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      btScalar fraction;
      btVector3 normal;
      if (!rayEntersBox(*static_cast<const btBoxShape*>(shape), object->getWorldTransform(), from,
                        to, fraction, normal)) {
        continue;
      }
      btCollisionWorld::LocalRayResult result(object, nullptr, normal, fraction);
      if (ColliderRecord* record = filter.accepts(result)) report(RayHit{record, fraction, normal});
      continue;
    }
    // m_closestHitFraction is never lowered, so Bullet goes on reporting farther hits. raycastAll
    // needs them all, and a hit refused by the filter cannot hide one behind it. A mesh may
    // therefore report several hits for one collider.
    struct Single : btCollisionWorld::RayResultCallback {
      Single(const RayFilter& filter, Report& report) : filter(filter), report(report) {
        // Selects Bullet's GJK cast for convex shapes in place of its default subsimplex cast.
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
      }
      btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                               bool normalInWorld) override {
        ColliderRecord* record = filter.accepts(result);
        if (!record) return m_closestHitFraction;
        const btVector3 normal = normalInWorld
                                     ? result.m_hitNormalLocal
                                     : result.m_collisionObject->getWorldTransform().getBasis() *
                                           result.m_hitNormalLocal;
        report(RayHit{record, result.m_hitFraction, normal});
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
  // Fraction 2 lies beyond any real hit; found is what tells whether best holds a record.
  RayHit best{nullptr, 2, btVector3(0, 1, 0)};
  const auto keepNearest = [&](const RayHit& h) {
    // Ties go to the first collider registered, so the answer never depends
    // on the order Bullet visits them in.
    if (!found || h.fraction < best.fraction ||
        (h.fraction == best.fraction && h.record->id < best.record->id)) {
      best = h;
      found = true;
    }
  };
  castRay(broadphase_, filter, from, to, keepNearest);
  // Static triggers are only in this second tree. keepNearest carries the best hit over from the
  // first pass, so the nearest of both trees wins.
  if (query.triggers == QueryTriggers::Collide) castRay(triggerTree_, filter, from, to, keepNearest);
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
  const auto keep = [&](const RayHit& h) { found.push_back(h); };
  castRay(broadphase_, filter, from, to, keep);
  if (query.triggers == QueryTriggers::Collide) castRay(triggerTree_, filter, from, to, keep);
  // Hits arrive in tree order, so they are sorted nearest first, with ties broken by lower id as
  // in raycast.
  std::sort(found.begin(), found.end(), [](const RayHit& a, const RayHit& b) {
    return a.fraction < b.fraction || (a.fraction == b.fraction && a.record->id < b.record->id);
  });
  for (const RayHit& h : found) {
    hits.push_back(makeHit(*h.record, from, to, h.fraction, h.normal, length));
  }
  return hits;
}

}  // namespace engine::physics_detail
