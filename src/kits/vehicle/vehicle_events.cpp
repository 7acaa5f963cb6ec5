/*
 * Keeps each event's subscribers and calls them. Adding returns a handle that removing takes, and
 * a raise works through the handles it found at its start. Handles count up from 1, so the 0
 * returned for an empty callback never names a subscription.
 */
#include "kits/vehicle/vehicle_events.h"

#include <algorithm>

namespace kits {

ProcessEvent::Handle ProcessEvent::add(std::function<void()> callback) {
  if (!callback) return 0;
  Subscriptions& subs = subscriptions();
  subs.entries.push_back({subs.next, std::move(callback), false, {}});
  return subs.next++;
}

ProcessEvent::Handle ProcessEvent::add(const engine::Component& owner,
                                       std::function<void()> callback) {
  if (!callback) return 0;
  Subscriptions& subs = subscriptions();
  subs.entries.push_back({subs.next, std::move(callback), true,
                          engine::Ref<engine::Component>(const_cast<engine::Component*>(&owner))});
  return subs.next++;
}

void ProcessEvent::remove(Handle handle) {
  std::erase_if(subscriptions().entries,
                [&](const Entry& entry) { return entry.handle == handle; });
}

void ProcessEvent::raise() {
  std::vector<Entry>& entries = subscriptions().entries;
  // Subscriptions whose owner has been destroyed are cleared out at the next raise; until then
  // size() leaves them out of its count.
  std::erase_if(entries, [](const Entry& entry) { return entry.owned && !entry.owner; });
  // Handles still identify entries after a callback adds or removes some, while iterators into the
  // vector could be left dangling.
  std::vector<Handle> handles;
  for (const Entry& entry : entries) handles.push_back(entry.handle);
  for (Handle handle : handles) {
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&](const Entry& entry) { return entry.handle == handle; });
    if (it == entries.end() || (it->owned && !it->owner)) continue;  // removed meanwhile
    std::function<void()> callback = it->callback;  // the list may change while it runs
    callback();
  }
}

int ProcessEvent::size() const {
  const std::vector<Entry>& entries = subscriptions().entries;
  return static_cast<int>(std::count_if(entries.begin(), entries.end(), [](const Entry& entry) {
    return !entry.owned || static_cast<bool>(entry.owner);
  }));
}

}  // namespace kits
