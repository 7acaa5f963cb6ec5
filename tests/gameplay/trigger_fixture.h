#pragma once
// A small level for the trigger tests: a level controller (kept disabled, so
// its start-up does not run) with the HUD pieces the triggers touch, a
// recorder of level outcomes, and vehicles to drive into trigger boxes by
// placing them and running physics steps.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/remote_config_manager.h"
#include "engine/animation.h"
#include "engine/audio_listener.h"
#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "engine/ui.h"
#include "gameplay/driving_conditions_feed.h"
#include "gameplay/player_magnet.h"
#include "gameplay/snapshot_camera.h"
#include "gameplay/trigger_work.h"
#include "gameplay/vkt_game_controller.h"
#include "kits/vehicle/chase_camera.h"
#include "kits/vehicle/vehicle_events.h"
#include "kits/vehicle/vehicle_kit_settings.h"
#include "kits/vehicle/vehicle_templates.h"
#include "state/game_manager.h"

namespace game::trigger_test {

// Stands in for the level's outcome handling: records every OnLevelCheck.
class LevelOutcomes : public engine::Behaviour<LevelOutcomes>, public LevelController {
 public:
  std::vector<int> reasons;  // 0: completed
  void OnLevelCheck(int reasonIndex) override { reasons.push_back(reasonIndex); }
};

class TriggerTest : public ::testing::Test {
 protected:
  static constexpr engine::Vec3 kAway{0, 1, -60};  // where vehicles wait, far from every box

  TriggerTest() { buildLevel(); }

  static std::shared_ptr<const engine::AudioClip> clip(std::string name, double length = 1) {
    return std::make_shared<const engine::AudioClip>(engine::AudioClip{std::move(name), length});
  }

  void buildLevel() {
    engine::GameObject& root = engine.createObject("GameController");
    level = &root.addComponent<VKT_GameController>();
    level->setEnabled(false);  // its start-up would spawn a whole level
    VKT_GameController::instance = level;
    outcomes = &root.addComponent<LevelOutcomes>();
    GameManager::Instance().setLevelController(*outcomes, *outcomes);

    controls = &engine.createObject("Controlls");
    level->Controlls = controls;
    level->lastSpawnPoint = &engine.createObject("LastSpawnPoint");

    engine::GameObject& cameraObject = engine.createObject("MainCamera");
    cameraObject.addComponent<engine::Camera>();
    level->MainCamera = &cameraObject.addComponent<kits::ChaseCamera>();

    engine::GameObject& hud = engine.createObject("HUD");
    hud.addComponent<engine::Canvas>();
    engine::GameObject& image = hud.createChild("CameraImage");
    image.addComponent<engine::RectTransform>();
    level->Game_Elements.CameraImage = &image.addComponent<engine::RawImage>();
    image.createChild("Frame");
    image.setActive(false);
    image.child(0).setActive(false);
    level->Game_Elements.GarageButton = &hud.createChild("GarageButton");

    engine::GameObject& sounds = engine.createObject("Sounds");
    auto& water = sounds.createChild("WaterLoop").addComponent<engine::AudioSource>();
    water.clip = clip("WaterLoop", 3);
    water.loop = true;
    level->SFX_Elements.WaterBGMusicLoops = &water;
    engine::GameObject& hurdleHit = sounds.createChild("HurdleHitSound");
    hurdleHit.setActive(false);
    level->SFX_Elements.HurdleHitSound = &hurdleHit;
  }

  // A trigger box of `size` at `at` with a sound source, a look and a first
  // child, as the level builder makes them.
  TriggerWork& trigger(TriggerType type, engine::Vec3 at = {0, 1, 0},
                       engine::Vec3 size = {6, 4, 2}) {
    engine::GameObject& object = engine.createObject("Trigger");
    object.transform().setPosition(at);
    auto& volume = object.addComponent<engine::BoxCollider>();
    volume.setTrigger(true);
    volume.setSize(size);
    object.addComponent<engine::AudioSource>();
    object.addComponent<engine::MeshRenderer>();
    object.createChild("Look");
    auto& work = object.addComponent<TriggerWork>();
    work.triggerType = type;
    return work;
  }

  // A plain body tagged `tag` that floats where it is put (no gravity).
  engine::GameObject& bareVehicle(std::string tag = "Player", engine::Vec3 at = kAway) {
    engine::GameObject& car = engine.createObject("Car");
    car.setTag(tag);
    car.transform().setPosition(at);
    auto& body = car.addComponent<engine::Rigidbody>();
    body.setUseGravity(false);
    car.addComponent<engine::BoxCollider>().setSize({2, 1, 4});
    return car;
  }

  // A slab whose top is at y = 0.
  void makeGround() {
    engine::GameObject& ground = engine.createObject("Ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<engine::BoxCollider>().setSize({2000, 1, 2000});
  }

  // The first vehicle of the shipped catalog, settled on the ground; it
  // becomes the level controller's player.
  kits::VehicleController& vehicle(engine::Vec3 at = {0, 1, -60}) {
    static const std::filesystem::path file =
        std::filesystem::path(OFFROAD_SOURCE_DIR) / "assets" / "vehicles" / "vehicles.json";
    if (!catalog)
      catalog = std::make_unique<kits::VehicleCatalog>(kits::VehicleCatalog::load(file));
    engine::GameObject& car =
        engine.instantiate(catalog->vehicleTemplate(0), at, engine::Quat::identity());
    level->player = &car;
    run(1.0);
    return *car.getComponent<kits::VehicleController>();
  }

  // Puts a body at `at` (moving at `velocity`) and runs two physics steps,
  // so that the volumes it now overlaps report it.
  void driveTo(engine::GameObject& car, engine::Vec3 at, engine::Vec3 velocity = {}) {
    car.transform().setPosition(at);
    if (auto* body = car.getComponent<engine::Rigidbody>()) body->setVelocity(velocity);
    run(0.04);
  }

  // Frames of one physics step of real time each.
  void run(double seconds) {
    const int frames = static_cast<int>(std::lround(seconds / engine::Clock::kFixedDeltaTime));
    for (int i = 0; i < frames; ++i) {
      feedPlayer();
      engine.tick(engine::Clock::kFixedDeltaTime);
    }
  }
  // What the running level controller does before every step: its vehicle
  // drives in the game state's conditions.
  void feedPlayer() {
    engine::GameObject* car = level->player.get();
    if (auto* driving = car ? car->getComponent<kits::VehicleController>() : nullptr) {
      feedDrivingConditions(*driving);
    }
  }

  static bool volumeEnabled(const TriggerWork& work) {
    return work.gameObject().getComponent<engine::BoxCollider>()->enabled();
  }
  static bool lookActive(const TriggerWork& work) {
    return work.gameObject().child(0).activeSelf();
  }
  static bool meshShown(const TriggerWork& work) {
    return work.gameObject().getComponent<engine::MeshRenderer>()->enabled();
  }
  static int soundsPlayed(const TriggerWork& work) {
    return work.gameObject().getComponent<engine::AudioSource>()->oneShotsPlaying();
  }
  // An inactive object the trigger shows (particles, cameras, flags).
  engine::GameObject& hiddenObject(std::string name) {
    engine::GameObject& object = engine.createObject(std::move(name));
    object.setActive(false);
    return object;
  }

  std::unique_ptr<kits::VehicleCatalog> catalog;  // outlives the scene's copies
  engine::Engine engine;
  VKT_GameController* level = nullptr;
  LevelOutcomes* outcomes = nullptr;
  engine::GameObject* controls = nullptr;
};

}  // namespace game::trigger_test
