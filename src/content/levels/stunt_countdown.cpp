/*
 * Runs the intro of a stunt level as a timed routine beside a per-frame camera orbit. Enabling the
 * object starts both; the routine shows each step, then swaps the fly-by camera for the chase
 * camera, and that also stops the orbit. At the end the object switches itself off.
 */
#include "content/levels/stunt_countdown.h"

#include <cmath>
#include <numbers>

#include "engine/engine.h"
#include "gameplay/vkt_game_controller.h"

namespace content {

namespace {

game::VKT_GameController* controller() { return game::VKT_GameController::instance.get(); }

void showMainCamera(bool shown) {
  game::VKT_GameController* c = controller();
  if (kits::ChaseCamera* camera = c ? c->MainCamera.get() : nullptr) {
    camera->gameObject().setActive(shown);
  }
}

}  // namespace

void StuntCountdown::onEnable() {
  angle_ = -60;
  if (flyBy) flyBy->setActive(true);
  startRoutine(Count());
}

engine::Routine StuntCountdown::Count() {
  for (const std::string& step : steps) {
    if (text) text->text = step;
    co_await engine::WaitSeconds{stepSeconds};
  }
  if (text) text->text = go;
  // The fly-by goes off before the chase camera comes on, so the two are not active together.
  if (flyBy) flyBy->setActive(false);
  showMainCamera(true);
  co_await engine::WaitSeconds{goSeconds};
  finish();
}

void StuntCountdown::finish() { gameObject().setActive(false); }

void StuntCountdown::lateUpdate() {
  game::VKT_GameController* c = controller();
  engine::GameObject* vehicle = c ? c->player.get() : nullptr;
  if (!flyBy || !flyBy->activeSelf() || !vehicle) return;
  // A slow half circle in front of the vehicle, looking at it.
  angle_ += 30 * static_cast<float>(engine().clock().deltaTime());
  const float radians = angle_ * std::numbers::pi_v<float> / 180;
  const engine::Transform& car = vehicle->transform();
  const engine::Vec3 around =
      car.rotation() * engine::Vec3{std::sin(radians), 0, std::cos(radians)};
  const engine::Vec3 eye = car.position() + around * flyByRadius + engine::Vec3{0, flyByHeight, 0};
  flyBy->transform().setPosition(eye);
  flyBy->transform().setRotation(engine::Quat::lookRotation(car.position() - eye));
}

}  // namespace content
