// Cost of the 3D physics with a level's worth of trigger volumes: one fixed
// step of the frame loop (the vehicle's own work included), and a whole
// minute of driving simulated headless.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "kits/vehicle/vehicle_templates.h"
#include "state/game_manager.h"

namespace {

// Counts what enters it, as a level's coin or checkpoint would.
class Volume : public engine::Behaviour<Volume> {
 public:
  int entries = 0;
  void onTriggerEnter(engine::Collider& other) override {
    if (other.compareTag("Player")) ++entries;
  }
};

// A 400 m square of ground, `volumes` trigger boxes scattered under one level
// object, and a vehicle driving a wide circle through them.
struct Course {
  engine::Engine engine;
  std::unique_ptr<engine::GameObject> prefab;
  kits::VehicleController* car = nullptr;
  engine::GameObject* level = nullptr;

  explicit Course(int volumes) {
    engine::GameObject& ground = engine.createObject("Ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<engine::BoxCollider>().setSize({400, 1, 400});
    level = &engine.createObject("Level");
    // Spread over the square, 4 × 2 × 4 m each, on a jittered grid.
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(volumes))));
    const float spacing = 360.0f / static_cast<float>(side);
    engine.random().reseed(7);
    for (int i = 0; i < volumes; ++i) {
      engine::GameObject& volume = level->createChild("Volume");
      const float x =
          -180 + spacing * static_cast<float>(i % side) + engine.random().range(0.0f, 2.0f);
      const float z =
          -180 + spacing * static_cast<float>(i / side) + engine.random().range(0.0f, 2.0f);
      volume.transform().setPosition({x, 1, z});
      volume.addComponent<Volume>();
      auto& box = volume.addComponent<engine::BoxCollider>();
      box.setSize({4, 2, 4});
      box.setTrigger(true);
    }
    prefab = kits::createVehicleTemplate(kits::VehicleDefinition{});
    engine::GameObject& vehicle =
        engine.instantiate(*prefab, {0, 1, -120}, engine::Quat::identity());
    car = vehicle.getComponent<kits::VehicleController>();
    car->input = {0.8f, 0, 0.25f, 0, 0};
    for (int i = 0; i < 250; ++i) engine.tick(engine::Clock::kFixedDeltaTime);  // up to speed
  }
};

// One frame that runs exactly one physics step: the vehicle's fixedUpdate,
// the step itself and the trigger callbacks.
void BM_PhysicsStepWithTriggerVolumes(benchmark::State& state) {
  Course course(static_cast<int>(state.range(0)));
  for (auto _ : state) course.engine.tick(engine::Clock::kFixedDeltaTime);
  int entries = 0;
  for (int i = 0; i < course.level->childCount(); ++i) {
    entries += course.level->child(i).getComponent<Volume>()->entries;
  }
  state.counters["volumes"] = static_cast<double>(state.range(0));
  state.counters["km/h"] = course.car->speed;
  state.counters["entries"] = entries;
}
BENCHMARK(BM_PhysicsStepWithTriggerVolumes)
    ->Arg(0)
    ->Arg(500)
    ->Arg(5000)
    ->Unit(benchmark::kMicrosecond);

// One minute of game time at 60 frames a second (3,000 physics steps).
void BM_MinuteOfDrivingHeadless(benchmark::State& state) {
  double simulated = 0, wall = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto course = std::make_unique<Course>(static_cast<int>(state.range(0)));
    course->engine.app().setTargetFrameRate(60);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    course->engine.run(60);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    simulated += 60;
    state.PauseTiming();
    course.reset();
    state.ResumeTiming();
  }
  state.counters["times_real_time"] = simulated / wall;
  state.counters["volumes"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_MinuteOfDrivingHeadless)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
