#include "content/levels/tutorial_cue.h"

#include "engine/physics/collider.h"

namespace content {

void TutorialCue::onTriggerEnter(engine::Collider& other) {
  if (!other.compareTag("Player")) return;
  // Ignored unless this message is the one showing.
  if (game::GameTutorial* steps = tutorial.get()) steps->ShowInstruction(instruction);
}

}  // namespace content
