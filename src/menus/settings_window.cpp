/*
 * Connects the settings window's controls to the preference store and applies the choices to the
 * running game. Buttons call operations by name, with the argument built into the name; the
 * constructor registers those names and awake() attaches the buttons to them. The store is the
 * shared state: the quality and orientation setters write to it and then call UpdateUI(), which
 * reads the marks back from it. The volume is different, being stored and applied only in Save().
 */
#include "menus/settings_window.h"

#include <string>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/storage/prefs.h"
#include "kits/vehicle/vehicle_kit_settings.h"
#include "menus/device_handler.h"
#include "state/pref_keys.h"

namespace menus {

namespace {

// Shows or hides the "selected" mark (child 0) of an option button.
void mark(const engine::Ref<engine::Button>& button, bool selected) {
  engine::Button* target = button.get();
  // A button without a child has no mark to switch and is left alone.
  if (!target || target->gameObject().childCount() == 0) return;
  target->gameObject().child(0).setActive(selected);
}

}  // namespace

SettingsWindow::SettingsWindow() {
  registerOperation("Save", &SettingsWindow::Save);
  registerOperation("UpdateUI", &SettingsWindow::UpdateUI);
  registerOperation("ShowControls", &SettingsWindow::ShowControls);
  // The index is captured by value, giving each operation its own level. The names must match the
  // strings passed to Wire() in awake().
  for (int index = 0; index < kQualityLevels; ++index) {
    addOperation("SetGraphicsQuality" + std::to_string(index), [index](engine::Component& self) {
      static_cast<SettingsWindow&>(self).SetGraphicsQuality(index);
    });
  }
  for (int choice : {0, 1}) {
    addOperation("SetControlButtonsOrientation" + std::to_string(choice),
                 [choice](engine::Component& self) {
                   static_cast<SettingsWindow&>(self).SetControlButtonsOrientation(choice);
                 });
    addOperation("SetPlayerControls" + std::to_string(choice), [choice](engine::Component& self) {
      static_cast<SettingsWindow&>(self).SetPlayerControls(choice);
    });
  }
}

void SettingsWindow::Wire(const engine::Ref<engine::Button>& button, const std::string& operation) {
  if (engine::Button* target = button.get()) {
    target->onClick.addPersistentListener(engine::Ref<engine::Component>(*this), operation);
  }
}

void SettingsWindow::awake() {
  // A second awake() would add the listeners again, and one press would then run its operation
  // twice.
  if (wired_) return;
  wired_ = true;
  Wire(low, "SetGraphicsQuality0");
  Wire(medium, "SetGraphicsQuality1");
  Wire(high, "SetGraphicsQuality2");
  Wire(LeftRight, "SetControlButtonsOrientation1");
  Wire(Steering, "SetControlButtonsOrientation0");
}

// Each time the window opens, a stored volume replaces the slider's position, so a move that was
// not confirmed with Save() is dropped.
void SettingsWindow::onEnable() { UpdateUI(); }

void SettingsWindow::UpdateUI() {
  engine::PreferenceStore& store = engine().prefs();
  // A key that was never stored leaves its slider or marks as the scene set them.
  if (game::prefs::has(store, game::PrefKeys::MASTER_VOLUME)) {
    if (engine::Slider* slider = volumeSlider.get()) {
      slider->setValueWithoutNotify(game::prefs::get(store, game::PrefKeys::MASTER_VOLUME));
    }
  }
  if (game::prefs::has(store, game::PrefKeys::GRAPHICS_QUALITY)) {
    const int quality = game::prefs::get(store, game::PrefKeys::GRAPHICS_QUALITY);
    // At most one mark is lit: a stored 1 lights medium and clears the other two, and a value
    // outside 0 to 2 clears all three.
    mark(low, quality == 0);
    mark(medium, quality == 1);
    mark(high, quality == 2);
  }
  if (game::prefs::has(store, game::PrefKeys::LEFT_HANDED)) {
    const int lefthanded = game::prefs::get(store, game::PrefKeys::LEFT_HANDED);
    mark(LeftRight, lefthanded == 1);
    mark(Steering, lefthanded == 0);
  }
}

void SettingsWindow::SetGraphicsQuality(int index) {
  QualitySettings::SetQualityLevel(index);
  QualitySettings::Apply(engine());
  // Has to come before UpdateUI(), which takes the marks from the store and would otherwise light
  // the old level.
  game::prefs::set(engine().prefs(), game::PrefKeys::GRAPHICS_QUALITY, index);
  UpdateUI();
}

void SettingsWindow::SetControlButtonsOrientation(int lefthanded) {
  engine::PreferenceStore& store = engine().prefs();
  game::prefs::set(store, game::PrefKeys::LEFT_HANDED, lefthanded);
  store.flush();
  UpdateUI();
}

void SettingsWindow::Save() {
  engine::Slider* slider = volumeSlider.get();
  if (!slider) {
    engine::log::warning("settings: no volume slider; the volume is not stored");
    return;
  }
  engine::PreferenceStore& store = engine().prefs();
  game::prefs::set(store, game::PrefKeys::MASTER_VOLUME, slider->value);
  store.flush();
  engine().audio().setVolume(slider->value);
}

void SettingsWindow::ShowControls() { engine().app().showControls(); }

// The numbering is the reverse of SetControlButtonsOrientation(): here 1 is the steering wheel,
// there 1 marks the LeftRight button. This changes only the vehicle kit; it writes no preference
// and moves no mark.
void SettingsWindow::SetPlayerControls(int controlsType) {
  kits::VehicleKitSettings& kit = kits::VehicleKitSettings::Instance();
  if (controlsType == 1) {
    kit.SetMobileController(kits::MobileController::SteeringWheel);
  } else if (controlsType == 0) {
    kit.SetMobileController(kits::MobileController::TouchScreen);
  }
}

}  // namespace menus
