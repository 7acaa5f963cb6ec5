/*
 * Turns a collision into a lost level. The wobble runs as a routine of its own, so the loss is
 * reported without waiting for the animation to end. The loss goes through the level controller,
 * or straight to GameManager when there is none.
 */
#include "gameplay/hurdle.h"

#include "engine/animation.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "gameplay/vkt_game_controller.h"
#include "state/game_manager.h"

namespace game {

bool Hurdle::timeTrialRunning() const {
  if (GameManager::Instance().currentmode != CurrentMode::OpenWorld) return false;
  // The open-world manager's current mission == TimeTrial_Challange goes here.
  return false;
}

void Hurdle::onCollisionEnter(const engine::Collision& /*collision*/) {
  if (timeTrialRunning()) return;
  if (gameObject().getComponent<engine::Animation>()) startRoutine(AnimateHit());
  // The sound and the controls are checked separately, so a level without either still reaches
  // LoseLevel.
  if (VKT_GameController* controller = VKT_GameController::instance.get()) {
    if (engine::GameObject* sound = controller->SFX_Elements.HurdleHitSound.get()) {
      sound->setActive(true);
    }
    if (engine::GameObject* controls = controller->Controlls.get()) controls->setActive(false);
    controller->LoseLevel(LossCause::Crashed);
  } else {
    engine::log::warning("hurdle '" + gameObject().name() + "' was hit with no level controller");
    GameManager::Instance().GameLoose(0);
  }
}

engine::Routine Hurdle::AnimateHit() {
  if (auto* animation = gameObject().getComponent<engine::Animation>()) {
    animation->setEnabled(true);
  }
  co_await engine::WaitRealtime{kAnimationSeconds};
  // The component is looked up again because it may have been removed while the routine waited.
  if (auto* animation = gameObject().getComponent<engine::Animation>()) {
    animation->setEnabled(false);
  }
}

}  // namespace game
