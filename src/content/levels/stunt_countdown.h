#pragma once
// The start of a stunt level: the controller shows this a few seconds after
// the level starts, with the chase camera off. A camera circles the vehicle
// while "3", "2", "1" count down, then "GO!" gives the chase camera back. The
// HUD's figures stay hidden, as every stunt level has them; the level's run
// drives once this object has gone.

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui.h"

namespace content {

class StuntCountdown : public engine::Behaviour<StuntCountdown> {
 public:
  engine::Ref<engine::Text> text;         // shows the steps
  engine::Ref<engine::GameObject> flyBy;  // the intro camera's object, inactive
  std::vector<std::string> steps{"3", "2", "1"};
  std::string go = "GO!";
  float stepSeconds = 1;   // game time per step
  float goSeconds = 1.5f;  // "GO!" stays this long
  float flyByRadius = 9;   // metres from the vehicle
  float flyByHeight = 3;

  void onEnable() override;
  void lateUpdate() override;

 private:
  engine::Routine Count();
  void finish();
  float angle_ = 0;  // degrees around the vehicle
};

}  // namespace content
