/*
 * Keeps the per-process game state and passes level results to the gameplay controller. Wins and
 * losses both reach it through OnLevelCheck, with 0 meaning won. Without a live controller, the
 * result is only logged.
 */
#include "state/game_manager.h"

#include "engine/log.h"
#include "engine/process_state.h"

namespace game {

GameManager& GameManager::Instance() { return engine::ProcessState::current().get<GameManager>(); }

void GameManager::setLevelController(engine::Component& owner, LevelController& controller) {
  controllerOwner_ = engine::Ref<engine::Component>(owner);
  controller_ = &controller;
}

// The raw pointer is trusted only while the owning component's reference is live, so a destroyed
// scene's controller is never dereferenced.
LevelController* GameManager::levelController() const {
  return controllerOwner_ ? controller_ : nullptr;
}

void GameManager::TaskComplete() {
  if (Objectives >= 1) --Objectives;
  if (auto* controller = levelController()) {
    controller->OnLevelCheck(0);
  } else {
    engine::log::warning("TaskComplete: no level controller in this scene");
  }
}

void GameManager::GameLoose(int reasonIndex) {
  if (GameStatus == kLoose) {
    engine::log::warning("Game loose being called multiple times !");
    return;
  }
  // Checked before GameStatus changes, so a refused loss does not mark a won level as lost.
  if (const LevelController* controller = levelController(); controller && controller->HasOutcome()) {
    engine::log::warning("GameLoose: the level already has its outcome; the loss is ignored");
    return;
  }
  GameStatus = kLoose;
  if (auto* controller = levelController()) {
    controller->OnLevelCheck(reasonIndex);
  } else {
    engine::log::warning("GameLoose: no level controller in this scene");
  }
}

}  // namespace game
