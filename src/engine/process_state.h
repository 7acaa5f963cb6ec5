#pragma once
// The game's process-wide state, one set per engine: each kind (the game
// state, the progress record, a component's instance, a static value) is made
// on first use inside the current engine (Engine::current()) and goes with
// it, so a fresh engine starts from fresh state with nothing to reset by
// hand. Code without an engine (tools, a unit test of one class) shares one
// set that the process keeps.

#include <map>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <utility>

#include "engine/object.h"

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
  // The value the static field at `key` keeps in this set, made from
  // `initial` on first use.
  template <class T>
  T& field(const void* key, const T& initial) {
    std::shared_ptr<void>& slot = fields_[key];
    if (!slot) slot = std::make_shared<T>(initial);
    return *static_cast<T*>(slot.get());
  }
  // The same, made by T's default constructor.
  template <class T>
  T& field(const void* key) {
    std::shared_ptr<void>& slot = fields_[key];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }

 private:
  std::map<std::type_index, std::shared_ptr<void>> slots_;
  std::map<const void*, std::shared_ptr<void>> fields_;
};

// A static field (`static inline EngineValue<float> AdLapsedTime{0};`) whose
// value belongs to the current engine: it reads and assigns like the value
// itself, and each engine starts from the initial value.
template <class T>
class EngineValue {
 public:
  EngineValue() = default;
  explicit EngineValue(T initial) : initial_(std::move(initial)) {}
  EngineValue(const EngineValue&) = delete;

  T& value() const { return ProcessState::current().field<T>(this, initial_); }
  operator T&() const { return value(); }
  EngineValue& operator=(T next) {
    value() = std::move(next);
    return *this;
  }
  template <class U>
  EngineValue& operator+=(const U& step) {
    value() += step;
    return *this;
  }
  explicit operator bool() const
    requires(!std::is_same_v<T, bool>)
  {
    return static_cast<bool>(value());
  }
  template <class... Args>
  decltype(auto) operator()(Args&&... args) const {
    return value()(std::forward<Args>(args)...);
  }
  friend bool operator==(const EngineValue& a, const T& b) { return a.value() == b; }

 private:
  T initial_{};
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

// A static reference to the one live component of a kind
// (`static inline EngineRef<UIFader> Instance;`), kept by the current engine:
// it reads and assigns like a Ref<T>, and each engine starts with none.
template <class T>
class EngineRef {
 public:
  Ref<T>& ref() const { return ProcessState::current().field<Ref<T>>(this); }

  EngineRef& operator=(Ref<T> target) {
    ref() = std::move(target);
    return *this;
  }
  operator Ref<T>() const { return ref(); }
  T* get() const { return ref().get(); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() { ref().reset(); }

  friend bool operator==(const EngineRef& a, const T* b) { return a.get() == b; }
  friend bool operator==(const EngineRef& a, const Ref<T>& b) { return a.get() == b.get(); }
};

}  // namespace engine
