#pragma once
// Process-wide notifications raised by vehicles: a callback list without
// arguments, which outlives scenes. Subscribers remove themselves (a level
// controller does so when it is disabled); a subscription tied to a
// component also ends by itself once that component is destroyed.

#include <functional>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"

namespace kits {

class ProcessEvent {
 public:
  using Handle = int;

  Handle add(std::function<void()> callback);
  Handle add(const engine::Component& owner, std::function<void()> callback);
  void remove(Handle handle);
  // Calls every callback subscribed when the raise began, in subscription
  // order; callbacks may add or remove subscriptions meanwhile.
  void raise();
  int size() const;
  void clear();

 private:
  struct Entry {
    Handle handle;
    std::function<void()> callback;
    bool owned = false;
    engine::Ref<engine::Component> owner;
  };
  std::vector<Entry> entries_;
  Handle next_ = 1;
};

struct VehicleEvents {
  // A collision damaged the player's vehicle.
  static inline ProcessEvent OnJeepDamage;
  // A repair has restored the vehicle's body.
  static inline ProcessEvent OnJeepRepair;
  // Starts over as if the process had just started (tests and tools).
  static void ResetProcessState();
};

}  // namespace kits
