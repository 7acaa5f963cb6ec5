#pragma once
// Joints: hold the rigid body on the joint's object to another body (or to a
// fixed point of the world) at one point.
//
// The joint acts while it is enabled on an active object and both bodies are
// in the simulation: it is made when the joint is enabled or, at the latest,
// before the first physics step at which that holds, and removed as soon as
// either body leaves the simulation (disabled, deactivated, destroyed) or the
// joint is disabled. Changes to its settings take effect at the next step.
// The two anchors should meet when the joint is made: the joint pulls them
// together at once otherwise. Joints are solved in the order they were
// enabled, so a run replays exactly.
//
// Unless enableCollision is set, the two bodies never touch each other, and a
// ray cast that ignores one of them (RaycastQuery::ignore) ignores the other
// too: a vehicle's wheels never see the trolley it tows.
//
// Units: metres in the frames named below (anchors scale with their objects).

#include <memory>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class Rigidbody;

namespace physics_detail {
struct JointRecord;
class WorldImpl;
}  // namespace physics_detail

class Joint : public Component {
 public:
  enum class Kind { Ball };

  Joint() = default;
  // A copy takes the settings, not the simulation state.
  Joint(const Joint& other);
  ~Joint() override;

  virtual Kind kind() const = 0;

  // The body held; empty: the joint holds its own body to a point of the
  // world. Once the connected body is destroyed the joint holds nothing
  // (disable and enable it to hold its body to the world instead).
  Ref<Rigidbody> connectedBody;
  // The joint's point in this object's frame.
  Vec3 anchor;
  // The same point in the connected body's object frame, or in world metres
  // without a connected body.
  Vec3 connectedAnchor;
  // The two bodies collide with each other (off: they pass through).
  bool enableCollision = false;

  // The rigid body on this joint's object (nullptr without one).
  Rigidbody* body() const;
  // True while the joint holds the bodies together.
  bool connected() const;

  void onEnable() override;
  void onDisable() override;

 private:
  friend class physics_detail::WorldImpl;

  physics_detail::JointRecord* record_ = nullptr;
};

// Base of the concrete joints: gives the copy used by object templates.
template <class T>
class JointOf : public Joint {
 public:
  std::unique_ptr<Component> clone() const override {
    return std::make_unique<T>(static_cast<const T&>(*this));
  }
};

// A ball and socket: the two points stay together, the bodies turn freely
// about them (a tow hitch).
class BallJoint : public JointOf<BallJoint> {
 public:
  Kind kind() const override { return Kind::Ball; }
};

}  // namespace engine
