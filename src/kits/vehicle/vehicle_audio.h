#pragma once
// The sounds a vehicle makes while it drives: the engine's drone rising with
// its revolutions, the brakes squealing under hard braking at speed, the
// nitrous roar while boosting, and a hit when it takes damage. Put it on the
// vehicle's root, beside its VehicleController; it plays the sources under
// "All Audio Sources" (EngineSound, BrakeSound, NitrousSound, CrashSound).

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/object.h"

namespace kits {

class VehicleAudio : public engine::Behaviour<VehicleAudio> {
 public:
  static constexpr float kIdlePitch = 0.6f;     // the engine's pitch at idle revolutions
  static constexpr float kRedlinePitch = 2.0f;  // and at the highest
  static constexpr float kSquealSpeed = 25;     // km/h below which brakes are quiet
  static constexpr float kHitDamage = 2;        // damage percent one hit must add to be heard

  engine::Ref<engine::AudioSource> engineSound;
  engine::Ref<engine::AudioSource> brakeSound;
  engine::Ref<engine::AudioSource> nitrousSound;
  engine::Ref<engine::AudioSource> crashSound;

  void start() override;
  void update() override;

 private:
  float lastDamage_ = 0;
};

}  // namespace kits
