#pragma once
// The game's own build list on a fresh data folder, for the level tests:
// choose a mode and level as the menus do, open "GamePlay", wait until the
// controller has spawned the vehicle, and drive it with the autopilot.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "content/game_content.h"
#include "content/levels/gameplay_scene.h"
#include "content/levels/level_file.h"
#include "content/levels/level_route.h"
#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "engine/storage/prefs.h"
#include "engine/storage/temp_folder.h"
#include "engine/ui.h"
#include "gameplay/game_tutorial.h"
#include "gameplay/vkt_game_controller.h"
#include "kits/vehicle/autopilot.h"
#include "kits/vehicle/vehicle_events.h"
#include "kits/vehicle/vehicle_kit_settings.h"
#include "state/game_manager.h"
#include "state/pref_keys.h"

namespace content::test {

// The designed levels: the first six of each mode and every later one that
// has a file of its own.
struct LevelCase {
  game::CurrentMode mode;
  int number;
};

inline std::vector<LevelCase> designedLevels() {
  std::vector<LevelCase> cases;
  for (game::CurrentMode mode : kLevelModes) {
    for (int n = 1; n <= kLevelsPerMode; ++n) {
      if (n <= kDesignedLevelsPerMode || std::filesystem::exists(levelFile(assetsDir(), mode, n))) {
        cases.push_back({mode, n});
      }
    }
  }
  return cases;
}

inline std::string caseName(const LevelCase& c) {
  return std::string(modeTitle(c.mode)) + std::to_string(c.number);
}
inline void PrintTo(const LevelCase& c, std::ostream* os) { *os << caseName(c); }

class LevelRun {
 public:
  static constexpr double kFrame = 1.0 / 30;  // the gameplay scene's frame rate

  LevelRun() : engine_(options(folder_.path())) { registerScenes(engine_, assetsDir()); }
  ~LevelRun() { engine_.setTimeScale(1); }

  engine::Engine& engine() { return engine_; }
  game::VKT_GameController* controller() { return game::VKT_GameController::instance.get(); }

  // Chooses mode, level and vehicle, opens "GamePlay" and runs until the
  // vehicle stands released at its spawn point with the time limit set.
  // `tutorialSeen` stores the "Tutorial" preference first, so the how-to
  // panel does not hold the game.
  bool start(game::CurrentMode mode, int level, int vehicle = 1, bool tutorialSeen = true) {
    game::GameManager& state = game::GameManager::Instance();
    state.currentmode = mode;
    state.CurrentLevel = level;
    state.CurrentPlayer = vehicle;
    if (tutorialSeen) game::prefs::set(engine_.prefs(), game::PrefKeys::Tutorial, 1);
    engine_.loadScene(toString(game::Scenes::GamePlay));
    if (!runUntil([this] { return ready(); }, 15)) return false;
    // Career and cargo levels type their objective and wait for OK.
    if (mode == game::CurrentMode::CarrerMode || mode == game::CurrentMode::CargoMode) {
      engine::GameObject* ok = nullptr;
      if (!runUntil(
              [&] {
                ok = engine_.findIncludingInactive("Canvas/Objective/OK");
                return ok && ok->activeInHierarchy();
              },
              15)) {
        return false;
      }
      ok->getComponent<engine::Button>()->click();
    }
    return true;
  }

  bool ready() {
    game::VKT_GameController* c = controller();
    return c && c->player && c->rb && !c->rb->isKinematic() && c->lastSpawnPoint &&
           c->LevelTime > 0;
  }

  // The autopilot on the level's route.
  kits::Autopilot* drive() {
    game::VKT_GameController* c = controller();
    const LevelRoute* route = LevelRoute::find(engine_);
    if (!c || !c->player || !route) return nullptr;
    return &route->drive(*c->player);
  }

  // Runs frames until `done` holds (true) or `seconds` of real time passed (false).
  bool runUntil(const std::function<bool()>& done, double seconds,
                const std::function<void()>& eachFrame = {}) {
    for (double t = 0; t < seconds; t += kFrame) {
      engine_.tick(kFrame);
      if (eachFrame) eachFrame();
      if (done()) return true;
    }
    return false;
  }
  void run(double seconds) {
    runUntil([] { return false; }, seconds);
  }

  bool lost() const {
    const auto& status = game::GameManager::Instance().GameStatus;
    return status.has_value();
  }

 private:
  static engine::EngineOptions options(const std::filesystem::path& dataDir) {
    engine::EngineOptions o;
    o.dataDir = dataDir;
    return o;
  }

  engine::test_support::TempFolder folder_;
  engine::Engine engine_;
};

// The tutorial's message on show, acknowledged a moment after it appeared,
// as a player presses its OK button.
class TutorialReader {
 public:
  void frame(engine::Engine& engine) {
    // Looked up once, and again only when the one found is gone: a walk over
    // the whole scene every frame cost as much as the physics of the level.
    if (!looked_ || (hadOne_ && !tutorial_)) {
      tutorial_ = engine.findObjectOfType<game::GameTutorial>(true);
      hadOne_ = static_cast<bool>(tutorial_);
      looked_ = true;
    }
    game::GameTutorial* tutorial = tutorial_.get();
    if (!tutorial || !tutorial->gameObject().activeInHierarchy() || !tutorial->nextMsg) {
      shownAt_ = -1;
      return;
    }
    const double now = engine.clock().time();
    if (shownAt_ < 0) shownAt_ = now;
    if (now - shownAt_ < kReadingSeconds) return;
    engine::GameObject& message = *tutorial->Instruction[static_cast<std::size_t>(tutorial->x - 1)];
    ASSERT_TRUE(message.findChild("OK")->getComponent<engine::Button>()->click());
    ++pressed;
    shownAt_ = -1;
  }
  int pressed = 0;

 private:
  static constexpr double kReadingSeconds = 2.5;
  double shownAt_ = -1;
  engine::Ref<game::GameTutorial> tutorial_;
  bool looked_ = false;
  bool hadOne_ = false;
};

}  // namespace content::test
