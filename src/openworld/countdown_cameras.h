#pragma once
// The intro of a stunt level: fly-by cameras count the start down. The rig
// hides the driving camera, then for each of its cameras stands at that
// step's place (turned as the vehicle is) with the camera on, shows the
// step's text and plays its sound for kStepSeconds; after the last one the
// driving view comes back with the final text and sound, and kFinalSeconds
// later the texts go, the HUD comes back and the rig hides itself. The text
// and sound lists hold one more entry than there are cameras: the final
// step. Waits are in game time.

#include <array>
#include <vector>

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/render.h"
#include "engine/routine.h"

namespace game {

class CountdownCameras : public engine::Behaviour<CountdownCameras> {
 public:
  static constexpr float kStepSeconds = 2.5f;
  static constexpr float kFinalDelay = 0.1f;
  static constexpr float kFinalSeconds = 2;

  // --- Settings (scene data) ---
  std::vector<engine::Ref<engine::Camera>> _cameras;
  engine::Ref<engine::GameObject> countDown;  // the countdown's root
  std::vector<engine::Ref<engine::GameObject>> countdownTexts;
  std::vector<engine::AudioClipRef> countdownaAudios;
  // Where the rig stands for steps 0, 1 and 2, in world metres: places of the
  // level the rig is built for (step 3 is the vehicle's own place).
  std::array<engine::Vec3, 3> stepPositions{engine::Vec3{-10.35f, 1.57f, 2.68f},
                                            engine::Vec3{-10, 1.57f, -4.07f},
                                            engine::Vec3{-12.91f, 1.57f, -0.11f}};

  // --- Run-time state ---
  int m_cameraIndex = 0;  // the next camera
  engine::Ref<engine::GameObject> player;
  engine::Ref<engine::AudioSource> m_audioSource;

  void start() override;

  // Puts the rig at step i's place, turned as the vehicle; with no vehicle it stays.
  void ResetPosition(int i);
  // The next camera on (the others off), at step i's place; nullptr once every camera had its turn.
  engine::Camera* SwitchToNextCamera(int i);
  void DisableAllCountdownCameras();

  engine::Routine IEM_StartAiming();

 private:
  void play(std::size_t index);
  static void showMainCamera(bool shown);
};

}  // namespace game
