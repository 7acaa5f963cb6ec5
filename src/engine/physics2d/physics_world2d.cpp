/*
 * Runs the 2D simulation on a Box2D world and keeps it in line with the engine's transforms.
 * PhysicsWorld2D forwards to WorldImpl, which holds one heap record per body, collider and joint;
 * the component's record_ and the fixtures' user data point at these records. A step first brings
 * transforms, layers and joints into Box2D, then advances it, writes dynamic poses back and last
 * delivers the contacts noted on the way. Bodies that come or go make colliders look for their
 * owner again, and a change of fixtures is followed by applyMass. Queries read the same world and
 * turn fixtures back into colliders through the records.
 */
#include "engine/physics2d/physics_world2d.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics2d/detail/world2d_impl.h"

namespace engine {

// --- PhysicsWorld2D -----------------------------------------------------------------

PhysicsWorld2D::PhysicsWorld2D(Engine& engine)
    : impl_(std::make_unique<physics2d_detail::WorldImpl>(engine)) {
  // Registered in the body of the constructor, when impl_ already exists for fixedStep to use.
  engine.addFixedStepSystem(*this);
}

// Unregisters while impl_ is still alive, since the engine reference is reached through it.
PhysicsWorld2D::~PhysicsWorld2D() { impl_->engine().removeFixedStepSystem(*this); }

void PhysicsWorld2D::fixedStep(double seconds) { impl_->step(seconds); }
Vec2 PhysicsWorld2D::gravity() const { return impl_->gravity(); }
void PhysicsWorld2D::setGravity(Vec2 gravity) { impl_->setGravity(gravity); }
bool PhysicsWorld2D::continuousCollision() const { return impl_->continuousCollision(); }
void PhysicsWorld2D::setContinuousCollision(bool on) { impl_->setContinuousCollision(on); }
void PhysicsWorld2D::setLayersCollide(int a, int b, bool collide) {
  impl_->setLayersCollide(a, b, collide);
}
bool PhysicsWorld2D::layersCollide(int a, int b) const { return impl_->layersCollide(a, b); }
bool PhysicsWorld2D::raycast(const RaycastQuery2D& query, RaycastHit2D& hit) const {
  return impl_->raycast(query, hit);
}
bool PhysicsWorld2D::raycast(Vec2 origin, Vec2 direction, float maxDistance, int layerMask,
                             RaycastHit2D& hit) const {
  // Fields not set here keep the query's defaults.
  RaycastQuery2D query;
  query.origin = origin;
  query.direction = direction;
  query.maxDistance = maxDistance;
  query.layerMask = layerMask;
  return impl_->raycast(query, hit);
}
std::vector<Collider2D*> PhysicsWorld2D::overlapCircle(Vec2 center, float radius,
                                                       int layerMask) const {
  return impl_->overlapCircle(center, radius, layerMask);
}
bool PhysicsWorld2D::locked() const { return impl_->locked(); }
int PhysicsWorld2D::bodyCount() const { return impl_->bodyCount(); }
int PhysicsWorld2D::colliderCount() const { return impl_->colliderCount(); }
int PhysicsWorld2D::jointCount() const { return impl_->jointCount(); }

namespace physics2d_detail {

namespace {

// Components give angles and turning speeds in degrees, Box2D works in radians; dividing by this
// goes back to degrees.
constexpr float kDegToRad = 3.14159265358979f / 180;
// Used both for distances in world units and for angles in radians; smaller differences do not
// count as a move.
constexpr float kPoseEpsilon = 1e-5f;
// Shapes smaller than this are not built (Box2D cannot weld them).
constexpr float kMinimumExtent = 0.005f;

b2Vec2 toB2(Vec2 v) { return {v.x, v.y}; }
Vec2 fromB2(b2Vec2 v) { return {v.x, v.y}; }

bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Twice the signed area of a polygon; positive when counter-clockwise.
float signedArea2(const std::vector<Vec2>& points) {
  // Shoelace sum: the corners (0,0), (1,0), (1,1), (0,1) give 0 + 1 + 1 + 0 = 2 for an area of 1.
  // The same corners in reverse order give -2.
  float sum = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Vec2 a = points[i], b = points[(i + 1) % points.size()];
    sum += a.x * b.y - b.x * a.y;
  }
  return sum;
}

// Compares the turn at each corner with the winding given by the signed area, so either winding
// passes and a corner that turns the other way fails. Corners on a straight line have a cross
// product of 0 and pass. Near-zero areas and edges shorter than kMinimumExtent are refused.
bool convex(const std::vector<Vec2>& points) {
  const float area = signedArea2(points);
  if (std::fabs(area) < kMinimumExtent * kMinimumExtent) return false;
  const std::size_t n = points.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 a = points[i], b = points[(i + 1) % n], c = points[(i + 2) % n];
    const float cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
    if (cross * area < 0) return false;
    if ((b - a).length() < kMinimumExtent) return false;
  }
  return true;
}

}  // namespace

float zAngleRadians(Quat q) {
  const Quat r = q.normalized();
  // The turn about z of a rotation that may also hold x/y parts: the angle of
  // its x axis in the plane.
  const Vec3 x = r * Vec3::right();
  return std::atan2(x.y, x.x);
}

Pose2D poseOf(const Transform& transform) {
  const Vec3 p = transform.position();
  return {{p.x, p.y}, zAngleRadians(transform.rotation())};
}

WorldImpl::WorldImpl(Engine& engine) : engine_(engine), world_(b2Vec2(0, -9.81f)) {
  world_.SetContactListener(this);
  world_.SetContactFilter(this);
  // Bodies never sleep: a car parked until the line is drawn must answer its
  // motor at once, and replays stay exact either way.
  world_.SetAllowSleeping(false);
}

WorldImpl::~WorldImpl() {
  // Components that outlive the world (none in a normal shutdown) forget it.
  for (auto& record : joints_) record->joint->record_ = nullptr;
  for (auto& record : colliders_) record->collider->record_ = nullptr;
  for (auto& record : bodies_) record->body->record_ = nullptr;
}

Vec2 WorldImpl::gravity() const { return fromB2(world_.GetGravity()); }
void WorldImpl::setGravity(Vec2 gravity) {
  if (!finite(gravity)) {
    log::warning("physics2d: gravity must be finite; kept as it was");
    return;
  }
  world_.SetGravity(toB2(gravity));
}

void WorldImpl::setLayersCollide(int a, int b, bool collide) {
  if (!layerMatrix_.set(a, b, collide)) {
    log::warning("physics2d: layers are 0..31; the layer matrix is left as it was");
    return;
  }
  // Box2D asks ShouldCollide when a pair first meets, so pairs already in contact must be flagged
  // to be asked again.
  for (auto& record : colliders_) {
    for (b2Fixture* fixture : record->fixtures) fixture->Refilter();
  }
}

bool WorldImpl::layersCollide(int a, int b) const {
  // A layer off the matrix meets nothing, and meet is not asked about it.
  return LayerMatrix::onMatrix(a, b) && layerMatrix_.meet(a, b);
}

// --- Bodies -----------------------------------------------------------------------

void WorldImpl::addBody(Rigidbody2D& body) {
  if (body.record_) return;
  auto record = std::make_unique<BodyRecord>();
  record->world = this;
  record->body = &body;
  const Pose2D pose = poseOf(body.transform());
  b2BodyDef def;
  def.type = body.type_ == RigidbodyType2D::Dynamic     ? b2_dynamicBody
             : body.type_ == RigidbodyType2D::Kinematic ? b2_kinematicBody
                                                        : b2_staticBody;
  def.position = toB2(pose.position);
  def.angle = pose.angle;
  def.linearVelocity = toB2(body.pendingVelocity_);
  // For example 90 degrees per second becomes about 1.571 rad/s.
  def.angularVelocity = body.pendingAngularVelocity_ * kDegToRad;
  def.gravityScale = body.gravityScale_;
  def.linearDamping = body.linearDamping_;
  def.angularDamping = body.angularDamping_;
  def.fixedRotation = body.freezeRotation_;
  def.bullet = false;
  record->b = world_.CreateBody(&def);
  // Starts equal to the transform, so the first step does not mistake the starting pose for a
  // teleport.
  record->writtenPosition = pose.position;
  record->writtenAngle = pose.angle;
  // Must be set before rehomeColliders, because nearestBody passes over bodies whose record_ is
  // null. The record is on the heap, so this pointer survives growth of bodies_.
  body.record_ = record.get();
  body.pendingVelocity_ = {};
  body.pendingAngularVelocity_ = 0;
  bodies_.push_back(std::move(record));
  // The order matters: colliders move in first, applyMass then works from their fixtures, and only
  // then are joints tried, because their spring stiffness is computed from the masses.
  rehomeColliders();
  applyMass(*body.record_);
  for (auto& joint : joints_) tryJoin(*joint);
}

void WorldImpl::removeBody(Rigidbody2D& body) {
  BodyRecord* record = body.record_;
  if (!record) return;
  // Box2D destroys a body's joints and fixtures along with it, so both are released first;
  // otherwise the records would keep dangling pointers.
  for (auto& joint : joints_) {
    if (joint->a == record || joint->b == record) unjoin(*joint);
  }
  // Its colliders leave it before it goes.
  for (auto& collider : colliders_) {
    if (collider->owner == record) detach(*collider);
  }
  world_.DestroyBody(record->b);
  body.record_ = nullptr;
  std::erase_if(bodies_, [&](const auto& r) { return r.get() == record; });
  // By now record_ is null and the detached colliders have neither owner nor holder, so each one
  // finds a body further up or gets a static body of its own.
  rehomeColliders();
}

void WorldImpl::bodySettingsChanged(Rigidbody2D& body) {
  BodyRecord* record = body.record_;
  if (!record) return;
  b2Body* b = record->b;
  const b2BodyType type = body.type_ == RigidbodyType2D::Dynamic     ? b2_dynamicBody
                          : body.type_ == RigidbodyType2D::Kinematic ? b2_kinematicBody
                                                                     : b2_staticBody;
  if (b->GetType() != type) {
    b->SetType(type);
    // A kinematic body still carries the velocity that step gave it to follow its transform;
    // dropping it makes the body start at rest.
    if (type == b2_dynamicBody) {
      b->SetLinearVelocity(b2Vec2(0, 0));
      b->SetAngularVelocity(0);
    }
  }
  b->SetGravityScale(body.gravityScale_);
  b->SetLinearDamping(body.linearDamping_);
  b->SetAngularDamping(body.angularDamping_);
  b->SetFixedRotation(body.freezeRotation_);
  // Comes last because SetType and SetFixedRotation can make Box2D recompute the mass from the
  // fixtures, which would undo a mass set on the component.
  applyMass(*record);
}

void WorldImpl::applyMass(BodyRecord& record) {
  b2Body* b = record.b;
  if (b->GetType() != b2_dynamicBody) return;
  // Starts again from the densities, so repeated calls do not build on an earlier override.
  b->ResetMassData();
  const Rigidbody2D& body = *record.body;
  b2MassData data;
  b->GetMassData(&data);
  const bool emptyShape = b->GetFixtureList() == nullptr;
  if (body.mass_ > 0) {
    // Without fixtures or density there is nothing to scale; the inertia then falls back to a
    // tenth of the mass, so that a torque can still turn the body.
    const float scale = data.mass > 0 && !emptyShape ? body.mass_ / data.mass : 0;
    const float centroidInertia =
        scale > 0 ? (data.I - data.mass * b2Dot(data.center, data.center)) * scale
                  : body.mass_ * 0.1f;
    data.mass = body.mass_;
    data.I = centroidInertia + data.mass * b2Dot(data.center, data.center);
  }
  if (body.hasCenterOfMass_) {
    // Keeps the inertia about the centre and only shifts the centre. In the example above, a
    // centre moved to (0,0) turns I = 15 into 5.
    const float centroidInertia = data.I - data.mass * b2Dot(data.center, data.center);
    data.center = toB2(body.centerOfMass_);
    data.I = centroidInertia + data.mass * b2Dot(data.center, data.center);
  }
  if (data.mass > 0) b->SetMassData(&data);
}

// --- Colliders ----------------------------------------------------------------------

BodyRecord* WorldImpl::nearestBody(const Collider2D& collider) const {
  // Starts at the collider's own object, so a simulated body there wins over one on a parent.
  for (GameObject* object = &collider.gameObject(); object; object = object->parent()) {
    if (auto* body = object->getComponent<Rigidbody2D>()) {
      if (body->record_) return body->record_;
      // A body that is not simulated hides none of the bodies above.
    }
  }
  return nullptr;
}

void WorldImpl::addCollider(Collider2D& collider) {
  if (collider.record_) return;
  auto record = std::make_unique<ColliderRecord>();
  record->world = this;
  record->collider = &collider;
  record->ref = Ref<Collider2D>(collider);
  record->layer = collider.gameObject().layer();
  collider.record_ = record.get();
  attach(*record);
  colliders_.push_back(std::move(record));
  // Goes through collider.record_ because the local pointer was moved into colliders_ above.
  if (collider.record_->owner) applyMass(*collider.record_->owner);
}

void WorldImpl::removeCollider(Collider2D& collider) {
  ColliderRecord* record = collider.record_;
  if (!record) return;
  // Kept aside because detach clears the owner, whose mass must still be worked out again without
  // these fixtures.
  BodyRecord* owner = record->owner;
  detach(*record);
  collider.record_ = nullptr;
  std::erase_if(colliders_, [&](const auto& r) { return r.get() == record; });
  if (owner) applyMass(*owner);
}

void WorldImpl::rebuildCollider(Collider2D& collider) {
  ColliderRecord* record = collider.record_;
  if (!record) return;
  detach(*record);
  attach(*record);
  if (record->owner) applyMass(*record->owner);
}

// Moves every collider whose nearest simulated body has changed. A collider with neither owner nor
// holder was just detached and must be attached even when nearestBody returns null, which is why
// equality with the owner alone is not enough to skip it. When a new body takes colliders from one
// above it, both bodies get their mass recomputed.
void WorldImpl::rehomeColliders() {
  for (auto& record : colliders_) {
    if (nearestBody(*record->collider) == record->owner && (record->owner || record->holder))
      continue;
    BodyRecord* before = record->owner;
    detach(*record);
    attach(*record);
    if (before && before != record->owner) {
      // applyMass of a body being removed is not needed; of a live one it is.
      for (auto& body : bodies_) {
        if (body.get() == before) applyMass(*body);
      }
    }
    if (record->owner) applyMass(*record->owner);
  }
}

// Must run while the owner's Box2D body still exists, since the fixtures are destroyed through it.
// Leaves owner and holder null, the state that attach starts from and rehomeColliders recognises.
void WorldImpl::detach(ColliderRecord& record) {
  b2Body* body = record.holder ? record.holder : (record.owner ? record.owner->b : nullptr);
  if (body) {
    for (b2Fixture* fixture : record.fixtures) body->DestroyFixture(fixture);
  }
  record.fixtures.clear();
  if (record.holder) world_.DestroyBody(record.holder);
  record.holder = nullptr;
  record.owner = nullptr;
}

// Builds the fixtures of a detached collider, on its nearest simulated body or else on a new
// static body at its own pose. Corners go from the collider's frame to the world and then into the
// body's frame, so the object's scale ends up in the shape.
void WorldImpl::attach(ColliderRecord& record) {
  Collider2D& collider = *record.collider;
  record.owner = nearestBody(collider);
  const Transform& transform = collider.transform();
  b2Body* body;
  Pose2D frame;
  if (record.owner) {
    body = record.owner->b;
    // Uses the simulated pose rather than the transform, because the fixtures are fixed relative
    // to the Box2D body.
    frame = {fromB2(body->GetPosition()), body->GetAngle()};
  } else {
    frame = poseOf(transform);
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = toB2(frame.position);
    def.angle = frame.angle;
    record.holder = world_.CreateBody(&def);
    body = record.holder;
  }
  // A point of the collider's frame in the body's frame.
  const float c = std::cos(-frame.angle), s = std::sin(-frame.angle);
  // Takes the offset from the body in world space and turns it back by the body's angle. For a
  // body at (2,0) turned 90 degrees, the world point (2,1) has offset (0,1) and becomes (1,0).
  auto toBody = [&](Vec2 local) {
    const Vec3 world = transform.transformPoint({local.x, local.y, 0});
    const Vec2 d{world.x - frame.position.x, world.y - frame.position.y};
    return b2Vec2(c * d.x - s * d.y, s * d.x + c * d.y);
  };
  const Vec3 scale = transform.lossyScale();
  // A circle cannot become an ellipse, so the larger axis is used, sign ignored: scale (2,-3)
  // turns a radius of 0.5 into 1.5.
  const float radiusScale = std::max(std::fabs(scale.x), std::fabs(scale.y));

  b2FixtureDef def;
  def.friction = collider.friction_;
  def.restitution = collider.bounciness_;
  def.density = collider.density_;
  def.isSensor = collider.trigger_;
  // Contact callbacks and queries get from a fixture to its collider through this address. It
  // holds because records are allocated singly and do not move when colliders_ grows.
  def.userData.pointer = reinterpret_cast<uintptr_t>(&record);
  auto add = [&](const b2Shape& shape) {
    def.shape = &shape;
    // CreateFixture copies the shape, so the callers may pass a local one.
    record.fixtures.push_back(body->CreateFixture(&def));
  };
  auto addPolygon = [&](const std::vector<Vec2>& local) {
    std::vector<Vec2> points;
    for (Vec2 p : local) points.push_back(fromB2(toBody(p)));
    // Tested after conversion, so an object scaled down to almost nothing is refused too. Returns
    // false and leaves any warning to the caller.
    if (points.size() < 3 || points.size() > b2_maxPolygonVertices || !convex(points)) return false;
    std::vector<b2Vec2> vertices;
    for (Vec2 p : points) vertices.push_back(toB2(p));
    b2PolygonShape shape;
    shape.Set(vertices.data(), static_cast<int32>(vertices.size()));
    add(shape);
    return true;
  };
  auto addCircle = [&](Vec2 localCenter, float radius) {
    // Written as a negation so that NaN is refused as well.
    if (!(radius >= kMinimumExtent) || !std::isfinite(radius)) return;
    b2CircleShape shape;
    shape.m_p = toBody(localCenter);
    shape.m_radius = radius * radiusScale;
    add(shape);
  };
  const Vec2 offset = collider.offset_;
  // The casts below rely on each collider class returning its own Kind.
  switch (collider.kind()) {
    case Collider2D::Kind::Circle:
      addCircle(offset, static_cast<const CircleCollider2D&>(collider).radius());
      break;
    case Collider2D::Kind::Box: {
      const auto& box = static_cast<const BoxCollider2D&>(collider);
      const float a = box.angle() * kDegToRad, ca = std::cos(a), sa = std::sin(a);
      const Vec2 h = box.size() * 0.5f;
      std::vector<Vec2> corners;
      for (Vec2 k : {Vec2{-1, -1}, Vec2{1, -1}, Vec2{1, 1}, Vec2{-1, 1}}) {
        const Vec2 p{k.x * h.x, k.y * h.y};
        // Turns the corner about the box's centre, then adds the offset. With size (2,1) and 90
        // degrees, the corner (-1,-0.5) goes to (0.5,-1).
        corners.push_back(offset + Vec2{ca * p.x - sa * p.y, sa * p.x + ca * p.y});
      }
      if (!addPolygon(corners)) {
        log::warning("physics2d: box collider on '" + collider.gameObject().name() +
                     "' is too small or not a number; it touches nothing");
      }
      break;
    }
    case Collider2D::Kind::Polygon: {
      std::vector<Vec2> points;
      for (Vec2 p : static_cast<const PolygonCollider2D&>(collider).points())
        points.push_back(offset + p);
      if (!addPolygon(points)) {
        log::warning("physics2d: polygon collider on '" + collider.gameObject().name() +
                     "' is not a convex polygon of 3 to 8 corners; it touches nothing");
      }
      break;
    }
    case Collider2D::Kind::Edge: {
      const auto& edge = static_cast<const EdgeCollider2D&>(collider);
      const auto& points = edge.points();
      const float radius = edge.edgeRadius();
      // Adding 1 to i instead of subtracting from size() keeps an empty list from wrapping around
      // to a huge count.
      for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const Vec2 a = offset + points[i], b = offset + points[i + 1];
        if (!finite(a) || !finite(b) || (b - a).length() < kMinimumExtent) continue;
        if (radius >= kMinimumExtent) {
          const Vec2 d = (b - a) * (1 / (b - a).length());
          // n is perpendicular to the segment and one radius long. From (0,0) to (4,0) with radius
          // 0.5, n is (0,0.5), so the band runs from y = -0.5 to 0.5.
          const Vec2 n{-d.y * radius, d.x * radius};
          addPolygon({a - n, b - n, b + n, a + n});
        } else {
          b2EdgeShape shape;
          shape.SetTwoSided(toBody(a), toBody(b));
          add(shape);
        }
      }
      if (radius >= kMinimumExtent) {
        // Circles at the points round off the ends and fill the wedge left open between two bands
        // at a bend.
        for (Vec2 p : points) {
          if (finite(p)) addCircle(offset + p, radius);
        }
      }
      break;
    }
  }
}

// --- Joints -------------------------------------------------------------------------

void WorldImpl::addJoint(WheelJoint2D& joint) {
  if (joint.record_) return;
  auto record = std::make_unique<JointRecord>();
  record->world = this;
  record->joint = &joint;
  joint.record_ = record.get();
  // May leave j null when a body is not ready; addBody and step try again.
  tryJoin(*record);
  joints_.push_back(std::move(record));
}

void WorldImpl::removeJoint(WheelJoint2D& joint) {
  JointRecord* record = joint.record_;
  if (!record) return;
  unjoin(*record);
  joint.record_ = nullptr;
  std::erase_if(joints_, [&](const auto& r) { return r.get() == record; });
}

// Creates the Box2D joint once both bodies are simulated. Returns early when already joined or not
// yet possible, so callers can run it over all joints.
void WorldImpl::tryJoin(JointRecord& record) {
  if (record.j) return;
  WheelJoint2D& joint = *record.joint;
  auto* own = joint.gameObject().getComponent<Rigidbody2D>();
  Rigidbody2D* wheel = joint.connectedBody.get();
  if (!own || !own->record_ || !wheel || !wheel->record_ || wheel == own) return;
  b2WheelJointDef def;
  def.bodyA = own->record_->b;
  def.bodyB = wheel->record_->b;
  def.localAnchorA = toB2(joint.anchor);
  // The wheel is held at its body's origin, while the other anchor and the axis are in the frame
  // of the joint's own body.
  def.localAnchorB = b2Vec2(0, 0);
  Vec2 axis = joint.axis;
  // The negated test catches NaN as well as a zero length; such an axis becomes straight up. A
  // usable one is normalised, (0,2) to (0,1).
  if (!(axis.length() > 1e-6f) || !finite(axis)) axis = {0, 1};
  def.localAxisA = toB2(axis * (1 / axis.length()));
  def.collideConnected = false;
  // Turns frequency and damping ratio into spring constants using the two bodies' masses. The
  // floor of 0.01 keeps some stiffness when the frequency is 0.
  b2LinearStiffness(def.stiffness, def.damping, std::max(joint.frequency, 0.01f),
                    std::max(joint.dampingRatio, 0.0f), def.bodyA, def.bodyB);
  def.enableMotor = joint.useMotor_;
  def.motorSpeed = joint.motor_.motorSpeed * kDegToRad;
  def.maxMotorTorque = std::max(joint.motor_.maxMotorTorque, 0.0f);
  record.j = static_cast<b2WheelJoint*>(world_.CreateJoint(&def));
  record.a = own->record_;
  record.b = wheel->record_;
}

void WorldImpl::unjoin(JointRecord& record) {
  if (record.j) world_.DestroyJoint(record.j);
  record.j = nullptr;
  record.a = record.b = nullptr;
}

void WorldImpl::jointMotorChanged(WheelJoint2D& joint) {
  JointRecord* record = joint.record_;
  // An unjoined joint needs nothing here, since tryJoin reads the motor settings when it creates
  // the joint.
  if (!record || !record->j) return;
  record->j->EnableMotor(joint.useMotor_);
  record->j->SetMotorSpeed(joint.motor_.motorSpeed * kDegToRad);
  record->j->SetMaxMotorTorque(std::max(joint.motor_.maxMotorTorque, 0.0f));
}

// --- Step ---------------------------------------------------------------------------

void WorldImpl::step(double seconds) {
  const float dt = static_cast<float>(seconds);
  // Also stops NaN; the kinematic velocities below divide by dt.
  if (!(dt > 0)) return;
  // Joints whose wheel was named (or changed) after they were enabled.
  for (auto& record : joints_) {
    Rigidbody2D* wheel = record->joint->connectedBody.get();
    // Compares records, not just bodies: a wheel that left the simulation and came back has a new
    // record and needs a new joint.
    if (record->j && (!wheel || wheel->record_ != record->b)) unjoin(*record);
    if (!record->j) tryJoin(*record);
  }
  for (auto& record : bodies_) {
    b2Body* b = record->b;
    const Pose2D pose = poseOf(record->body->transform());
    if (b->GetType() == b2_dynamicBody) {
      // Compares with the pose written after the last step, so only a move made from outside
      // counts. SetTransform leaves the velocity as it is.
      if ((pose.position - record->writtenPosition).length() > kPoseEpsilon ||
          std::fabs(pose.angle - record->writtenAngle) > kPoseEpsilon) {
        b->SetTransform(toB2(pose.position), pose.angle);
      }
    } else if (b->GetType() == b2_kinematicBody) {
      // Velocity that brings the body to its transform's pose in this step.
      const Vec2 at = fromB2(b->GetPosition());
      float turn = pose.angle - b->GetAngle();
      // Takes the short way round: from 170 to -170 degrees the difference of -340 becomes +20.
      turn = std::remainder(turn, 2 * b2_pi);
      // Moving by velocity instead of SetTransform lets contacts feel the motion and push dynamic
      // bodies. A move of 0.1 units in a step of 0.02 s gives 5 units per second.
      b->SetLinearVelocity(toB2((pose.position - at) * (1 / dt)));
      b->SetAngularVelocity(turn / dt);
    } else {
      b->SetTransform(toB2(pose.position), pose.angle);
    }
  }
  for (auto& record : colliders_) {
    // Layer changes are found by comparing here once per step; ShouldCollide reads the stored
    // layer, so it is updated before Refilter.
    const int layer = record->collider->gameObject().layer();
    if (layer != record->layer) {
      record->layer = layer;
      for (b2Fixture* fixture : record->fixtures) fixture->Refilter();
    }
    // Only colliders without a body have a holder; the others move with their owner.
    if (record->holder) {
      const Pose2D pose = poseOf(record->collider->transform());
      const Pose2D held{fromB2(record->holder->GetPosition()), record->holder->GetAngle()};
      if ((pose.position - held.position).length() > kPoseEpsilon ||
          std::fabs(pose.angle - held.angle) > kPoseEpsilon) {
        record->holder->SetTransform(toB2(pose.position), pose.angle);
      }
    }
  }

  // Uses 8 velocity and 3 position iterations. ShouldCollide and BeginContact are called from
  // inside this call, while the world is locked.
  world_.Step(dt, 8, 3);

  for (auto& record : bodies_) {
    b2Body* b = record->b;
    if (b->GetType() != b2_dynamicBody) continue;
    Transform& transform = record->body->transform();
    const Vec3 before = transform.position();
    const Vec2 p = fromB2(b->GetPosition());
    // The simulation knows no depth, so z keeps its value. The rotation becomes a pure turn about
    // z.
    transform.setPosition({p.x, p.y, before.z});
    transform.setRotation(Quat::angleAxis(b->GetAngle() / kDegToRad, Vec3{0, 0, 1}));
    record->writtenPosition = p;
    // Read back from the transform because Box2D's angle keeps counting past a full turn. A wheel
    // at 7 rad reads back as about 0.717; storing 7 would look like a teleport at the next step.
    record->writtenAngle = zAngleRadians(transform.rotation());
  }
  // Kinematic bodies: the transform stays the truth.

  std::vector<Event> events;
  // Leaves events_ empty for the next step, so its duplicate check sees only that step's contacts,
  // and callbacks run over a list of their own.
  events.swap(events_);
  for (const Event& event : events) {
    deliver(event, true);
    deliver(event, false);
  }
}

bool WorldImpl::ShouldCollide(b2Fixture* a, b2Fixture* b) {
  auto* ra = reinterpret_cast<ColliderRecord*>(a->GetUserData().pointer);
  auto* rb = reinterpret_cast<ColliderRecord*>(b->GetUserData().pointer);
  if (!ra || !rb) return true;
  return layersCollide(ra->layer, rb->layer);
}

// Only notes the pair, because the world is locked here. It keeps Refs, so a collider destroyed
// before delivery is noticed in deliver.
void WorldImpl::BeginContact(b2Contact* contact) {
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  auto* ra = reinterpret_cast<ColliderRecord*>(fa->GetUserData().pointer);
  auto* rb = reinterpret_cast<ColliderRecord*>(fb->GetUserData().pointer);
  if (!ra || !rb || ra == rb) return;
  Event event;
  event.a = ra->ref;
  event.b = rb->ref;
  event.trigger = fa->IsSensor() || fb->IsSensor();
  // A collider made of many fixtures (an edge chain) enters once per step and pair.
  for (const Event& known : events_) {
    // Box2D may name the two fixtures in either order, so both orders count as the same pair.
    if (known.trigger == event.trigger &&
        ((known.a == event.a && known.b == event.b) || (known.a == event.b && known.b == event.a)))
      return;
  }
  events_.push_back(std::move(event));
}

// Tells one side of the pair about the other: the components on the collider's object, then those
// on its body's object if that is a different one. Callbacks can destroy or disable things, so
// liveness is tested again for each object.
void WorldImpl::deliver(const Event& event, bool sideA) {
  Collider2D* self = (sideA ? event.a : event.b).get();
  Collider2D* other = (sideA ? event.b : event.a).get();
  if (!self || !other) return;  // destroyed meanwhile
  GameObject* recipients[2] = {&self->gameObject(), nullptr};
  if (Rigidbody2D* body = self->attachedRigidbody()) {
    if (&body->gameObject() != recipients[0]) recipients[1] = &body->gameObject();
  }
  // Held as a Ref because callbacks on the first object may destroy the second.
  const Ref<GameObject> second(recipients[1]);
  for (int i = 0; i < 2; ++i) {
    GameObject* object = i == 0 ? recipients[0] : second.get();
    if (!object || !object->alive() || !other->alive()) continue;
    // Components added by a callback lie past this count and are not called for this event; the
    // second test in the loop covers a list that shrank.
    const std::size_t count = object->components().size();
    for (std::size_t k = 0; k < count && k < object->components().size(); ++k) {
      Component& c = *object->components()[k];
      if (!c.isActiveAndEnabled()) continue;
      if (event.trigger) {
        detail::guarded(c, "onTriggerEnter2D", [&] { c.onTriggerEnter2D(*other); });
      } else {
        detail::guarded(c, "onCollisionEnter2D", [&] { c.onCollisionEnter2D(*other); });
      }
    }
  }
}

// --- Queries ------------------------------------------------------------------------

namespace {

bool onMask(const ColliderRecord* record, int layerMask) {
  // Shifting as unsigned makes a mask of -1 mean all 32 layers. Mask 5 has bits 0 and 2 set, so
  // layer 2 passes and layer 1 does not.
  return record && ((static_cast<std::uint32_t>(layerMask) >> record->layer) & 1u);
}

// Finds the nearest accepted fixture. Returning -1 makes Box2D pass over a fixture; returning the
// fraction cuts the ray at the hit, so a later report can only be as near or nearer, and the last
// one stored is the result.
class RayCallback : public b2RayCastCallback {
 public:
  explicit RayCallback(const RaycastQuery2D& query) : query_(query) {}
  float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                      float fraction) override {
    auto* record = reinterpret_cast<ColliderRecord*>(fixture->GetUserData().pointer);
    if (!onMask(record, query_.layerMask)) return -1;
    if (fixture->IsSensor() && !query_.hitTriggers) return -1;
    if (query_.ignore && record->owner && record->owner->body == query_.ignore) return -1;
    found = record;
    hitPoint = point;
    hitNormal = normal;
    hitFraction = fraction;
    return fraction;
  }
  const RaycastQuery2D& query_;
  ColliderRecord* found = nullptr;
  b2Vec2 hitPoint, hitNormal;
  float hitFraction = 0;
};

// Gathers fixtures whose bounding boxes meet the query box; returning true keeps the search going.
class AabbCallback : public b2QueryCallback {
 public:
  bool ReportFixture(b2Fixture* fixture) override {
    fixtures.push_back(fixture);
    return true;
  }
  std::vector<b2Fixture*> fixtures;
};

}  // namespace

bool WorldImpl::raycast(const RaycastQuery2D& query, RaycastHit2D& hit) const {
  const float length = query.direction.length();
  // The negated comparisons refuse NaN as well as zero. On a false return hit is left untouched.
  if (!(length > 1e-9f) || !(query.maxDistance > 0) || !finite(query.origin) ||
      !finite(query.direction) || !std::isfinite(query.maxDistance))
    return false;
  const Vec2 unit = query.direction * (1 / length);
  const Vec2 end = query.origin + unit * query.maxDistance;
  RayCallback callback(query);
  world_.RayCast(&callback, toB2(query.origin), toB2(end));
  if (!callback.found) return false;
  hit.point = fromB2(callback.hitPoint);
  hit.normal = fromB2(callback.hitNormal);
  // The fraction is relative to the whole ray: 0.25 of a maxDistance of 40 is 10.
  hit.distance = callback.hitFraction * query.maxDistance;
  hit.collider = callback.found->collider;
  hit.rigidbody = callback.found->owner ? callback.found->owner->body : nullptr;
  return true;
}

// Collects candidates by bounding box, then tests each shape exactly against the circle. Triggers
// are included, and the result is in the order Box2D finds them, not by distance.
std::vector<Collider2D*> WorldImpl::overlapCircle(Vec2 center, float radius,
                                                  int layerMask) const {
  std::vector<Collider2D*> found;
  if (!finite(center) || !(radius > 0) || !std::isfinite(radius)) return found;
  b2AABB box;
  box.lowerBound = b2Vec2(center.x - radius, center.y - radius);
  box.upperBound = b2Vec2(center.x + radius, center.y + radius);
  AabbCallback callback;
  world_.QueryAABB(&callback, box);
  b2CircleShape circle;
  circle.m_radius = radius;
  // The circle is centred on its own origin, and the transform built next places it at the query's
  // centre.
  circle.m_p = b2Vec2(0, 0);
  b2Transform at;
  at.Set(toB2(center), 0);
  for (b2Fixture* fixture : callback.fixtures) {
    auto* record = reinterpret_cast<ColliderRecord*>(fixture->GetUserData().pointer);
    if (!onMask(record, layerMask)) continue;
    // A collider made of several fixtures, such as an edge chain, is listed once, and its
    // remaining fixtures need no overlap test.
    if (std::find(found.begin(), found.end(), record->collider) != found.end()) continue;
    const b2Shape* shape = fixture->GetShape();
    bool touching = false;
    for (int32 child = 0; child < shape->GetChildCount() && !touching; ++child) {
      touching = b2TestOverlap(&circle, 0, shape, child, at, fixture->GetBody()->GetTransform());
    }
    if (touching) found.push_back(record->collider);
  }
  return found;
}

}  // namespace physics2d_detail
}  // namespace engine
