/*
 * Exercises templates, which are object trees kept outside the running scene, and the copies
 * engine.instantiate() makes of them. Each test builds a template, instantiates it and compares
 * the copy with the original: component values are copied, references into the tree must point
 * into the copy, and callbacks reach copies only.
 */
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/test_support.h"

namespace engine {
namespace {

class Wheel : public Behaviour<Wheel> {
 public:
  float radius = 0.3f;
};

// Holds one reference of each kind that copying has to deal with: to a component, to an object, to
// something outside the tree, and inside a vector.
class Car : public Behaviour<Car> {
 public:
  std::string model;
  Ref<Wheel> frontWheel;
  Ref<GameObject> body;
  Ref<GameObject> outside;  // points at a scene object, not into the template
  std::vector<Ref<Wheel>> wheels;
  int awakes = 0;
  void awake() override { ++awakes; }
};

TEST(TemplateTest, InstantiateCopiesTheTreeAndRemapsInternalReferences) {
  Engine engine;
  auto& garage = engine.createObject("Garage");
  auto prefab = GameObject::createTemplate("Jeep");
  auto& body = prefab->createChild("Body");
  auto& wheelObject = body.createChild("Wheel");
  auto& wheel = wheelObject.addComponent<Wheel>();
  wheel.radius = 0.45f;
  auto& car = prefab->addComponent<Car>();
  car.model = "Ranger";
  car.frontWheel = Ref<Wheel>(wheel);
  car.body = Ref<GameObject>(body);
  car.outside = Ref<GameObject>(garage);
  car.wheels = {Ref<Wheel>(wheel)};
  EXPECT_EQ(car.awakes, 0) << "templates get no callbacks";

  GameObject& copy = engine.instantiate(*prefab, Vec3{1, 2, 3}, Quat::identity());
  auto* copiedCar = copy.getComponent<Car>();
  ASSERT_NE(copiedCar, nullptr);
  EXPECT_EQ(copy.name(), "Jeep(Clone)");
  EXPECT_EQ(copy.findChild("Body/Wheel")->name(), "Wheel");
  EXPECT_EQ(copiedCar->model, "Ranger");
  EXPECT_EQ(copiedCar->awakes, 1);
  EXPECT_EQ(car.awakes, 0);
  EXPECT_TRUE(nearlyEqual(copy.transform().position(), Vec3{1, 2, 3}));

  Wheel* copiedWheel = copy.findChild("Body/Wheel")->getComponent<Wheel>();
  EXPECT_EQ(copiedCar->frontWheel.get(), copiedWheel);
  // Without this check, a copy that still shared the template's wheel could pass the comparison
  // above.
  EXPECT_NE(copiedWheel, &wheel);
  EXPECT_FLOAT_EQ(copiedWheel->radius, 0.45f);
  EXPECT_EQ(copiedCar->body.get(), copy.findChild("Body"));
  ASSERT_EQ(copiedCar->wheels.size(), 1u);
  EXPECT_EQ(copiedCar->wheels[0].get(), copiedWheel);
  EXPECT_EQ(copiedCar->outside.get(), &garage) << "outside references stay as they are";
  EXPECT_EQ(car.frontWheel.get(), &wheel) << "the template is untouched";
}

TEST(TemplateTest, CopiesAreIndependentAndDestroyingOneLeavesTheOthers) {
  Engine engine;
  auto prefab = GameObject::createTemplate("Coin");
  prefab->addComponent<test::Counter>();
  GameObject& first = engine.instantiate(*prefab);
  GameObject& second = engine.instantiate(*prefab);
  // These references are taken before the destruction, so they can be asked afterwards whether
  // their object still exists.
  Ref<GameObject> firstRef(first), secondRef(second);
  engine.tick(0.01);
  engine.destroy(first);
  engine.tick(0.01);
  EXPECT_FALSE(firstRef);
  ASSERT_TRUE(secondRef);
  // The second copy lived through both ticks, before and after the first was destroyed; the
  // template was never updated.
  EXPECT_EQ(second.getComponent<test::Counter>()->updates, 2);
  EXPECT_EQ(prefab->getComponent<test::Counter>()->updates, 0);
}

// A copy takes over the inactive state, so awake is held back until the copy is first activated
// and then comes before onEnable.
TEST(TemplateTest, InstantiateUnderAParentAndInactiveTemplatesStayAsleep) {
  std::vector<std::string> journal;
  Engine engine;
  auto prefab = GameObject::createTemplate("Panel");
  prefab->addComponent<test::Recorder>(&journal, "panel");
  prefab->setActive(false);
  auto& canvas = engine.createObject("Canvas");
  GameObject& copy = engine.instantiate(*prefab, &canvas);
  EXPECT_EQ(copy.parent(), &canvas);
  EXPECT_TRUE(journal.empty());
  copy.setActive(true);
  EXPECT_EQ(journal, (std::vector<std::string>{"panel:awake", "panel:onEnable"}));
}

}  // namespace
}  // namespace engine
