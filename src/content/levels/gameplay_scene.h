#pragma once
// The gameplay scene "GamePlay" and what it is made from.
//
// GameplayContent holds, for the whole process, what every gameplay scene
// and level scene is built from: the 90 career, cargo and parking levels
// (their files, read once), the thirty stunt levels and the vehicle templates
// (the catalog's vehicles with the game's parts: trolley, magnet, brake
// lights). Templates outlive every scene copied from them.
//
// The scene's roots:
//   GameController      VKT_GameController with every setting filled
//   SpawnPoints         Career/<N>, Cargo/<N>, Parking/<N>: the levels' spawn points
//   StuntSpawnPoint     where every stunt level starts
//   OpenWorldSpawnPoints  the open world's spawn points
//   MainCamera          Camera, ChaseCamera, AudioListener; Rain and WindParticle
//                       ride along under it (they follow the view)
//   DirectionalLight, RainyDirectionalLight, ThunderEffect   the weather
//   OpenWorldDirectionalLight, ModeLights   the open world's own sun, and the
//                       AdjustLightsForOpenWorld that picks the sun by mode
//   SFXController       the music loops and sounds
//   StuntStartAnim      the stunt levels' intro: CountdownCameras with its
//                       three cameras round the start
//   StuntStartCanvas    the intro's texts, Step0..Step3 ("3", "2", "1", "GO!")
//   Canvas              the HUD (content::buildGameplayHud)
//   RandomCarManager, Garage, GarageCanvas, GarageLoading
//                       the open world's garage (content::buildGarageObjects)

#include <array>
#include <filesystem>
#include <memory>
#include <vector>

#include "content/levels/designed_levels.h"
#include "content/levels/level_file.h"
#include "content/openworld/open_world_file.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/render.h"
#include "engine/scene.h"
#include "gameplay/level_data.h"
#include "kits/vehicle/vehicle_templates.h"

namespace content {

// One level with where its vehicle starts in the gameplay scene.
struct LevelEntry {
  LevelSpec spec;
  engine::Vec3 spawnPosition;  // world metres
  engine::Quat spawnRotation;
};

class LevelCatalog {
 public:
  // Every level of the three modes (see loadLevel).
  explicit LevelCatalog(const std::filesystem::path& assetsDir);
  // `number` 1..30; outside it, logged and read as level 1.
  const LevelEntry& entry(game::CurrentMode mode, int number) const;

 private:
  std::array<std::vector<LevelEntry>, 3> modes_;
};

class GameplayContent {
 public:
  // What the game under `assetsDir` is built from, loaded on first use.
  static const GameplayContent& get(const std::filesystem::path& assetsDir);

  explicit GameplayContent(const std::filesystem::path& assetsDir);
  GameplayContent(const GameplayContent&) = delete;
  GameplayContent& operator=(const GameplayContent&) = delete;

  const LevelCatalog& levels() const { return levels_; }
  // How far each mode's levels go (see designed_levels.h); 0 for the open world.
  int designedLevels(game::CurrentMode mode) const;
  const std::vector<game::LevelDataHandler>& stuntLevels() const { return stuntLevels_; }
  // By vehicle index: the career, cargo, parking (and open-world) vehicles,
  // and the stunt vehicles.
  const std::vector<const engine::GameObject*>& vehicles() const { return vehicles_; }
  const std::vector<const engine::GameObject*>& stuntVehicles() const { return stuntVehicles_; }
  // What each vehicle is, by vehicle index (the garage's models are built from it).
  const std::vector<kits::VehicleDefinition>& vehicleDefinitions() const { return definitions_; }
  // The open world (its file, read once) and its spawn points in world metres.
  const OpenWorldSpec& openWorld() const { return openWorld_; }
  const std::vector<std::pair<engine::Vec3, engine::Quat>>& openWorldSpawns() const {
    return openWorldSpawns_;
  }

 private:
  LevelCatalog levels_;
  LevelCounts designed_;
  std::vector<game::LevelDataHandler> stuntLevels_;
  std::vector<std::unique_ptr<engine::GameObject>> templates_;
  std::vector<const engine::GameObject*> vehicles_;
  std::vector<const engine::GameObject*> stuntVehicles_;
  std::vector<kits::VehicleDefinition> definitions_;
  OpenWorldSpec openWorld_;
  std::vector<std::pair<engine::Vec3, engine::Quat>> openWorldSpawns_;
};

// The sky of rain, wind and stunt levels: darker and greyer, the fog closer.
engine::RenderSettings rainySky();

// Builds "GamePlay" for the mode and level the game state names.
void buildGameplayScene(engine::Scene& scene, const GameplayContent& content);

}  // namespace content
