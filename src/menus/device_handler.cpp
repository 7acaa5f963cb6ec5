/*
 * Turns the device's memory size into one of three quality levels and gives the engine the
 * matching look. On the first frame start picks the level, stores it, then applies it. The order
 * matters, because Apply takes no level of its own and reads the stored one.
 */
#include "menus/device_handler.h"

#include <string>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/survivor.h"

namespace menus {

void QualitySettings::SetQualityLevel(int index) {
  if (index < 0 || index >= kLevels) {
    engine::log::warning("quality level " + std::to_string(index) + " refused; staying at " +
                         std::to_string(level_));
    return;
  }
  level_ = index;
}

engine::RenderQuality QualitySettings::LookOf(int level) {
  engine::RenderQuality look;
  switch (level) {
    case 0:
      look.viewDistance = 150;
      look.shadows = false;
      look.particleShare = 1.0f / 3;
      look.coarsePixels = 64;
      look.lodDistanceScale = 0.5f;
      break;
    case 1:
      look.viewDistance = 300;
      look.particleShare = 2.0f / 3;
      look.coarsePixels = 40;
      look.lodDistanceScale = 0.75f;
      break;
    // High, like any value other than 0 and 1, keeps the defaults of RenderQuality.
    default:
      break;
  }
  return look;
}

void QualitySettings::Apply(engine::Engine& engine) { engine.renderQuality() = LookOf(level_); }

void DeviceHandler::awake() {
  // The whole tree it sits in stays with it.
  engine::claimSurvivor(instance, *this, &engine::rootOf(gameObject()),
                        engine::DuplicateRemoves::Object);
}

void DeviceHandler::start() {
  // Only the handler that holds the claim made in awake sets the quality; any other leaves the
  // level alone.
  if (instance.get() != this) return;
  const int memory = engine().app().systemMemorySizeMb();
  QualitySettings::SetQualityLevel(QualityForMemory(memory));
  QualitySettings::Apply(engine());
  deviceinfo = DeviceForMemory(memory);
}

int DeviceHandler::QualityForMemory(int megabytes) {
  if (megabytes < kMediumMemoryMb) return 0;
  if (megabytes < kHighMemoryMb) return 1;
  return 2;
}

DevicesInfo DeviceHandler::DeviceForMemory(int megabytes) {
  // Goes through the quality thresholds so that device and level always agree: 3000 MB gives level
  // 1, hence Device4GB.
  switch (QualityForMemory(megabytes)) {
    case 0:
      return DevicesInfo::Device1GB;
    case 1:
      return DevicesInfo::Device4GB;
    default:
      return DevicesInfo::Device8GB;
  }
}

}  // namespace menus
