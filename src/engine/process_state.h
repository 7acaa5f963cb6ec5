#pragma once
// The game's process-wide state, one set per engine: each kind (the game
// state, the progress record, ...) is made on first use inside the current engine and goes with
// it, so a fresh engine starts from fresh state with nothing to reset by
// hand. Code without an engine (tools, a unit test of one class) shares one
// set that the process keeps.

#include <map>
#include <memory>
#include <typeindex>
#include <utility>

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

// A static shared instance (`static inline EngineShared<T> Instance;`) that
// reads and writes the current engine's pointer: callers use it as they
// would a std::shared_ptr<T>, and each engine starts with none.
template <class T>
class EngineShared {
 public:
  std::shared_ptr<T>& pointer() const { return ProcessState::current().get<Slot>().pointer; }

  EngineShared& operator=(std::shared_ptr<T> value) {
    pointer() = std::move(value);
    return *this;
  }
  operator std::shared_ptr<T>() const { return pointer(); }
  explicit operator bool() const { return pointer() != nullptr; }
  T* get() const { return pointer().get(); }
  T* operator->() const { return get(); }
  T& operator*() const { return *pointer(); }
  void reset() { pointer().reset(); }

  friend bool operator==(const EngineShared& a, const std::shared_ptr<T>& b) {
    return a.pointer() == b;
  }

 private:
  struct Slot {
    std::shared_ptr<T> pointer;
  };
};

}  // namespace engine
