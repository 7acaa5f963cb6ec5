#pragma once
// The game's process-wide state, one set per engine: each kind (the game
// state, ...) is made on first use inside the current engine and goes with
// it, so a fresh engine starts from fresh state with nothing to reset by
// hand. Code without an engine (tools, a unit test of one class) shares one
// set that the process keeps.

#include <map>
#include <memory>
#include <typeindex>

namespace engine {

class ProcessState {
 public:
  // The current engine's set, or the process's when no engine lives.
  static ProcessState& current();

  template <class T>
  T& get() {
    std::shared_ptr<void>& slot = slots_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }
  // Drops the state of kind T; the next get makes it afresh.
  template <class T>
  void reset() {
    slots_.erase(std::type_index(typeid(T)));
  }

 private:
  std::map<std::type_index, std::shared_ptr<void>> slots_;
};

}  // namespace engine
