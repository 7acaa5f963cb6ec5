#pragma once
// The graphics quality the game runs at, and DeviceHandler, which picks it
// from the device's memory size on its first frame.
//
// DeviceHandler lives for the whole process: the first one becomes
// `instance` and survives scene loads; a later one destroys its own object.

#include "engine/component.h"
#include "engine/object.h"
#include "engine/process_state.h"
#include "engine/render.h"

namespace engine {
class Engine;
}

namespace menus {

// The quality level, one per engine: 0 low, 1 medium, 2 high.
class QualitySettings {
 public:
  static constexpr int kLevels = 3;
  static constexpr int kDefaultLevel = 2;

  static int GetQualityLevel() { return level_; }
  // Values outside 0..2 are refused with a warning.
  static void SetQualityLevel(int index);
  // What each level draws: low sees 150 m with no shadows and a third of the
  // particles, medium 300 m with shadows and two thirds, high all of it.
  // Both coarsen small round shapes and switch meshes to their coarser looks
  // sooner.
  static engine::RenderQuality LookOf(int level);
  // Gives `engine`'s front end the look of the current level.
  static void Apply(engine::Engine& engine);

 private:
  static inline engine::EngineValue<int> level_{kDefaultLevel};
};

enum class DevicesInfo {
  Device1GB = 0,
  Device2GB = 1,
  Device3GB = 2,
  Device4GB = 3,
  Device6GB = 4,
  Device8GB = 5,
};

class DeviceHandler : public engine::Behaviour<DeviceHandler> {
 public:
  // Memory sizes, megabytes, from which the higher levels are chosen.
  static constexpr int kMediumMemoryMb = 2500;
  static constexpr int kHighMemoryMb = 4500;

  static inline engine::EngineRef<DeviceHandler> instance;

  DevicesInfo deviceinfo = DevicesInfo::Device4GB;

  void awake() override;
  void start() override;

  // Below 2500 MB: level 0 (Device1GB); up to 4499 MB: level 1 (Device4GB);
  // from 4500 MB: level 2 (Device8GB).
  static int QualityForMemory(int megabytes);
  static DevicesInfo DeviceForMemory(int megabytes);
};

}  // namespace menus
