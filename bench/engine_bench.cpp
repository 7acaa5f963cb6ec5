// Frame cost of the engine's loop with a busy scene.

#include <benchmark/benchmark.h>

#include "engine/engine.h"

namespace {

class Spinner : public engine::Behaviour<Spinner> {
 public:
  float angle = 0;
  void update() override { angle += 90.0f * static_cast<float>(engine().clock().deltaTime()); }
};

class Patient : public engine::Behaviour<Patient> {
 public:
  int wakes = 0;
  engine::Routine waitLong() {
    while (true) {
      co_await engine::WaitSeconds{3600};
      ++wakes;
    }
  }
};

// 10,000 objects with a per-frame component, 1,000 routines waiting on game time.
void BM_FrameWithBusyScene(benchmark::State& state) {
  engine::Engine engine;
  const int objects = static_cast<int>(state.range(0));
  const int routines = static_cast<int>(state.range(1));
  for (int i = 0; i < objects; ++i) engine.createObject("Spinner").addComponent<Spinner>();
  auto& holder = engine.createObject("Routines");
  for (int i = 0; i < routines; ++i) {
    auto& patient = holder.addComponent<Patient>();
    patient.startRoutine(patient.waitLong());
  }
  engine.tick(1.0 / 60);  // first frame runs every start
  for (auto _ : state) engine.tick(1.0 / 60);
  state.counters["objects"] = objects;
  state.counters["routines"] = routines;
}
BENCHMARK(BM_FrameWithBusyScene)->Args({10000, 1000})->Unit(benchmark::kMicrosecond);

// Instantiating a small template (object templates are copied at run time for coins, vehicles).
void BM_InstantiateTemplate(benchmark::State& state) {
  engine::Engine engine;
  auto prefab = engine::GameObject::createTemplate("Coin");
  prefab->addComponent<Spinner>();
  prefab->createChild("Mesh").addComponent<Spinner>();
  for (auto _ : state) {
    auto& copy = engine.instantiate(*prefab);
    engine.destroy(copy);
    engine.tick(1.0 / 60);
  }
}
BENCHMARK(BM_InstantiateTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace
