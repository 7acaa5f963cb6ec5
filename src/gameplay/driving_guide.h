#pragma once
// The level HUD's speedometer and way-finder: the speed of the vehicle being
// driven, and a marker on a strip that points towards the level's goal (the
// finish or the trolley's delivery spot) with the distance to it.
//
// The marker sits at the strip's centre while the goal lies straight ahead
// and slides towards the side to turn to, reaching the strip's end at 90
// degrees and beyond (a goal behind the vehicle keeps it at the end of the
// side it is nearer to). Bearings and distances are measured on the ground
// plane. Without a vehicle or a goal the texts read "--" and the marker
// rests at the centre. Per frame, main thread; the goal is looked up again
// at most once a second while none is found.

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace game {

class DrivingGuide : public engine::Behaviour<DrivingGuide> {
 public:
  static constexpr float kFullSideDegrees = 90;    // bearing that puts the marker at an end
  static constexpr double kGoalSearchSeconds = 1;  // real time between searches

  engine::Ref<engine::Text> speedText;     // "72 km/h"
  engine::Ref<engine::Text> distanceText;  // "230 m"
  engine::Ref<engine::RectTransform> marker;
  float stripHalfWidth = 250;  // reference pixels the marker may move either way

  // The goal's bearing from the vehicle's heading, degrees, positive to the
  // right; 0 when there is no vehicle or goal.
  float bearing() const { return bearing_; }

  void update() override;

  // Signed degrees from `heading` to the direction from `from` to `to`, on
  // the ground plane; positive when `to` lies to the right.
  static float bearingTo(engine::Vec3 from, engine::Vec3 heading, engine::Vec3 to);

 private:
  engine::Transform* goal();

  engine::Ref<engine::GameObject> goal_;
  double lastSearch_ = -1e9;
  float bearing_ = 0;
};

}  // namespace game
