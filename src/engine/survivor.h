#pragma once
// The idiom of a component of which one lives for the whole game (a service,
// a manager): the first one to claim the place becomes `instance` and keeps
// its object (or another, usually its root) through scene loads; any later
// one, brought by a scene that is loaded again, removes itself at once.
//
//   void AdsManagerWrapper::awake() {
//     if (!engine::claimSurvivor(Instance, *this)) return;  // a duplicate on its way out
//     ...
//   }
//   void AdsManagerWrapper::onDestroy() {
//     if (!engine::releaseSurvivor(Instance, *this)) return;
//     ...
//   }

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/process_state.h"

namespace engine {

// What a duplicate removes: its object, or only itself when it shares its
// object with a component that decides for itself.
enum class DuplicateRemoves { Object, Component };

// True when `self` is (or now becomes) `instance`; then `kept` (by default
// self's object; nullptr keeps nothing) survives scene loads. False for a
// duplicate, which is removed as `removes` says.
template <class T>
bool claimSurvivor(Ref<T>& instance, T& self, GameObject* kept, DuplicateRemoves removes) {
  if (T* existing = instance.get(); existing && existing != &self) {
    if (removes == DuplicateRemoves::Object) {
      self.engine().destroy(self.gameObject());
    } else {
      self.engine().destroy(self);
    }
    return false;
  }
  instance = &self;
  if (kept) self.engine().dontDestroyOnLoad(*kept);
  return true;
}

template <class T>
bool claimSurvivor(Ref<T>& instance, T& self) {
  return claimSurvivor(instance, self, &self.gameObject(), DuplicateRemoves::Object);
}

// The root of `object`'s tree: what a survivor keeps when it sits deep in one.
inline GameObject& rootOf(GameObject& object) {
  GameObject* root = &object;
  while (root->parent()) root = root->parent();
  return *root;
}

// True when `self` was `instance`, which then reads empty; false for a
// duplicate on its way out.
template <class T>
bool releaseSurvivor(Ref<T>& instance, const T& self) {
  if (instance.get() != &self) return false;
  instance.reset();
  return true;
}

// The same for an `instance` that each engine keeps (engine/process_state.h).
template <class T>
bool claimSurvivor(EngineRef<T>& instance, T& self, GameObject* kept, DuplicateRemoves removes) {
  return claimSurvivor(instance.ref(), self, kept, removes);
}
template <class T>
bool claimSurvivor(EngineRef<T>& instance, T& self) {
  return claimSurvivor(instance.ref(), self);
}
template <class T>
bool releaseSurvivor(EngineRef<T>& instance, const T& self) {
  return releaseSurvivor(instance.ref(), self);
}

}  // namespace engine
