/*
 * Plays a timed sequence in one routine that start launches. Each step moves the rig, switches one
 * camera on and pairs it with the text and sound of the same index, then the last text and sound
 * accompany the return of the driving camera. Two counters run side by side: the step index picks
 * the place, while m_cameraIndex picks the camera and only goes up.
 */
#include "openworld/countdown_cameras.h"

#include <algorithm>

#include "effects/radio.h"
#include "engine/engine.h"
#include "gameplay/vkt_game_controller.h"

namespace game {

namespace {

void show(const engine::Ref<engine::GameObject>& object, bool active) {
  if (engine::GameObject* o = object.get()) o->setActive(active);
}

}  // namespace

void CountdownCameras::showMainCamera(bool shown) {
  VKT_GameController* level = VKT_GameController::instance.get();
  if (kits::ChaseCamera* camera = level ? level->MainCamera.get() : nullptr) {
    camera->gameObject().setActive(shown);
  }
}

void CountdownCameras::start() {
  showMainCamera(false);
  m_audioSource = gameObject().getComponent<engine::AudioSource>();
  show(countDown, true);
  ResetPosition(0);
  startRoutine(IEM_StartAiming());
}

// An index beyond 3 or below 0 changes only the rotation. The vehicle is looked up until one is
// found and then kept.
void CountdownCameras::ResetPosition(int i) {
  if (!player) {
    if (const VKT_GameController* level = VKT_GameController::instance.get()) {
      player = level->player;
    }
  }
  if (!m_audioSource) m_audioSource = gameObject().getComponent<engine::AudioSource>();
  const engine::GameObject* vehicle = player.get();
  if (!vehicle) return;
  if (i >= 0 && i < static_cast<int>(stepPositions.size())) {
    transform().setPosition(stepPositions[static_cast<std::size_t>(i)]);
  } else if (i == 3) {
    transform().setPosition(vehicle->transform().position());
  }
  transform().setRotation(vehicle->transform().rotation());
}

engine::Camera* CountdownCameras::SwitchToNextCamera(int i) {
  ResetPosition(i);
  // Once the list is used up, the cameras stay as they are, because this test comes before they
  // are switched off.
  if (m_cameraIndex >= static_cast<int>(_cameras.size())) return nullptr;
  DisableAllCountdownCameras();
  engine::Camera* camera = _cameras[static_cast<std::size_t>(m_cameraIndex)].get();
  // Counts an empty slot as well, so it uses up its turn and the next call goes on to the
  // following camera.
  ++m_cameraIndex;
  if (!camera) return nullptr;
  camera->setEnabled(true);
  camera->gameObject().setActive(true);
  return camera;
}

void CountdownCameras::DisableAllCountdownCameras() {
  for (const auto& ref : _cameras) {
    if (engine::Camera* camera = ref.get()) {
      camera->setEnabled(false);
      camera->gameObject().setActive(false);
    }
  }
}

void CountdownCameras::play(std::size_t index) {
  engine::AudioSource* source = m_audioSource.get();
  // A missing source or clip only makes the step silent; the timing does not depend on the sound.
  if (source && index < countdownaAudios.size() && countdownaAudios[index]) {
    source->playOneShot(countdownaAudios[index]);
  }
}

engine::Routine CountdownCameras::IEM_StartAiming() {
  if (effects::LightningEffect* radio = effects::LightningEffect::instance.get()) {
    radio->EnableBGMStunt();
  }
  ResetPosition(0);
  const int steps = static_cast<int>(_cameras.size());
  for (int i = 0; i < steps; ++i) {
    // Places stop at 3: five cameras stand at 0, 1, 2, 3 and 3, so the later ones share the
    // vehicle's own place.
    SwitchToNextCamera(std::min(i, 3));
    const auto at = static_cast<std::size_t>(i);
    if (at < countdownTexts.size()) show(countdownTexts[at], true);
    play(at);
    // Four cameras take 4 x 2.5 = 10 s; with the 0.1 s gap and the final 2 s the whole sequence
    // lasts 12.1 s.
    co_await engine::WaitSeconds{kStepSeconds};
    if (at < countdownTexts.size()) show(countdownTexts[at], false);
  }
  DisableAllCountdownCameras();
  co_await engine::WaitSeconds{kFinalDelay};
  // With four cameras and five entries the loop has used 0 to 3, and this plays entry 4.
  if (!countdownaAudios.empty()) play(countdownaAudios.size() - 1);
  if (!countdownTexts.empty()) show(countdownTexts.back(), true);
  showMainCamera(true);
  co_await engine::WaitSeconds{kFinalSeconds};
  for (const auto& text : countdownTexts) show(text, false);
  // Looked up after the waits, since the controller may have changed during them.
  if (VKT_GameController* level = VKT_GameController::instance.get()) {
    show(level->Game_Elements.hud, true);
  }
  show(countDown, false);
}

}  // namespace game
