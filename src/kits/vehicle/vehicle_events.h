#pragma once
// Process-wide notifications raised by vehicles: a callback list without
// arguments, which outlives scenes. Subscribers remove themselves (a level
// controller does so when it is disabled); a subscription tied to a
// component also ends by itself once that component is destroyed. The
// subscriptions belong to the current engine, so each engine starts with
// none.

#include <functional>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/process_state.h"

namespace kits {

class ProcessEvent {
 public:
  using Handle = int;

  ProcessEvent() = default;
  ProcessEvent(const ProcessEvent&) = delete;
  ProcessEvent& operator=(const ProcessEvent&) = delete;

  Handle add(std::function<void()> callback);
  Handle add(const engine::Component& owner, std::function<void()> callback);
  void remove(Handle handle);
  // Calls every callback subscribed when the raise began, in subscription
  // order; callbacks may add or remove subscriptions meanwhile.
  void raise();
  int size() const;

 private:
  struct Entry {
    Handle handle;
    std::function<void()> callback;
    bool owned = false;
    engine::Ref<engine::Component> owner;
  };
  struct Subscriptions {
    std::vector<Entry> entries;
    Handle next = 1;
  };
  Subscriptions& subscriptions() const {
    return engine::ProcessState::current().field<Subscriptions>(this);
  }
};

struct VehicleEvents {
  // A collision damaged the player's vehicle.
  static inline ProcessEvent OnJeepDamage;
  // A repair has restored the vehicle's body.
  static inline ProcessEvent OnJeepRepair;
};

}  // namespace kits
