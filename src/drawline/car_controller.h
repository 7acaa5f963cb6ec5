#pragma once
// The draw-line car: a body on two wheel joints, the back wheel driven by a
// motor. It waits at rest until `forceInput` is set (the line is finished),
// then drives forward (to the right) by itself. Pedal buttons may set
// `HoriTemp` instead, and off mobile the keyboard's horizontal axis does.
//
// Units: world units, seconds; motor speeds in degrees per second (negative
// turns the wheel clockwise, which drives the car to the right).

#include "engine/audio.h"
#include "engine/object.h"
#include "engine/particles.h"
#include "engine/physics2d/physics2d.h"
#include "engine/routine.h"

namespace drawline {

class CarController : public engine::Behaviour<CarController> {
 public:
  engine::Ref<engine::GameObject> centerOfMass;
  engine::JointMotor2D motorBack;
  engine::Ref<engine::WheelJoint2D> motorWheel;
  float speed = 0;
  bool isGrounded = false;
  float groundDistance = 2.1f;
  float motorPower = 1400;
  float brakePower = -14;
  float decelerationSpeed = 0.3f;
  float maxSpeed = 14;
  float motorTemp = 0;
  bool canRotate = false;
  float RotateForce = 140;
  engine::Ref<engine::AudioSource> EngineSoundS;
  bool isMobile = false;
  engine::Ref<engine::ParticleSystem> wheelParticle;
  float powerTemp = 0;
  engine::Ref<engine::GameObject> particlePosition;
  bool useSmoke = false;
  engine::Ref<engine::ParticleSystem> smoke;
  float smokeTargetSpeed = 17;
  float cameraDistance = 15;
  bool forceInput = false;
  engine::Ref<engine::Rigidbody2D> rb;
  float currentSpeed = 0;
  float Multiplyer = 3;
  float minP = 1, maxP = 2.4f;
  float HoriTemp = 0;

  CarController();

  void awake() override;
  void start() override;
  void fixedUpdate() override;
  void lateUpdate() override;

  // Pedal buttons.
  void Acceleration() { HoriTemp = 1; }
  void Brake() { HoriTemp = -1; }
  void GasBrakeRelease() { HoriTemp = 0; }
  // Turns the car in the air: +RotateForce with forward input, -RotateForce with reverse.
  void Rotate();

 private:
  engine::Routine GroundCheck();
  float keyboardAxis() const;
  bool forwardInput() const;
  bool backwardInput() const;
  static void setEmitting(engine::ParticleSystem* particles, bool on);
};

}  // namespace drawline
