/*
 * Waits half a second, then either shows the consent dialog or, when an earlier Yes was stored,
 * moves on by itself. Both answers hide the dialog and load the splash scene; only Yes records the
 * answer.
 */
#include "state/consent_script.h"

#include "engine/engine.h"
#include "state/current_mode.h"
#include "state/pref_keys.h"

namespace game {

ConsentScript::ConsentScript() {
  registerOperation("openPrivacyPolicy", &ConsentScript::openPrivacyPolicy);
  registerOperation("openTermPolicy", &ConsentScript::openTermPolicy);
  registerOperation("Yes", &ConsentScript::Yes);
  registerOperation("No", &ConsentScript::No);
}

void ConsentScript::start() { startRoutine(ShowWhenNeeded()); }

engine::Routine ConsentScript::ShowWhenNeeded() {
  co_await engine::WaitSeconds{0.5};
  if (gameObject().childCount() > 0) dialog_ = engine::Ref<engine::GameObject>(gameObject().child(0));
  if (prefs::get(engine().prefs(), PrefKeys::IsFirsttime) != 0) {
    // Reuses the No path because it leaves the stored answer untouched; the scene load comes about
    // 1.5 seconds after start (0.5 + 1).
    invoke("No", 1);
  } else if (auto* dialog = dialog_.get()) {
    dialog->setActive(true);
  }
}

void ConsentScript::openPrivacyPolicy() { engine().app().openUrl(PrivacyPolicyLink); }

void ConsentScript::openTermPolicy() { engine().app().openUrl(TermConditionsLink); }

// Does nothing without a live dialog, so the scene load that follows still happens.
void ConsentScript::hideDialog() {
  if (auto* dialog = dialog_.get()) dialog->setActive(false);
}

void ConsentScript::Yes() {
  prefs::set(engine().prefs(), PrefKeys::IsFirsttime, 1);
  hideDialog();
  engine().loadScene(toString(Scenes::SplashScreen));
}

void ConsentScript::No() {
  hideDialog();
  engine().loadScene(toString(Scenes::SplashScreen));
}

}  // namespace game
