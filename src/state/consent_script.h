#pragma once
// The consent screen: asks once for the player's agreement to the privacy
// policy and the terms, then opens the start-up scene. Its object's first
// child is the dialog, hidden until needed.

#include <string>

#include "engine/component.h"
#include "engine/object.h"

namespace game {

class ConsentScript : public engine::Behaviour<ConsentScript> {
 public:
  std::string PrivacyPolicyLink;
  std::string TermConditionsLink;

  ConsentScript();

  void start() override;

  // Bound to the dialog's buttons.
  void openPrivacyPolicy();
  void openTermPolicy();
  void Yes();
  void No();

 private:
  engine::Routine ShowWhenNeeded();
  void hideDialog();

  engine::Ref<engine::GameObject> dialog_;
};

}  // namespace game
