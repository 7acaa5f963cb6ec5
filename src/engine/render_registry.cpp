/*
 * Sorts components into one list per drawable kind by trying each type in turn until one matches.
 * join() does not look for duplicates, and leave() takes out one entry at most.
 */
#include "engine/render_registry.h"

#include <algorithm>

#include "engine/particles.h"
#include "engine/render.h"
#include "engine/render2d.h"

namespace engine {

namespace {

template <class T>
bool add(std::vector<T*>& list, Component& component) {
  auto* typed = dynamic_cast<T*>(&component);
  if (!typed) return false;
  list.push_back(typed);
  return true;
}

template <class T>
bool remove(std::vector<T*>& list, Component& component) {
  auto* typed = dynamic_cast<T*>(&component);
  if (!typed) return false;
  // Searched from the back: what leaves is mostly what joined last.
  const auto found = std::find(list.rbegin(), list.rend(), typed);
  // base() points one past the found element, hence the step by next(); erase() keeps the others
  // in joining order.
  if (found != list.rend()) list.erase(std::next(found).base());
  return true;
}

}  // namespace

void RenderRegistry::join(Component& component) {
  add(meshRenderers_, component) || add(cameras_, component) || add(lights_, component) ||
      add(lines_, component) || add(particleSystems_, component) || add(shapes2D_, component);
}

// Must run before the component's destructor starts: once the derived part is gone the casts fail
// and its pointer would stay listed.
void RenderRegistry::leave(Component& component) {
  remove(meshRenderers_, component) || remove(cameras_, component) ||
      remove(lights_, component) || remove(lines_, component) ||
      remove(particleSystems_, component) || remove(shapes2D_, component);
}

}  // namespace engine
