// The lighting by mode: the open world's objects show only in the open
// world, the others' only outside it, each time the component is enabled;
// the open world is lit by its own sun.

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "openworld/open_world_fixture.h"
#include "openworld/adjust_lights_for_open_world.h"
#include "state/game_manager.h"

namespace game {
namespace {

TEST(AdjustLightsForOpenWorldTest, EachModeShowsItsOwnLights) {
  struct Case {
    CurrentMode mode;
    bool openWorldLit;
  };
  for (const Case& c : {Case{CurrentMode::OpenWorld, true}, Case{CurrentMode::CarrerMode, false},
                        Case{CurrentMode::Stunt, false}, Case{CurrentMode::OpenWorld, true}}) {
    engine::Engine engine;
    GameManager::Instance().currentmode = c.mode;
    engine::GameObject& valley = engine.createObject("ValleySun");
    engine::GameObject& level = engine.createObject("LevelSun");
    valley.setActive(!c.openWorldLit);  // each starts the wrong way round
    level.setActive(c.openWorldLit);
    engine::GameObject& holder = engine.createObject("ModeLights");
    holder.setActive(false);
    auto& lights = holder.addComponent<AdjustLightsForOpenWorld>();
    lights.assetsForOpenWorld = {engine::Ref<engine::GameObject>(valley)};
    lights.assetsForOtherModes = {engine::Ref<engine::GameObject>(level)};
    holder.setActive(true);
    engine.tick(0.02);
    EXPECT_EQ(valley.activeSelf(), c.openWorldLit) << toString(c.mode);
    EXPECT_EQ(level.activeSelf(), !c.openWorldLit) << toString(c.mode);
  }
}

TEST(AdjustLightsForOpenWorldTest, TheOpenWorldIsLitByItsOwnSunAlone) {
  test::OpenWorldRun run;
  ASSERT_TRUE(run.start());
  const engine::GameObject* valley = run.engine().findIncludingInactive("OpenWorldDirectionalLight");
  const engine::GameObject* level = run.engine().findIncludingInactive("DirectionalLight");
  ASSERT_TRUE(valley && level);
  EXPECT_TRUE(valley->activeInHierarchy());
  EXPECT_FALSE(level->activeInHierarchy());
}

}  // namespace
}  // namespace game
