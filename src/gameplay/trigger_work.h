#pragma once
// The level's trigger volumes: one component whose kind (triggerType) says
// what happens when the vehicle drives into its box and out of it again.
//
// The vehicle is a collider tagged "Player" (its body); mud patches react to
// the collider tagged "MudTrigger" around its wheels. Colliders with other
// tags change nothing. The vehicle controller is found on the entering
// collider's parents.
//
// The trigger object carries a trigger BoxCollider (the volume; "disabling
// the volume" disables it so that it cannot fire again), usually an
// AudioSource for its one-shot sounds (without one they are skipped) and a
// MeshRenderer; its first child is the visual part some kinds hide or
// animate. What each kind expects of the scene:
//
//   Barrier        first child with an engine::Animation (the boom opening,
//                  playAutomatically off); BarrierOpenSound.
//   CheckPoint     PlayerSpawnposition (the new reposition point),
//                  PickParticle (inactive), CheckPoint sound. Destroyed 2 s
//                  after it fires; in the open world it stays for re-arming.
//   CCTV           an AudioListener (disabled) on the trigger object, first
//                  child with a SnapshotCamera, CCTC_Cam (a disabled camera),
//                  CameraCaptureSound; the HUD's CameraImage with a first
//                  child. Fires once (oncetime).
//   Stone          Stones (objects with kinematic rigid bodies that fall),
//                  LandSlidingSound.
//   Coins          first child (the coin's look), CoinsPickParticles,
//                  CoinsCollect. Adds 100 coins; destroyed 1 s later.
//   Finish         FinishParticles, FinishParticleSound.
//   Water          WaterSplashSound. Loses the level; in the open world it
//                  only splashes.
//   RoadWater      nothing of its own: shows the vehicle's water particles
//                  above 5 km/h and plays the level's looping water sound.
//   AttachTrolly   ResetPosition (where the vehicle is put), CutsceneCamera
//                  (inactive), FinishParticles.
//   Magnet         MagnetCollect; the vehicle has a PlayerMagnetInstance.
//   CoinsStunt     CoinsPickParticles, CoinsCollect, a CheckMagnet on the
//                  trigger object; CoinsToCollect for the open world.
//   ResetPos       WaterSplashSound.
//   ChallangeCompleted  flag, animalProp, FinishParticlesOP (inactive),
//                  FinishParticleSoundOP; isHunt, justTrigger.
//   MudPatch       nothing of its own: shows the vehicle's mud particles
//                  above 5 km/h and plays the looping water sound.
//
// Speeds are the vehicle controller's `speed` (km/h). The vehicle's water and
// mud particles are its template's "Effects/WaterParticles" and
// "Effects/MudParticles". Delays are in game time.

#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/render.h"

namespace engine {
class BoxCollider;
}

namespace kits {
class VehicleController;
}

namespace game {

class VKT_GameController;

enum class TriggerType {
  Barrier = 0,
  CheckPoint = 1,
  CCTV = 2,
  Stone = 3,
  Coins = 4,
  Finish = 5,
  Water = 6,
  RoadWater = 7,
  AttachTrolly = 8,
  Magnet = 9,
  CoinsStunt = 10,
  ResetPos = 11,
  ChallangeCompleted = 12,
  MudPatch = 13,
};

class TriggerWork : public engine::Behaviour<TriggerWork> {
 public:
  static constexpr float kSplashSpeed = 5;          // km/h: slower vehicles make no spray
  static constexpr double kCheckPointLifetime = 2;  // seconds after it fires
  static constexpr double kCoinLifetime = 1;        // seconds after it is picked
  static constexpr double kSnapshotSeconds = 0.7;   // game time at the slow time scale
  static constexpr double kSnapshotTimeScale = 0.3;
  static constexpr double kCutsceneSeconds = 4;        // the delivery's reversing
  static constexpr double kChallengeRearmSeconds = 5;  // until the volume fires again
  static constexpr int kCoinValue = 100;

  // --- Settings (scene data; each kind reads only some, see above) ---
  TriggerType triggerType = TriggerType::Barrier;
  engine::Ref<engine::GameObject> PlayerSpawnposition;
  engine::AudioClipRef CheckPoint;
  engine::AudioClipRef CoinsCollect;
  engine::AudioClipRef BarrierOpenSound;
  engine::AudioClipRef WaterSplashSound;
  engine::AudioClipRef CameraCaptureSound;
  engine::AudioClipRef LandSlidingSound;
  engine::AudioClipRef FinishParticleSound;
  engine::AudioClipRef MagnetCollect;
  engine::AudioClipRef FinishParticleSoundOP;
  engine::Ref<engine::GameObject> PickParticle;
  engine::Ref<engine::GameObject> CoinsPickParticles;
  engine::Ref<engine::Camera> CCTC_Cam;
  std::vector<engine::Ref<engine::GameObject>> Stones;  // each with rigid bodies (itself or below)
  engine::Ref<engine::GameObject> FinishParticles;
  engine::Ref<engine::GameObject> ResetPosition;
  engine::Ref<engine::GameObject> CutsceneCamera;
  int CoinsToCollect = 0;
  engine::Ref<engine::GameObject> flag;
  engine::Ref<engine::GameObject> animalProp;
  bool isHunt = false;
  bool justTrigger = false;
  engine::Ref<engine::GameObject> FinishParticlesOP;

  // --- Run-time state ---
  bool oncetime = false;  // the speed camera has fired

  TriggerWork();

  void onEnable() override;
  void onTriggerEnter(engine::Collider& other) override;
  void onTriggerExit(engine::Collider& other) override;

  // Called with a delay by the entry handling (and by name).
  void ResetTriggers();                // a challenge's end point is ready again
  void EnableGarageButtonWithDelay();  // the garage button, when the remote flag allows
  void ChnagePlayerCamera();           // the delivery's cut-scene ends, the level completes
  void DelayInplayerCamera();          // the speed camera hands the view back

 private:
  void onBarrier();
  void onCheckPoint();
  void onCCTV();
  void onStone();
  void onCoins();
  void onFinish();
  void onWater();
  void onRoadWater(engine::Collider& other);
  void onAttachTrolly(engine::Collider& other);
  void onMagnet();
  void onCoinsStunt();
  void onResetPos();
  void onChallangeCompleted();
  void onMudPatch(engine::Collider& other);
  void leaveWater(engine::Collider& other, const char* particles);

  // The running level's controller; logs a warning naming `purpose` when absent.
  VKT_GameController* controller(const char* purpose) const;
  bool openWorld() const;
  void playSound(const engine::AudioClipRef& clip);
  engine::GameObject* firstChild() const;
  void setFirstChildActive(bool active);
  void setMeshVisible(bool visible);
  void setVolumeEnabled(bool enabled);
  void setControlsActive(bool active);
  void setPlayerCameraActive(bool active);
  void startWaterLoop();
  void stopWaterLoop();
  // The vehicle effect ("WaterParticles", "MudParticles") of the vehicle the
  // collider belongs to, or nullptr.
  static engine::GameObject* vehicleEffect(const engine::Collider& other, const char* name);
  static float vehicleSpeed(const engine::Collider& other);  // km/h

  bool fired_ = false;                            // a checkpoint or coin waiting to be destroyed
  engine::Ref<engine::GameObject> hiddenCamera_;  // the player camera a cut-scene hid
};

}  // namespace game
