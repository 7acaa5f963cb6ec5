/*
 * Runs one trigger volume whose triggerType decides what happens when the vehicle touches it.
 * onTriggerEnter filters by tag and passes to the handler for that kind, which acts on the level
 * controller, GameManager or the open world's manager. Several handlers block a repeat, through
 * fired_, oncetime or a disabled collider. Some triggers destroy themselves after use, while
 * others stay so that onEnable can arm them again in the open world. Delayed second halves, such
 * as handing the camera back, are scheduled with invoke.
 */
#include "gameplay/trigger_work.h"

#include "config/remote_config_manager.h"
#include "engine/animation.h"
#include "engine/audio_listener.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics/physics.h"
#include "engine/ui.h"
#include "gameplay/player_magnet.h"
#include "gameplay/snapshot_camera.h"
#include "gameplay/trolly.h"
#include "gameplay/vkt_game_controller.h"
#include "kits/vehicle/chase_camera.h"
#include "kits/vehicle/vehicle_controller.h"
#include "openworld/open_world_gameplay_manager.h"
#include "openworld/player_manager.h"
#include "openworld/random_car_manager.h"
#include "state/game_manager.h"

namespace game {

namespace {
constexpr float kKmhPerMetrePerSecond = 3.6f;
}  // namespace

// The strings passed to invoke further down are these same names, spelling included, so renaming
// an operation means changing both places.
TriggerWork::TriggerWork() {
  registerOperation("ResetTriggers", &TriggerWork::ResetTriggers);
  registerOperation("EnableGarageButtonWithDelay", &TriggerWork::EnableGarageButtonWithDelay);
  registerOperation("ChnagePlayerCamera", &TriggerWork::ChnagePlayerCamera);
  registerOperation("DelayInplayerCamera", &TriggerWork::DelayInplayerCamera);
}

// --- Helpers ---

VKT_GameController* TriggerWork::controller(const char* purpose) const {
  // The purpose only fills in the warning. Code that can carry on quietly without a controller,
  // such as stopWaterLoop and onWater, reads the instance directly instead.
  VKT_GameController* found = VKT_GameController::instance.get();
  if (!found) {
    engine::log::warning("trigger '" + gameObject().path() + "': no level controller for " +
                         purpose);
  }
  return found;
}

bool TriggerWork::openWorld() const {
  return GameManager::Instance().currentmode == CurrentMode::OpenWorld;
}

void TriggerWork::playSound(const engine::AudioClipRef& clip) {
  if (auto* source = gameObject().getComponent<engine::AudioSource>()) source->playOneShot(clip);
}

engine::GameObject* TriggerWork::firstChild() const {
  return gameObject().childCount() > 0 ? &gameObject().child(0) : nullptr;
}

void TriggerWork::setFirstChildActive(bool active) {
  if (engine::GameObject* child = firstChild()) child->setActive(active);
}

void TriggerWork::setMeshVisible(bool visible) {
  if (auto* mesh = gameObject().getComponent<engine::MeshRenderer>()) mesh->setEnabled(visible);
}

void TriggerWork::setVolumeEnabled(bool enabled) {
  if (auto* volume = gameObject().getComponent<engine::BoxCollider>()) {
    volume->setEnabled(enabled);
  } else {
    engine::log::warning("trigger '" + gameObject().path() + "' has no box collider");
  }
}

void TriggerWork::setControlsActive(bool active) {
  if (VKT_GameController* level = controller("the driving controls")) {
    if (engine::GameObject* controls = level->Controlls.get()) controls->setActive(active);
  }
}

void TriggerWork::setPlayerCameraActive(bool active) {
  // The camera that was switched off is remembered, so the call that switches it on again reaches
  // that same object without searching for it while it is inactive. Switching it on clears the
  // memory, and the next hide looks afresh: the controller's MainCamera first, then a ChaseCamera
  // found in the scene.
  engine::GameObject* camera = hiddenCamera_.get();
  if (!camera) {
    kits::ChaseCamera* chase = nullptr;
    if (VKT_GameController* level = VKT_GameController::instance.get()) {
      chase = level->MainCamera.get();
    }
    if (!chase) chase = engine().findObjectOfType<kits::ChaseCamera>();
    if (chase) camera = &chase->gameObject();
  }
  if (!camera) {
    engine::log::warning("trigger '" + gameObject().path() + "': no player camera to switch");
    return;
  }
  camera->setActive(active);
  hiddenCamera_ =
      active ? engine::Ref<engine::GameObject>() : engine::Ref<engine::GameObject>(camera);
}

void TriggerWork::startWaterLoop() {
  VKT_GameController* level = controller("the water sound");
  engine::AudioSource* loop = level ? level->SFX_Elements.WaterBGMusicLoops.get() : nullptr;
  // The loop is started only when silent, so driving into a second patch leaves the running sound
  // alone.
  if (loop && !loop->isPlaying()) loop->play();
}

void TriggerWork::stopWaterLoop() {
  VKT_GameController* level = VKT_GameController::instance.get();
  engine::AudioSource* loop = level ? level->SFX_Elements.WaterBGMusicLoops.get() : nullptr;
  if (loop && loop->isPlaying()) loop->stop();
}

engine::GameObject* TriggerWork::vehicleEffect(const engine::Collider& other, const char* name) {
  // The open world will take these from the vehicle's CarHandler; the level
  // modes use the vehicle template's own effects.
  auto* vehicle = other.getComponentInParent<kits::VehicleController>();
  if (!vehicle) return nullptr;
  // A missing vehicle, "Effects" object or named child each gives null, and callers then simply
  // show no effect.
  engine::GameObject* effects = vehicle->gameObject().findChild("Effects");
  return effects ? effects->findChild(name) : nullptr;
}

float TriggerWork::vehicleSpeed(const engine::Collider& other) {
  // The controller's own figure wins. A plain body's velocity is in metres per second and is
  // scaled, so 10 becomes 36, because callers compare either result with the same kSplashSpeed.
  if (auto* vehicle = other.getComponentInParent<kits::VehicleController>()) return vehicle->speed;
  if (engine::Rigidbody* body = other.attachedRigidbody()) {
    return body->velocity().length() * kKmhPerMetrePerSecond;
  }
  return 0;
}

// --- Re-arming ---

void TriggerWork::onEnable() {
  // Outside the open world enabling changes nothing. In it, the volume comes back for every kind,
  // and the cases below restore what their handlers hid. fired_ is not cleared here and need not
  // be for a checkpoint: in the open world onCheckPoint returns before setting it.
  if (!openWorld()) return;
  setVolumeEnabled(true);
  switch (triggerType) {
    case TriggerType::CheckPoint:
      setFirstChildActive(true);
      setMeshVisible(true);
      if (PickParticle) PickParticle->setActive(false);
      break;
    case TriggerType::ChallangeCompleted:
      if (flag) flag->setActive(true);
      if (animalProp) animalProp->setActive(true);
      break;
    case TriggerType::CoinsStunt:
      setMeshVisible(true);
      if (auto* magnet = gameObject().getComponent<CheckMagnet>()) magnet->setEnabled(true);
      break;
    default:
      break;
  }
}

// --- Entry and exit ---

void TriggerWork::onTriggerEnter(engine::Collider& other) {
  // A mud patch listens for another tag, so it is settled before the "Player" test would turn that
  // collider away. Its case in the switch below only completes the list of kinds.
  if (triggerType == TriggerType::MudPatch) {
    if (other.compareTag("MudTrigger")) onMudPatch(other);
    return;
  }
  if (!other.compareTag("Player")) return;
  switch (triggerType) {
    case TriggerType::Barrier:
      onBarrier();
      break;
    case TriggerType::CheckPoint:
      onCheckPoint();
      break;
    case TriggerType::CCTV:
      onCCTV();
      break;
    case TriggerType::Stone:
      onStone();
      break;
    case TriggerType::Coins:
      onCoins();
      break;
    case TriggerType::Finish:
      onFinish();
      break;
    case TriggerType::Water:
      onWater();
      break;
    case TriggerType::RoadWater:
      onRoadWater(other);
      break;
    case TriggerType::AttachTrolly:
      onAttachTrolly(other);
      break;
    case TriggerType::Magnet:
      onMagnet();
      break;
    case TriggerType::CoinsStunt:
      onCoinsStunt();
      break;
    case TriggerType::ResetPos:
      onResetPos();
      break;
    case TriggerType::ChallangeCompleted:
      onChallangeCompleted();
      break;
    case TriggerType::MudPatch:
      break;
  }
}

void TriggerWork::onTriggerExit(engine::Collider& other) {
  if (triggerType == TriggerType::MudPatch && other.compareTag("MudTrigger")) {
    leaveWater(other, "MudParticles");
  } else if (triggerType == TriggerType::RoadWater && other.compareTag("Player")) {
    leaveWater(other, "WaterParticles");
  }
}

void TriggerWork::leaveWater(engine::Collider& other, const char* particles) {
  // The effect is switched off without asking whether it was on: a slow entry never showed it, and
  // hiding it again does no harm.
  if (engine::GameObject* effect = vehicleEffect(other, particles)) effect->setActive(false);
  stopWaterLoop();
  GameManager::Instance().isWaterEnter = false;
}

// --- The kinds ---

void TriggerWork::onBarrier() {
  playSound(BarrierOpenSound);
  engine::GameObject* boom = firstChild();
  auto* opening = boom ? boom->getComponent<engine::Animation>() : nullptr;
  if (opening) {
    opening->play();
  } else {
    engine::log::warning("barrier '" + gameObject().path() +
                         "' has no animation on its first child");
  }
  // The volume is closed even when no animation was found, so the sound does not repeat on each
  // touch.
  setVolumeEnabled(false);
}

void TriggerWork::onCheckPoint() {
  if (fired_) return;
  setMeshVisible(false);
  setFirstChildActive(false);
  // CheckPoint here is the sound clip member; the kind of trigger is the scoped
  // TriggerType::CheckPoint.
  playSound(CheckPoint);
  if (PickParticle) PickParticle->setActive(true);
  if (openWorld()) {
    // During a mission it moves the mission's respawn point; it stays to re-arm.
    const OpenWorld_GameplayManager* manager = OpenWorld_GameplayManager::Instance.get();
    PlayerManager* players = PlayerManager::Instance.get();
    if (manager && manager->isMissionStarted && players && PlayerSpawnposition) {
      players->UpdateCurrentMissionSpawnPoint(*PlayerSpawnposition);
    }
    return;
  }
  VKT_GameController* level = controller("the checkpoint");
  engine::GameObject* spawnPoint = level ? level->lastSpawnPoint.get() : nullptr;
  if (!PlayerSpawnposition) {
    engine::log::warning("checkpoint '" + gameObject().path() + "' has no PlayerSpawnposition");
  } else if (!spawnPoint) {
    engine::log::warning("checkpoint '" + gameObject().path() +
                         "': the level controller has no lastSpawnPoint to move");
  } else {
    // The controller's spawn object is moved, not replaced, so code that already refers to it
    // finds the new place.
    spawnPoint->transform().setPosition(PlayerSpawnposition->transform().position());
    spawnPoint->transform().setRotation(PlayerSpawnposition->transform().rotation());
  }
  // The object lives on for kCheckPointLifetime, which leaves time for the sound and particles.
  // Its volume is still enabled during that time, so this flag is what turns away a second touch.
  fired_ = true;
  engine().destroy(gameObject(), kCheckPointLifetime);
}

void TriggerWork::onCCTV() {
  if (oncetime) return;
  if (auto* listener = gameObject().getComponent<engine::AudioListener>()) {
    listener->setEnabled(true);
  }
  playSound(CameraCaptureSound);
  oncetime = true;
  engine().setTimeScale(kSnapshotTimeScale);
  engine::GameObject* child = firstChild();
  SnapshotCamera* snapshot = child ? child->getComponent<SnapshotCamera>() : nullptr;
  if (snapshot) {
    snapshot->TakeSnapshot();
  } else {
    engine::log::warning("speed camera '" + gameObject().path() +
                         "' has no snapshot camera on its first child");
  }
  if (CCTC_Cam) CCTC_Cam->setEnabled(true);
  if (VKT_GameController* level = controller("the camera image")) {
    if (engine::RawImage* image = level->Game_Elements.CameraImage.get()) {
      // Without a drawn picture the image keeps its earlier texture but is still shown.
      if (snapshot && snapshot->activeTarget()) image->texture = snapshot->activeTarget()->name;
      image->gameObject().setActive(true);
      if (image->gameObject().childCount() > 0) image->gameObject().child(0).setActive(true);
    }
  }
  setPlayerCameraActive(false);
  // DelayInplayerCamera undoes the time scale, listener, camera, image and player camera changes
  // made above. Anything more that is switched here needs its counterpart there, or it stays
  // switched after the photo.
  invoke("DelayInplayerCamera", kSnapshotSeconds);
}

void TriggerWork::DelayInplayerCamera() {
  engine().setTimeScale(1);
  if (CCTC_Cam) CCTC_Cam->setEnabled(false);
  if (auto* listener = gameObject().getComponent<engine::AudioListener>()) {
    listener->setEnabled(false);
  }
  if (VKT_GameController* level = controller("the camera image")) {
    if (engine::RawImage* image = level->Game_Elements.CameraImage.get()) {
      image->gameObject().setActive(false);
      if (image->gameObject().childCount() > 0) image->gameObject().child(0).setActive(false);
    }
  }
  setPlayerCameraActive(true);
}

void TriggerWork::onStone() {
  if (VKT_GameController* level = controller("the landslide warning")) {
    level->LandSlidingIndicator();
  }
  setVolumeEnabled(false);
  playSound(LandSlidingSound);
  for (const auto& stone : Stones) {
    if (!stone) continue;
    // Clearing the kinematic state hands the bodies to physics so they can fall. A stone made of
    // several bodies is released as a whole, and empty entries were skipped above.
    for (auto* body : stone->getComponentsInChildren<engine::Rigidbody>(true)) {
      body->setKinematic(false);
    }
  }
}

void TriggerWork::onCoins() {
  if (fired_) return;
  playSound(CoinsCollect);
  if (CoinsPickParticles) CoinsPickParticles->setActive(true);
  setFirstChildActive(false);
  if (VKT_GameController* level = controller("the coins")) level->Coin(kCoinValue);
  fired_ = true;
  engine().destroy(gameObject(), kCoinLifetime);
}

void TriggerWork::onFinish() {
  playSound(FinishParticleSound);
  // Closing the volume keeps a later touch from finishing the level again while the vehicle is
  // still rolling through.
  setVolumeEnabled(false);
  GameManager& state = GameManager::Instance();
  state.dragIncrease = true;
  if (FinishParticles) FinishParticles->setActive(true);
  setControlsActive(false);
  if (VKT_GameController* level = controller("the finish")) level->StuntFinish();
  state.TaskComplete();
}

void TriggerWork::onWater() {
  playSound(WaterSplashSound);
  // In the open world deep water is only a splash; elsewhere it costs the level.
  if (openWorld()) return;
  setControlsActive(false);
  if (VKT_GameController* level = VKT_GameController::instance.get()) {
    level->LoseLevel(LossCause::FellOff);
  } else {
    // With no controller to run the loss, it is reported straight to GameManager so the level
    // still ends.
    GameManager::Instance().GameLoose(0);
  }
}

void TriggerWork::onRoadWater(engine::Collider& other) {
  // Only the spray depends on speed. A vehicle that creeps in still starts the sound and sets
  // isWaterEnter.
  if (vehicleSpeed(other) > kSplashSpeed) {
    if (engine::GameObject* spray = vehicleEffect(other, "WaterParticles")) spray->setActive(true);
  }
  startWaterLoop();
  GameManager::Instance().isWaterEnter = true;
}

void TriggerWork::onAttachTrolly(engine::Collider& other) {
  setVolumeEnabled(false);
  setControlsActive(false);
  auto* vehicle = other.getComponentInParent<kits::VehicleController>();
  // The whole vehicle has to move, not just the collider that touched. Without a vehicle
  // controller the topmost parent stands for it, found by climbing until there is no parent.
  engine::GameObject* root = vehicle ? &vehicle->gameObject() : &other.gameObject();
  if (!vehicle) {
    while (root->parent()) root = root->parent();
  }
  if (vehicle) {
    // The vehicle is stopped before it is placed, since leftover speed would carry it away from
    // the delivery spot.
    vehicle->stopVehicle();
  } else if (engine::Rigidbody* body = other.attachedRigidbody()) {
    body->setVelocity({});
    body->setAngularVelocity({});
  }
  if (ResetPosition) {
    root->transform().setPosition(ResetPosition->transform().position());
    root->transform().setRotation(ResetPosition->transform().rotation());
    // The towed trolley moves with the vehicle but keeps its own speed.
    if (auto* trolley = root->getComponent<Trolly>(); trolley && trolley->_Trolly) {
      if (auto* body = trolley->_Trolly->getComponent<engine::Rigidbody>()) {
        body->setVelocity({});
        body->setAngularVelocity({});
      }
    }
  } else {
    engine::log::warning("delivery spot '" + gameObject().path() + "' has no ResetPosition");
  }
  if (CutsceneCamera) CutsceneCamera->setActive(true);
  setPlayerCameraActive(false);
  GameManager::Instance().AutoBack = true;
  // The task is completed only in ChnagePlayerCamera, after the cutscene, which also clears
  // AutoBack and gives the player camera back. If that call did not come, the delivery would never
  // count.
  invoke("ChnagePlayerCamera", kCutsceneSeconds);
}

void TriggerWork::ChnagePlayerCamera() {
  GameManager& state = GameManager::Instance();
  state.AutoBack = false;
  if (CutsceneCamera) CutsceneCamera->setActive(false);
  setPlayerCameraActive(true);
  if (FinishParticles) FinishParticles->setActive(true);
  // Entry already switched the controls off; repeating it here keeps them off at completion even
  // if something turned them on during the cutscene.
  setControlsActive(false);
  state.TaskComplete();
}

void TriggerWork::onMagnet() {
  if (PlayerMagnetInstance* magnet = PlayerMagnetInstance::instance.get()) {
    magnet->Gotmagnet();
  } else {
    engine::log::warning("magnet '" + gameObject().path() + "': the vehicle has no magnet holder");
  }
  playSound(MagnetCollect);
  gameObject().setActive(false);
}

void TriggerWork::onCoinsStunt() {
  playSound(CoinsCollect);
  if (CoinsPickParticles) CoinsPickParticles->setActive(true);
  // A coin without its own amount, or one outside the open world, pays kCoinValue through the
  // level controller. In the open world a CoinsToCollect of 25 adds 25 through the manager
  // instead.
  if (CoinsToCollect == 0 || !openWorld()) {
    if (VKT_GameController* level = controller("the coins")) level->Coin(kCoinValue);
  } else if (OpenWorld_GameplayManager* manager = OpenWorld_GameplayManager::Instance.get()) {
    manager->AddCoins(CoinsToCollect);
  }
  setVolumeEnabled(false);
  setMeshVisible(false);
  // The coin is hidden, not destroyed, so its magnet is stopped too; otherwise the unseen coin
  // would go on being pulled towards the vehicle. onEnable turns all three back on in the open
  // world.
  if (auto* magnet = gameObject().getComponent<CheckMagnet>()) magnet->setEnabled(false);
}

void TriggerWork::onResetPos() {
  playSound(WaterSplashSound);
  if (VKT_GameController* level = controller("the reposition")) level->ResetPosition();
}

void TriggerWork::onChallangeCompleted() {
  VKT_GameController* level = controller("the garage button");
  engine::GameObject* garage = level ? level->Game_Elements.GarageButton.get() : nullptr;
  if (garage) garage->setActive(false);
  playSound(FinishParticleSoundOP);
  setVolumeEnabled(false);
  if (FinishParticlesOP) FinishParticlesOP->setActive(true);
  if (flag) flag->setActive(false);
  if (isHunt) {
    if (animalProp) animalProp->setActive(false);
    // The count is static, shared by all hunt targets. Starting from 3, the hits leave 2, 1 and 0,
    // and only the last makes moreTargets false and lets the mission complete below.
    --OpenWorld_GameplayManager::currentHuntTarget;
  } else if (!justTrigger) {
    GameManager::Instance().dragIncrease = true;
  }
  // The spot arms itself again after the delay, with its volume and flag back and its particles
  // off. A hunt's animalProp is not restored by that; onEnable does it.
  invoke("ResetTriggers", kChallengeRearmSeconds);
  OpenWorld_GameplayManager* manager = OpenWorld_GameplayManager::Instance.get();
  if (manager && manager->testDrivePoints) manager->testDrivePoints->setActive(true);
  if (RandomCarManager* offer = RandomCarManager::Instance.get()) offer->EnableRandomJeepsButton();
  invoke("EnableGarageButtonWithDelay", kChallengeRearmSeconds);
  // The mission ends through the manager's completion, with its reward and
  // its guard against a second outcome; a hunt ends at its last target.
  const bool moreTargets = isHunt && OpenWorld_GameplayManager::currentHuntTarget > 0;
  // A hit that comes after the mission already has an outcome changes nothing in it, though the
  // sound, particles and re-arming above still happen.
  if (manager && !moreTargets && !manager->isMissionOver) manager->ChallangeCompleted();
}

void TriggerWork::ResetTriggers() {
  setVolumeEnabled(true);
  if (FinishParticlesOP) FinishParticlesOP->setActive(false);
  if (flag) flag->setActive(true);
}

void TriggerWork::EnableGarageButtonWithDelay() {
  const config::RemoteConfigManager* store = config::RemoteConfigManager::Instance.get();
  // onChallangeCompleted hid the button, and it returns only when the remote setting allows it.
  // With no settings store, or with the setting off, it stays hidden.
  if (!store || !store->GetRemoteConfigBoolValue(config::AD_Placeholders::IsGarageBtn)) return;
  VKT_GameController* level = controller("the garage button");
  engine::GameObject* garage = level ? level->Game_Elements.GarageButton.get() : nullptr;
  if (garage) garage->setActive(true);
}

void TriggerWork::onMudPatch(engine::Collider& other) {
  if (vehicleSpeed(other) > kSplashSpeed) {
    if (engine::GameObject* mud = vehicleEffect(other, "MudParticles")) mud->setActive(true);
  }
  // Mud borrows the water loop at any speed but does not set isWaterEnter, which onRoadWater does.
  startWaterLoop();
}

}  // namespace game
