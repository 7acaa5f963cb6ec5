/*
 * Ties the component's enabled life to a joint held by the physics world. Enabling hands the
 * component to the world, and disabling or destroying it takes the joint out again. Motor changes
 * are stored first and passed on only while a record exists.
 */
#include "engine/physics2d/wheel_joint2d.h"

#include <box2d/box2d.h>

#include "engine/engine.h"
#include "engine/physics2d/detail/world2d_impl.h"

namespace engine {

// `record_` stays null in the copy, so the joint keeps a single owner.
WheelJoint2D::WheelJoint2D(const WheelJoint2D& other)
    : Behaviour<WheelJoint2D>(other),
      connectedBody(other.connectedBody),
      anchor(other.anchor),
      axis(other.axis),
      frequency(other.frequency),
      dampingRatio(other.dampingRatio),
      useMotor_(other.useMotor_),
      motor_(other.motor_) {}

WheelJoint2D::~WheelJoint2D() {
  if (record_) record_->world->removeJoint(*this);
}

void WheelJoint2D::onEnable() { engine().physics2d().impl().addJoint(*this); }
void WheelJoint2D::onDisable() {
  if (record_) engine().physics2d().impl().removeJoint(*this);
}

void WheelJoint2D::setUseMotor(bool use) {
  useMotor_ = use;
  if (record_) engine().physics2d().impl().jointMotorChanged(*this);
}

void WheelJoint2D::setMotor(JointMotor2D motor) {
  motor_ = motor;
  if (record_) engine().physics2d().impl().jointMotorChanged(*this);
}

float WheelJoint2D::jointSpeed() const {
  // A record may hold no Box2D joint; that reads as 0 too.
  if (!record_ || !record_->j) return 0;
  // Radians to degrees: one turn per second, 2 pi, gives 360.
  return record_->j->GetJointAngularSpeed() * 180 / b2_pi;
}

}  // namespace engine
