#pragma once
// A volume across the road that acknowledges one tutorial message when the
// vehicle drives through it while that message shows: the tutorial moves on
// as the player does what it says, without pressing OK. Put it on an object
// with a trigger box collider.

#include "engine/component.h"
#include "engine/object.h"
#include "gameplay/game_tutorial.h"

namespace content {

class TutorialCue : public engine::Behaviour<TutorialCue> {
 public:
  engine::Ref<game::GameTutorial> tutorial;
  int instruction = 1;  // the message it acknowledges, 1-based

  void onTriggerEnter(engine::Collider& other) override;
};

}  // namespace content
