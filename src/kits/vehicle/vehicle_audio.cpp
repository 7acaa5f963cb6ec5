/*
 * Polls the VehicleController on the same object every frame and matches its looping sounds and
 * crash sound to what it finds. The loops follow the controller's current state, while hits are
 * detected by comparing damage with the value kept from the previous frame.
 */
#include "kits/vehicle/vehicle_audio.h"

#include <algorithm>

#include "kits/vehicle/vehicle_controller.h"

namespace kits {
namespace {

// Starts or stops a looping source to match `on`.
void keepPlaying(engine::AudioSource* source, bool on) {
  if (!source || !source->isActiveAndEnabled()) return;
  if (on && !source->isPlaying()) source->play();
  if (!on && source->isPlaying()) source->stop();
}

}  // namespace

// Starts from the damage already present, so a vehicle that begins damaged does not sound a crash.
void VehicleAudio::start() {
  if (const auto* car = gameObject().getComponent<VehicleController>()) lastDamage_ = car->damage;
}

void VehicleAudio::update() {
  const auto* car = gameObject().getComponent<VehicleController>();
  if (!car) return;
  const VehicleInput& in = car->appliedInput;

  engine::AudioSource* drone = engineSound.get();
  keepPlaying(drone, car->engineRunning);
  if (drone) {
    const float span = std::max(1.0f, car->maxEngineRPM - car->minEngineRPM);
    // With idle at 1000 and the highest at 7000, 4000 revolutions give 0.5 and a pitch of 1.3.
    const float revs = std::clamp((car->engineRPM - car->minEngineRPM) / span, 0.0f, 1.0f);
    drone->pitch = kIdlePitch + (kRedlinePitch - kIdlePitch) * revs;
    drone->volume = 0.45f + 0.4f * std::clamp(in.throttle, 0.0f, 1.0f);
  }

  // Forward motion is required because in reverse the brake pedal drives the vehicle.
  const bool braking = std::max(in.brake, in.handbrake) > 0.5f && car->forwardSpeed() > 0 &&
                       car->speed > kSquealSpeed && car->isGrounded();
  keepPlaying(brakeSound.get(), braking);
  keepPlaying(nitrousSound.get(), car->boosting);

  if (car->damage >= lastDamage_ + kHitDamage) {
    if (engine::AudioSource* hit = crashSound.get(); hit && hit->clip) {
      // A hit of 10 damage plays at 0.5; one of 2 would be 0.1 and is raised to 0.3.
      const float hard = std::clamp((car->damage - lastDamage_) / 20.0f, 0.3f, 1.0f);
      hit->playOneShot(hit->clip, hard);
    }
  }
  // A repair brings the damage down; the next hit counts from there.
  lastDamage_ = car->damage;
}

}  // namespace kits
