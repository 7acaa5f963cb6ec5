#pragma once
// Base of everything in a scene that others may point at (objects and their
// components), and the weak reference used to point at it.
//
// A Ref reads as empty once its target has been destroyed, so a component may
// keep Refs across frames (and a static `Instance` may be a Ref) without ever
// dangling. Raw pointers to scene things must not outlive the current call.

#include <memory>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine {

class Object;
class RefBase;

namespace detail {
// Set while an object template is being copied: every Ref copied meanwhile is
// recorded so that Refs into the template can be pointed into the copy.
class CloneContext;
CloneContext* activeCloneContext();
void recordClonedRef(CloneContext& context, RefBase& ref);
void forgetClonedRef(CloneContext& context, RefBase& ref);
}  // namespace detail

class Object {
 public:
  Object() = default;
  // A copy is a new object with a life of its own.
  Object(const Object&) : alive_(std::make_shared<Object*>(this)) {}
  Object& operator=(const Object&) { return *this; }
  virtual ~Object() = default;

  // False once the object has been destroyed (its Refs read empty).
  bool alive() const { return alive_ != nullptr; }

 protected:
  // Called by the engine at the moment of destruction, before the storage goes.
  void markDead() { alive_.reset(); }

 private:
  friend class RefBase;
  friend class detail::CloneContext;
  std::shared_ptr<Object*> alive_ = std::make_shared<Object*>(this);
};

// Untyped part of Ref<T>, so that object templates can re-point any Ref.
class RefBase {
 public:
  RefBase() = default;
  RefBase(const RefBase& other)
      : token_(other.token_), object_(other.object_), typed_(other.typed_) {
    if (auto* context = detail::activeCloneContext()) detail::recordClonedRef(*context, *this);
  }
  RefBase& operator=(const RefBase& other) = default;
  ~RefBase() {
    if (auto* context = detail::activeCloneContext()) detail::forgetClonedRef(*context, *this);
  }

  const Object* targetObject() const { return token_.expired() ? nullptr : object_; }

 protected:
  RefBase(Object* object, void* typed) {
    if (object && object->alive_) {
      token_ = object->alive_;
      object_ = object;
      typed_ = typed;
    }
  }
  void* typedTarget() const { return token_.expired() ? nullptr : typed_; }

 private:
  friend class detail::CloneContext;
  std::weak_ptr<Object*> token_;
  Object* object_ = nullptr;
  void* typed_ = nullptr;  // the same target, as the Ref's own type
};

template <class T>
class Ref : public RefBase {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target)
      : RefBase(
            target ? static_cast<Object*>(const_cast<std::remove_const_t<T>*>(target)) : nullptr,
            const_cast<std::remove_const_t<T>*>(target)) {}
  Ref(T& target) : Ref(&target) {}
  template <class U,
            class = std::enable_if_t<std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>>>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

  // The target, or nullptr once it has been destroyed (or was never set).
  T* get() const { return static_cast<T*>(typedTarget()); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
  void reset() { *this = Ref(); }
};

namespace detail {

class CloneContext {
 public:
  CloneContext();
  ~CloneContext();
  CloneContext(const CloneContext&) = delete;
  CloneContext& operator=(const CloneContext&) = delete;

  void mapObject(const Object* original, Object* copy) { map_[original] = copy; }
  void recordRef(RefBase& ref) { refs_.insert(&ref); }
  void forgetRef(RefBase& ref) { refs_.erase(&ref); }
  // Points every recorded Ref whose target is inside the template at the copy.
  void remapRefs();

 private:
  std::unordered_map<const Object*, Object*> map_;
  std::unordered_set<RefBase*> refs_;
  CloneContext* previous_ = nullptr;
};

}  // namespace detail
}  // namespace engine
