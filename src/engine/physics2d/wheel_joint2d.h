#pragma once
// A wheel joint: holds the connected body (a wheel) on a spring along an axis
// of this body, free to spin, optionally driven by a motor. Both bodies must
// be simulated; the joint forms when the later of them (or the joint) is
// enabled, or at the next step when `connectedBody` is set or changed later,
// and breaks when either leaves. Joined bodies do not collide.

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class Rigidbody2D;

namespace physics2d_detail {
struct JointRecord;
class WorldImpl;
}  // namespace physics2d_detail

struct JointMotor2D {
  float motorSpeed = 0;      // degrees per second of the wheel against the body
  float maxMotorTorque = 0;  // N·m
};

class WheelJoint2D : public Behaviour<WheelJoint2D> {
 public:
  WheelJoint2D() = default;
  WheelJoint2D(const WheelJoint2D& other);
  ~WheelJoint2D() override;

  Ref<Rigidbody2D> connectedBody;
  Vec2 anchor;           // on this body, in its object's frame
  Vec2 axis{0, 1};       // suspension direction, this body's frame
  float frequency = 4;   // suspension, hertz
  float dampingRatio = 0.7f;

  bool useMotor() const { return useMotor_; }
  void setUseMotor(bool use);
  JointMotor2D motor() const { return motor_; }
  void setMotor(JointMotor2D motor);
  // Degrees per second of the wheel against the body, 0 when not joined.
  float jointSpeed() const;
  bool joined() const { return record_ != nullptr; }

  void onEnable() override;
  void onDisable() override;

 private:
  friend class physics2d_detail::WorldImpl;
  bool useMotor_ = true;
  JointMotor2D motor_;
  physics2d_detail::JointRecord* record_ = nullptr;
};

}  // namespace engine
