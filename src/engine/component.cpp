/*
 * Connects a component to its object and engine. Routines and delayed calls are held by the
 * engine, so these methods check the component's state and pass the request on; named operations
 * are kept in the component's own table. gameObject() and engine() assert when there is nothing to
 * return, which is why the other methods test the pointers before calling them. Delayed calls are
 * scheduled by operation name, so an operation must be registered before it is scheduled.
 */
#include "engine/component.h"

#include <typeinfo>

#include "engine/assert.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"

namespace engine {

namespace {
std::string ownerName(const Component& component) {
  return component.hasGameObject() ? "'" + component.gameObject().name() + "'"
                                   : "a detached component";
}
}  // namespace

// The members left out keep their defaults, so the copy is unattached and in stage Created.
// Copying the operations is sound because each registered wrapper acts on the component passed to
// it, not on the one that registered it.
Component::Component(const Component& other)
    : Object(other),
      enabled_(other.enabled_),
      emptyPasses_(other.emptyPasses_),  // the same class: the same empty callbacks
      hearsTriggers_(other.hearsTriggers_),
      operations_(other.operations_) {}

GameObject& Component::gameObject() const {
  OFFROAD_ASSERT(gameObject_ != nullptr, "component is not attached to an object");
  return *gameObject_;
}

Transform& Component::transform() const { return gameObject().transform(); }

Engine& Component::engine() const {
  Engine* engine = gameObject().engine();
  OFFROAD_ASSERT(engine != nullptr, "a template's component has no engine");
  return *engine;
}

void Component::setEnabled(bool enabled) {
  // Setting the same value again does not trigger another sync. On a detached component only the
  // flag changes.
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (gameObject_) gameObject_->syncComponent(*this);
}

// Reads the stage reached, not enabled_, which can be true while the object is inactive.
bool Component::isActiveAndEnabled() const { return stage_ == Stage::Enabled; }

RoutineHandle Component::startRoutine(Routine routine) {
  // The enabled flag is not tested, so a disabled component on an active object can still start
  // routines.
  if (!gameObject_ || !gameObject_->live() || !gameObject_->activeInHierarchy() ||
      stage_ == Stage::Destroyed) {
    log::warning("routine not started: " + ownerName(*this) + " is inactive");
    return {};
  }
  return engine().routines().start(*this, std::move(routine));
}

void Component::stopRoutine(RoutineHandle& handle) {
  if (gameObject_ && gameObject_->engine()) engine().routines().stop(handle);
  // Cleared even when there is no engine to ask, so the caller never keeps a stale handle.
  handle = {};
}

void Component::stopAllRoutines() {
  if (gameObject_ && gameObject_->engine()) engine().routines().stopAll(*this);
}

void Component::invoke(std::string_view operation, double delaySeconds) {
  // A rate of 0 stands for a single call.
  invokeRepeating(operation, delaySeconds, 0);
}

void Component::invokeRepeating(std::string_view operation, double delaySeconds,
                                double rateSeconds) {
  // Checked when scheduling, so a misspelt name is reported at the call that used it and not after
  // the delay.
  if (!hasOperation(operation)) {
    log::error("invoke: " + ownerName(*this) + " has no operation '" + std::string(operation) +
               "'");
    return;
  }
  if (!gameObject_ || !gameObject_->engine() || stage_ == Stage::Destroyed) {
    log::warning("invoke: " + ownerName(*this) + " is not in a scene; '" + std::string(operation) +
                 "' not scheduled");
    return;
  }
  // A negative rate therefore acts like invoke(): one call after the delay.
  if (rateSeconds < 0) rateSeconds = 0;
  engine().scheduleInvoke(*this, operation, delaySeconds, rateSeconds);
}

void Component::cancelInvoke() {
  // The final true asks for all operations, so the empty name selects nothing by itself;
  // isInvoking() passes the same pair.
  if (gameObject_ && gameObject_->engine()) engine().cancelInvokes(*this, {}, true);
}

void Component::cancelInvoke(std::string_view operation) {
  if (gameObject_ && gameObject_->engine()) engine().cancelInvokes(*this, operation, false);
}

bool Component::isInvoking() const {
  return gameObject_ && gameObject_->engine() && engine().hasInvoke(*this, {}, true);
}

bool Component::isInvoking(std::string_view operation) const {
  return gameObject_ && gameObject_->engine() && engine().hasInvoke(*this, operation, false);
}

bool Component::callOperation(std::string_view operation) {
  auto it = operations_.find(operation);
  if (it == operations_.end()) {
    log::error(ownerName(*this) + " has no operation '" + std::string(operation) + "'");
    return false;
  }
  // Copy: the operation may replace the table (e.g. by registering more).
  Operation function = it->second;
  // Needs an attached component, since gameObject() asserts otherwise; an unknown name has already
  // returned by this point.
  Engine::CurrentScope scope(gameObject().engine());
  detail::guarded(*this, operation, [&] { function(*this); });
  // True means the operation was found and run, even if it threw: guarded() logs the exception and
  // carries on.
  return true;
}

bool Component::hasOperation(std::string_view operation) const {
  return operations_.find(operation) != operations_.end();
}

void Component::addOperation(std::string name, Operation operation) {
  // Registering a name again replaces the earlier operation.
  operations_[std::move(name)] = std::move(operation);
}

namespace detail {
void reportCallbackError(const Component& component, std::string_view callback,
                         std::string_view what) {
  // For callOperation the callback named here is the operation's own name.
  log::error("error in " + std::string(callback) + " of " + ownerName(component) + ": " +
             std::string(what));
}
}  // namespace detail

}  // namespace engine
