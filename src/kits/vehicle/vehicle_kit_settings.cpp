#include "kits/vehicle/vehicle_kit_settings.h"

#include "engine/log.h"
#include "engine/process_state.h"

namespace kits {

// One set per engine (engine/process_state.h): a fresh engine starts from the
// built-in presets.
VehicleKitSettings& VehicleKitSettings::Instance() {
  return engine::ProcessState::current().get<VehicleKitSettings>();
}

std::array<BehaviorPreset, VehicleKitSettings::kBehaviorCount>
VehicleKitSettings::defaultPresets() {
  std::array<BehaviorPreset, kBehaviorCount> presets;
  // Plain tyres, no help: the car does what the tyres do.
  presets[0] = {"Simulator", 120, 1.0f, 1.0f, 0.5f, 0.0f, 0.0f, 120, 0.0f, 1.0f, 1.0f};
  // More grip, quicker steering, a little help against slides.
  presets[1] = {"Racing", 100, 1.15f, 1.15f, 0.5f, 0.2f, 0.5f, 200, 0.0f, 1.5f, 1.0f};
  // Loose rear, the wheels catch the slide.
  presets[2] = {"Drift", 80, 1.05f, 0.8f, 0.35f, 0.0f, 0.0f, 250, 0.6f, 1.2f, 1.0f};
  // Grippy and forgiving: the travel follows the nose, turns settle at once.
  presets[3] = {"Semi_Arcade", 60, 1.3f, 1.3f, 0.6f, 0.6f, 1.5f, 250, 0.2f, 2.0f, 1.0f};
  // Everything turned up.
  presets[4] = {"Fun", 40, 1.5f, 1.4f, 0.5f, 0.8f, 2.0f, 400, 0.3f, 2.5f, 1.3f};
  return presets;
}

void VehicleKitSettings::SetBehavior(int behaviorIndex) {
  if (behaviorIndex < 0 || behaviorIndex >= kBehaviorCount) {
    engine::log::warning("vehicle kit: behaviour " + std::to_string(behaviorIndex) +
                         " does not exist (0 to 4); keeping " +
                         behaviorTypes[behaviorSelect_].name);
    return;
  }
  behaviorSelect_ = behaviorIndex;
}

void VehicleKitSettings::SetMobileController(int layoutIndex) {
  if (layoutIndex < 0 || layoutIndex > 2) return;
  mobileController = static_cast<MobileController>(layoutIndex);
}

}  // namespace kits
