/*
 * Each frame reads the controller's vehicle, writes its speed, then turns the goal trigger's
 * position into a distance text and a marker offset. The goal is kept between frames but tested
 * again on each use, so the search through the scene's triggers runs only when none is kept or the
 * kept one no longer counts. The bearing is cleared first, so an early exit leaves it at 0.
 */
#include "gameplay/driving_guide.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/physics/collider.h"
#include "gameplay/trigger_work.h"
#include "gameplay/vkt_game_controller.h"
#include "kits/vehicle/vehicle_controller.h"

namespace game {

namespace {

constexpr float kDegrees = 57.29578f;

void setText(const engine::Ref<engine::Text>& text, const std::string& value) {
  if (engine::Text* label = text.get()) label->text = value;
}

// A trigger without a box collider counts while its object is active; one with a box also needs it
// enabled.
bool isGoal(const TriggerWork& trigger) {
  if (trigger.triggerType != TriggerType::Finish &&
      trigger.triggerType != TriggerType::AttachTrolly) {
    return false;
  }
  const auto* volume = trigger.gameObject().getComponent<engine::BoxCollider>();
  return trigger.gameObject().activeInHierarchy() && (!volume || volume->enabled());
}

}  // namespace

float DrivingGuide::bearingTo(engine::Vec3 from, engine::Vec3 heading, engine::Vec3 to) {
  const float ahead = std::atan2(heading.x, heading.z);
  const float towards = std::atan2(to.x - from.x, to.z - from.z);
  // Both angles run from +z towards +x, so their difference can exceed half a turn and is wrapped:
  // 170 minus -170 gives 340, which becomes -20.
  float degrees = (towards - ahead) * kDegrees;
  while (degrees > 180) degrees -= 360;
  while (degrees < -180) degrees += 360;
  return degrees;
}

engine::Transform* DrivingGuide::goal() {
  if (engine::GameObject* known = goal_.get()) {
    if (const auto* trigger = known->getComponent<TriggerWork>(); trigger && isGoal(*trigger)) {
      return &known->transform();
    }
    goal_.reset();
  }
  const double now = engine().clock().unscaledTime();
  // lastSearch_ starts far in the past, so the first call searches at once. A goal lost within a
  // second of the last search stays missing until that second is over.
  if (now - lastSearch_ < kGoalSearchSeconds) return nullptr;
  lastSearch_ = now;
  for (TriggerWork* trigger : engine().findObjectsOfType<TriggerWork>()) {
    if (isGoal(*trigger)) {
      goal_ = &trigger->gameObject();
      return &trigger->transform();
    }
  }
  return nullptr;
}

void DrivingGuide::update() {
  bearing_ = 0;
  VKT_GameController* controller = VKT_GameController::instance.get();
  engine::GameObject* vehicle = controller ? controller->player.get() : nullptr;
  const auto* car = vehicle ? vehicle->getComponent<kits::VehicleController>() : nullptr;
  setText(speedText, car ? std::to_string(static_cast<int>(std::lround(car->speed))) + " km/h"
                         : std::string("-- km/h"));
  engine::Transform* target = vehicle ? goal() : nullptr;
  if (!vehicle || !target) {
    setText(distanceText, "-- m");
    if (engine::RectTransform* rect = marker.get()) rect->anchoredPosition.x = 0;
    return;
  }
  const engine::Vec3 at = vehicle->transform().position();
  const engine::Vec3 to = target->position();
  bearing_ = bearingTo(at, vehicle->transform().forward(), to);
  const float dx = to.x - at.x;
  const float dz = to.z - at.z;
  setText(distanceText,
          std::to_string(static_cast<int>(std::lround(std::sqrt(dx * dx + dz * dz)))) + " m");
  // With the default half width a bearing of 45 gives 45 / 90 * 250 = 125 pixels to the right.
  if (engine::RectTransform* rect = marker.get()) {
    rect->anchoredPosition.x =
        std::clamp(bearing_ / kFullSideDegrees, -1.0f, 1.0f) * stripHalfWidth;
  }
}

}  // namespace game
