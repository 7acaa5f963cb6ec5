/*
 * Keeps subscriptions in one list and finds them by handle, so callbacks can subscribe or
 * unsubscribe while a raise is running. Handles count up from 1 and clear() does not reset the
 * counter, so an old handle does not match a later subscription, and 0 is free to mean that an
 * empty callback was refused.
 */
#include "kits/vehicle/vehicle_events.h"

#include <algorithm>

namespace kits {

ProcessEvent::Handle ProcessEvent::add(std::function<void()> callback) {
  if (!callback) return 0;
  entries_.push_back({next_, std::move(callback), false, {}});
  return next_++;
}

ProcessEvent::Handle ProcessEvent::add(const engine::Component& owner,
                                       std::function<void()> callback) {
  if (!callback) return 0;
  entries_.push_back({next_, std::move(callback), true,
                      engine::Ref<engine::Component>(const_cast<engine::Component*>(&owner))});
  return next_++;
}

void ProcessEvent::remove(Handle handle) {
  std::erase_if(entries_, [&](const Entry& entry) { return entry.handle == handle; });
}

void ProcessEvent::raise() {
  std::erase_if(entries_, [](const Entry& entry) { return entry.owned && !entry.owner; });
  // Walks a copy of the handles: a subscription added by a callback waits for the next raise, and
  // a removed one is no longer found.
  std::vector<Handle> handles;
  for (const Entry& entry : entries_) handles.push_back(entry.handle);
  for (Handle handle : handles) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& entry) { return entry.handle == handle; });
    if (it == entries_.end() || (it->owned && !it->owner)) continue;  // removed meanwhile
    std::function<void()> callback = it->callback;  // the list may change while it runs
    callback();
  }
}

int ProcessEvent::size() const {
  // Entries of destroyed components stay listed until the next raise, so they are left out here.
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& entry) {
    return !entry.owned || static_cast<bool>(entry.owner);
  }));
}

void ProcessEvent::clear() { entries_.clear(); }

void VehicleEvents::ResetProcessState() {
  OnJeepDamage.clear();
  OnJeepRepair.clear();
}

}  // namespace kits
