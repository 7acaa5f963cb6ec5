#pragma once
// Components: the game's behaviour, attached to scene objects.
//
// Derive from Behaviour<T> (which gives the copy used by object templates) and
// override the callbacks you need. The engine calls them in this order:
//   awake        once, when the object is first active in the hierarchy
//                (whether or not the component is enabled)
//   onEnable     each time the component becomes enabled on an active object
//   start        once, before the component's first update
//   fixedUpdate  every physics step (0.02 s of game time)
//   update       every frame
//   lateUpdate   every frame, after all updates, routines and delayed calls
//   onDisable    each time it stops being enabled or its object is deactivated
//   onDestroy    once, when destroyed (only if awake ran)
// Trigger and collision callbacks come from physics after each step.

#include <cstdint>
#include <type_traits>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace engine {

class Collider;
class Collider2D;
class Engine;
class GameObject;
class Rigidbody;
class Transform;

// One contact reported to onCollisionEnter. The pointers are valid for the
// duration of the callback only.
struct Collision {
  GameObject* other = nullptr;     // the other collider's object
  Collider* collider = nullptr;    // the other collider
  Rigidbody* rigidbody = nullptr;  // the other collider's rigid body; null when static
  Vec3 point;                      // a contact point, world metres
  Vec3 normal;                     // unit, pointing from the other object towards this one
  float relativeSpeed = 0;         // metres per second along the contact normal
};

// The frame's per-component passes, in the order a frame runs them.
enum class FramePass : std::uint8_t { FixedUpdate, Update, LateUpdate };
inline constexpr int kFramePassCount = 3;

class Component : public Object {
 public:
  Component() = default;
  // Template copies keep fields, the enabled flag and the named operations;
  // the copy starts its own life (not awake, no routines, no delayed calls).
  Component(const Component& other);
  Component& operator=(const Component&) = delete;
  ~Component() override = default;

  GameObject& gameObject() const;
  bool hasGameObject() const { return gameObject_ != nullptr; }
  Transform& transform() const;
  // The engine running this component's scene; only for components in a scene.
  Engine& engine() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  // Callbacks (see the order above).
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  // The empty defaults note that they ran: the engine stops calling them.
  virtual void fixedUpdate() { markEmpty(FramePass::FixedUpdate); }
  virtual void update() { markEmpty(FramePass::Update); }
  virtual void lateUpdate() { markEmpty(FramePass::LateUpdate); }
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerExit(Collider&) {}
  // Whether the class has its own onTriggerEnter or onTriggerExit: a trigger
  // overlap no component hears of is never worked out.
  bool hearsTriggers() const { return hearsTriggers_; }
  virtual void onCollisionEnter(const Collision&) {}
  // The 2D physics' reports (physics2d/collider2d.h).
  virtual void onTriggerEnter2D(Collider2D&) {}
  virtual void onCollisionEnter2D(Collider2D&) {}
  // True when the app goes to the background, false when it comes back.
  virtual void onApplicationPause(bool /*paused*/) {}

  // Routines. Starting one on an inactive object is refused with a warning.
  RoutineHandle startRoutine(Routine routine);
  void stopRoutine(RoutineHandle& handle);
  void stopAllRoutines();

  // Calls by operation name, in game time (they wait while the time scale is
  // 0). They go on while the component is disabled and end with it.
  void invoke(std::string_view operation, double delaySeconds);
  void invokeRepeating(std::string_view operation, double delaySeconds, double rateSeconds);
  void cancelInvoke();
  void cancelInvoke(std::string_view operation);
  bool isInvoking() const;
  bool isInvoking(std::string_view operation) const;
  // Runs a named operation now; an unknown name is logged and returns false.
  bool callOperation(std::string_view operation);
  bool hasOperation(std::string_view operation) const;

  virtual std::unique_ptr<Component> clone() const = 0;

 protected:
  void setHearsTriggers(bool hears) { hearsTriggers_ = hears; }
  using Operation = std::function<void(Component&)>;
  void addOperation(std::string name, Operation operation);

 private:
  friend class GameObject;
  friend class Engine;
  friend class RoutineScheduler;

  enum class Stage : std::uint8_t { Created, Disabled, Enabled, Destroyed };

  static constexpr std::uint8_t bitOf(FramePass pass) {
    return static_cast<std::uint8_t>(1u << static_cast<unsigned>(pass));
  }
  void markEmpty(FramePass pass) { emptyPasses_ |= bitOf(pass); }
  bool isEmpty(FramePass pass) const { return (emptyPasses_ & bitOf(pass)) != 0; }

  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  Stage stage_ = Stage::Created;
  bool started_ = false;
  bool destroyRequested_ = false;
  int routineCount_ = 0;
  std::size_t registryIndex_ = SIZE_MAX;
  std::size_t passIndex_[kFramePassCount] = {SIZE_MAX, SIZE_MAX, SIZE_MAX};
  std::uint8_t emptyPasses_ = 0;  // the passes whose callback is the empty default
  bool hearsTriggers_ = false;
  std::map<std::string, Operation, std::less<>> operations_;
};

// Base of every concrete component: `class Coin : public engine::Behaviour<Coin>`.
template <class T>
class Behaviour : public Component {
 public:
  Behaviour() {
    setHearsTriggers(
        !std::is_same_v<decltype(&T::onTriggerEnter), void (Component::*)(Collider&)> ||
        !std::is_same_v<decltype(&T::onTriggerExit), void (Component::*)(Collider&)>);
  }
  std::unique_ptr<Component> clone() const override {
    return std::make_unique<T>(static_cast<const T&>(*this));
  }

 protected:
  // Makes `function` callable by name (delayed calls, buttons, animation events).
  void registerOperation(std::string name, void (T::*function)()) {
    addOperation(std::move(name),
                 [function](Component& self) { (static_cast<T&>(self).*function)(); });
  }
};

namespace detail {
void reportCallbackError(const Component& component, std::string_view callback,
                         std::string_view what);
// Runs one callback; an exception escaping it is logged and the frame goes on.
template <class F>
void guarded(Component& component, std::string_view callback, F&& function) {
  try {
    function();
  } catch (const std::exception& e) {
    reportCallbackError(component, callback, e.what());
  } catch (...) {
    reportCallbackError(component, callback, "unknown error");
  }
}
}  // namespace detail

}  // namespace engine
