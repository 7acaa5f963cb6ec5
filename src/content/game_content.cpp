#include "content/game_content.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "config/install_services.h"
#include "content/ad_objects.h"
#include "content/drawline/drawline_scene.h"
#include "content/levels/gameplay_scene.h"
#include "content/levels/level_file.h"
#include "content/levels/level_scene.h"
#include "content/menus/level_selection_scene.h"
#include "content/openworld/open_world_scene.h"
#include "content/menus/main_menu_scene.h"
#include "content/menus/player_selection_scene.h"
#include "content/startup_scenes.h"
#include "content/ui_builder.h"
#include "menus/device_handler.h"
#include "state/current_mode.h"

namespace content {

std::filesystem::path assetsDir() {
  if (const char* dir = std::getenv("OFFROAD_ASSETS_DIR"); dir && *dir) return dir;
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Programs of the build tree (the game, its tests and tools) read the source's.
  if (!ec && program.string().starts_with(OFFROAD_BUILD_DIR "/")) return OFFROAD_ASSETS_DIR;
  const std::filesystem::path prefixed =
      std::filesystem::path(OFFROAD_INSTALL_PREFIX) / OFFROAD_INSTALLED_ASSETS;
  if (!ec) {
    const std::filesystem::path beside =
        program.parent_path().parent_path() / OFFROAD_INSTALLED_ASSETS;
    if (std::filesystem::is_directory(beside, ec)) return beside;
  }
  return prefixed;  // where the reading of each file says what is missing
}

void registerScenes(engine::Engine& engine, const std::filesystem::path& assets) {
  const StartupSettings settings = loadStartupSettings(assets / "settings" / "startup.json");
  using game::Scenes;
  const AdUnitSettings adUnits = loadAdUnitSettings(assets / kAdUnitsFile);
  engine.addSceneToBuild(std::string(toString(Scenes::SplashScreen)),
                         [splash = settings.splash, adUnits](engine::Scene& scene) {
                           buildSplashScene(scene, splash);
                           buildAdObjects(scene, adUnits);
                           // Picks the graphics quality from the device's memory; it stays.
                           scene.createObject("DeviceHandler").addComponent<menus::DeviceHandler>();
                         });
  const config::ServiceSettings services =
      config::loadServiceSettings(assets / "config" / config::kServiceSettingsFile);
  const std::vector<kits::VehicleDefinition> vehicles =
      kits::loadVehicleDefinitions(assets / "vehicles" / "vehicles.json");
  MainMenuContent mainMenu;
  mainMenu.vehicles = vehicles;
  mainMenu.achievements = loadAchievementRows(assets / kAchievementsFile);
  mainMenu.storeLinkPrefix = services.StoreLinkPrefix;
  mainMenu.makerPageAddress = services.MakerPageAddress;
  mainMenu.privacyPolicyAddress = services.PrivacyPolicyAddress;
  mainMenu.dailyRewards = loadDailyRewardCalendar(assets / kDailyRewardsFile);
  engine.addSceneToBuild(std::string(toString(Scenes::MainMenu)),
                         [mainMenu](engine::Scene& scene) { buildMainMenuScene(scene, mainMenu); });
  const LevelSelectionContent levelSelection = LevelSelectionContent::load(assets);
  engine.addSceneToBuild(std::string(toString(Scenes::LevelSelection)),
                         [levelSelection](engine::Scene& scene) {
                           buildLevelSelectionScene(scene, levelSelection);
                           makeScreenFader(scene);
                         });
  const PlayerSelectionContent showroom =
      PlayerSelectionContent::load(assets, services.StoreLinkPrefix);
  engine.addSceneToBuild(std::string(toString(Scenes::PlayerSelection)),
                         [showroom](engine::Scene& scene) {
                           buildPlayerSelectionScene(scene, showroom);
                           makeScreenFader(scene);
                         });
  // The gameplay scene, then the level scenes at the positions the game
  // counts on: career N at N + 4, cargo N at N + 34, parking N at N + 64.
  // The levels are read the first time a scene needs them.
  engine.addSceneToBuild(std::string(toString(Scenes::GamePlay)), [assets](engine::Scene& scene) {
    buildGameplayScene(scene, GameplayContent::get(assets));
  });
  for (game::CurrentMode mode : kLevelModes) {
    for (int number = 1; number <= kLevelsPerMode; ++number) {
      engine.addSceneToBuild(
          levelSceneName(mode, number), [assets, mode, number](engine::Scene& scene) {
            buildLevelScene(scene, GameplayContent::get(assets).levels().entry(mode, number).spec);
          });
    }
  }
  // Scenes loaded by name only go after every scene whose build position the
  // game counts on. The open world goes into the gameplay scene.
  engine.addSceneToBuild(kOpenWorldSceneName, [assets](engine::Scene& scene) {
    const GameplayContent& content = GameplayContent::get(assets);
    buildOpenWorldScene(scene, content.openWorld(), content.vehicles());
  });
  const auto drawLine = std::make_shared<const DrawLineContent>(loadDrawLineContent(assets));
  engine.addSceneToBuild(levelSelection.DrawlineScene, [drawLine](engine::Scene& scene) {
    buildDrawLineScene(scene, *drawLine);
  });
  // The consent scene is loaded by name only, so it goes after every scene
  // whose build position the game counts on.
  engine.addSceneToBuild(kConsentScene, [consent = settings.consent](engine::Scene& scene) {
    buildConsentScene(scene, consent);
  });
}

std::string_view firstScene() { return kConsentScene; }

}  // namespace content
