#pragma once
// Small scenes and recorders shared by the physics tests.

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics/physics.h"

namespace engine::test {

// Writes every trigger and collision callback it receives into its journal,
// as "enter:Other", "exit:Other" or "hit:Other".
class ContactRecorder : public Behaviour<ContactRecorder> {
 public:
  struct Hit {
    std::string other;
    float relativeSpeed = 0;
    Vec3 normal;
    Vec3 point;
    bool otherHasBody = false;
  };
  std::vector<std::string> journal;
  std::vector<Hit> hits;

  void onTriggerEnter(Collider& other) override {
    journal.push_back("enter:" + other.gameObject().name());
  }
  void onTriggerExit(Collider& other) override {
    journal.push_back("exit:" + other.gameObject().name());
  }
  void onCollisionEnter(const Collision& collision) override {
    journal.push_back("hit:" + collision.other->name());
    hits.push_back({collision.other->name(), collision.relativeSpeed, collision.normal,
                    collision.point, collision.rigidbody != nullptr});
  }
};

// Runs `steps` frames of exactly one physics step each.
inline void steps(Engine& engine, int steps) {
  for (int i = 0; i < steps; ++i) engine.tick(Clock::kFixedDeltaTime);
}

// A static slab whose top face is at y = 0.
inline GameObject& makeGround(Engine& engine, float size = 200) {
  GameObject& ground = engine.createObject("Ground");
  ground.transform().setPosition({0, -0.5f, 0});
  ground.addComponent<BoxCollider>().setSize({size, 1, size});
  return ground;
}

inline GameObject& makeBox(Engine& engine, std::string name, Vec3 position, Vec3 size = Vec3::one(),
                           float mass = 1, bool kinematic = false) {
  GameObject& box = engine.createObject(std::move(name));
  box.transform().setPosition(position);
  auto& body = box.addComponent<Rigidbody>();
  body.setMass(mass);
  body.setKinematic(kinematic);
  box.addComponent<BoxCollider>().setSize(size);
  return box;
}

inline GameObject& makeTrigger(Engine& engine, std::string name, Vec3 position, Vec3 size) {
  GameObject& volume = engine.createObject(std::move(name));
  volume.transform().setPosition(position);
  auto& box = volume.addComponent<BoxCollider>();
  box.setSize(size);
  box.setTrigger(true);
  return volume;
}

}  // namespace engine::test
