#include "content/game_content.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "config/install_services.h"
#include "content/ad_objects.h"
#include "content/levels/gameplay_scene.h"
#include "content/levels/level_file.h"
#include "content/levels/level_scene.h"
#include "content/startup_scenes.h"
#include "state/current_mode.h"

namespace content {

std::filesystem::path assetsDir() {
  if (const char* dir = std::getenv("OFFROAD_ASSETS_DIR"); dir && *dir) return dir;
  return OFFROAD_ASSETS_DIR;
}

void registerScenes(engine::Engine& engine, const std::filesystem::path& assets) {
  const StartupSettings settings = loadStartupSettings(assets / "settings" / "startup.json");
  using game::Scenes;
  const AdUnitSettings adUnits = loadAdUnitSettings(assets / kAdUnitsFile);
  engine.addSceneToBuild(std::string(toString(Scenes::SplashScreen)),
                         [splash = settings.splash, adUnits](engine::Scene& scene) {
                           buildSplashScene(scene, splash);
                           buildAdObjects(scene, adUnits);
                         });
  const config::ServiceSettings services =
      config::loadServiceSettings(assets / "config" / config::kServiceSettingsFile);
  engine.addSceneToBuild(std::string(toString(Scenes::MainMenu)),
                         [prefix = services.StoreLinkPrefix](engine::Scene& scene) {
                           buildMainMenuPlaceholder(scene, prefix);
                         });
  // Until the menus are built.
  const std::pair<Scenes, const char*> menus[] = {{Scenes::LevelSelection, "Level Selection"},
                                                  {Scenes::PlayerSelection, "Vehicle Selection"}};
  for (const auto& [menu, title] : menus) {
    engine.addSceneToBuild(std::string(toString(menu)),
                           [title = std::string(title)](engine::Scene& scene) {
                             buildScenePlaceholder(scene, title);
                           });
  }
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
  // The consent scene is loaded by name only, so it goes after every scene
  // whose build position the game counts on.
  engine.addSceneToBuild(kConsentScene, [consent = settings.consent](engine::Scene& scene) {
    buildConsentScene(scene, consent);
  });
}

std::string_view firstScene() { return kConsentScene; }

}  // namespace content
