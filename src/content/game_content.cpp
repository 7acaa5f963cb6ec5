#include "content/game_content.h"

#include <cstdlib>

#include "config/install_services.h"
#include "content/ad_objects.h"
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
  // The consent scene is loaded by name only, so it goes after every scene
  // whose build position the game counts on.
  engine.addSceneToBuild(kConsentScene, [consent = settings.consent](engine::Scene& scene) {
    buildConsentScene(scene, consent);
  });
}

std::string_view firstScene() { return kConsentScene; }

}  // namespace content
