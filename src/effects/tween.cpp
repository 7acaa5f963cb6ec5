/*
 * Animates values by keeping, for each animated object, a list of tweens that update() advances
 * once a frame. The moveTo, scaleTo, fadeTo and fillTo functions hand add() a begin closure; when
 * the delay is over it reads the start value and returns the step closure that writes the value
 * for a given progress. Completion callbacks are collected during the walk over the list and run
 * after it. TextPulse builds on this by starting its shrinking tween from the callback of its
 * growing one.
 */
#include "effects/tween.h"

#include <algorithm>
#include <utility>

#include "engine/engine.h"
#include "engine/log.h"

namespace effects {

namespace {

engine::Vec3 lerp(engine::Vec3 from, engine::Vec3 to, float t) {
  return {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t};
}

}  // namespace

// Linear returns the clamped t; OutQuad runs ahead of it, so t = 0.5 gives 1 - 0.5 * 0.5 = 0.75.
float applyEase(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
  }
  return t;
}

bool TweenHandle::active() const { return runner_ && runner_->isRunning(id_); }

void TweenHandle::cancel() {
  if (runner_) runner_->cancel(id_);
}

TweenHandle TweenRunner::add(Property property, const engine::Object* key, float duration,
                             TweenOptions options,
                             std::function<std::function<void(float)>()> begin,
                             engine::Ref<engine::Component> guard) {
  // The replaced tween is erased here, before the new one begins, even if the new one has a delay.
  // Custom tweens are exempt, so several may run on one key.
  if (property != Property::Custom) {
    std::erase_if(tweens_, [&](const Tween& tween) {
      return tween.property == property && tween.key == key;
    });
  }
  // Remembered separately because an empty guard can mean that none was given or that the guarded
  // component has since gone; update() drops the tween just in the second case.
  const bool hasGuard = static_cast<bool>(guard);
  Tween tween{nextId_++,
              property,
              key,
              std::max(duration, 0.0f),
              std::move(options),
              std::move(begin),
              guard,
              hasGuard,
              {},
              0,
              0};
  tweens_.push_back(std::move(tween));
  return TweenHandle(engine::Ref<TweenRunner>(this), tweens_.back().id);
}

bool TweenRunner::isRunning(std::uint64_t id) const {
  return std::any_of(tweens_.begin(), tweens_.end(),
                     [id](const Tween& tween) { return tween.id == id; });
}

void TweenRunner::cancel(std::uint64_t id) {
  std::erase_if(tweens_, [id](const Tween& tween) { return tween.id == id; });
}

void TweenRunner::update() {
  const auto& clock = engine().clock();
  // Callbacks may add or cancel tweens, so walk ids and finish afterwards.
  std::vector<std::uint64_t> ids;
  ids.reserve(tweens_.size());
  for (const auto& tween : tweens_) ids.push_back(tween.id);
  std::vector<std::function<void()>> completed;
  for (auto id : ids) {
    // Looked up afresh by id, as iterators into tweens_ do not survive an erase or a push_back,
    // and the tween may be gone by now.
    auto it = std::find_if(tweens_.begin(), tweens_.end(),
                           [id](const Tween& tween) { return tween.id == id; });
    if (it == tweens_.end()) continue;
    // Must come before the calls of begin and step, which dereference the graphic without checking
    // it.
    if (it->hasGuard && !it->guard) {
      tweens_.erase(it);
      continue;
    }
    const double dt =
        it->options.time == TweenTime::Real ? clock.unscaledDeltaTime() : clock.deltaTime();
    if (!it->step) {
      // Waiting for the delay; the frame that ends it also begins the tween.
      if (it->waited < it->options.delay) {
        // With a delay of 0.1 and frames of 0.04, waited reaches 0.12 on the third frame and the
        // tween begins; the extra 0.02 is not carried into elapsed.
        it->waited += dt;
        if (it->waited < it->options.delay) continue;
      }
      it->step = it->begin();
      // A begin that returns no step ends the tween here, without its onComplete.
      if (!it->step) {
        tweens_.erase(it);
        continue;
      }
      // A timed tween shows its start value in this frame and gains elapsed time from the next
      // one; a zero duration falls through and completes now.
      if (it->duration > 0) {
        it->step(0);
        continue;
      }
    } else {
      it->elapsed += dt;
    }
    const float t =
        it->duration > 0 ? static_cast<float>(std::min(it->elapsed / it->duration, 1.0)) : 1.0f;
    if (t >= 1) {
      it->step(1);
      // Moved out before the erase, which destroys the tween's options.
      if (it->options.onComplete) completed.push_back(std::move(it->options.onComplete));
      tweens_.erase(it);
    } else {
      it->step(applyEase(it->options.ease, t));
    }
  }
  for (auto& callback : completed) callback();
}

TweenRunner& runnerOf(engine::GameObject& object) {
  if (auto* runner = object.getComponent<TweenRunner>()) return *runner;
  return object.addComponent<TweenRunner>();
}

engine::Vec3 localPositionOf(const engine::GameObject& object) {
  const engine::Vec3 local = object.transform().localPosition();
  if (auto* rect = object.getComponent<engine::RectTransform>()) {
    return {rect->anchoredPosition.x, rect->anchoredPosition.y, local.z};
  }
  return local;
}

void setLocalPositionOf(engine::GameObject& object, engine::Vec3 position) {
  if (auto* rect = object.getComponent<engine::RectTransform>()) {
    rect->anchoredPosition = {position.x, position.y};
    engine::Vec3 local = object.transform().localPosition();
    local.z = position.z;
    object.transform().setLocalPosition(local);
    return;
  }
  object.transform().setLocalPosition(position);
}

void setAlpha(engine::Graphic& graphic, float alpha) { graphic.color.a = alpha; }

TweenHandle moveTo(engine::GameObject& object, engine::Vec3 target, float duration,
                   TweenOptions options) {
  // The runner belongs to the object being moved and goes with it, so ref is dereferenced
  // unchecked and no guard is passed.
  engine::Ref<engine::GameObject> ref(object);
  return runnerOf(object).add(TweenRunner::Property::Position, &object, duration,
                              std::move(options), [ref, target]() -> std::function<void(float)> {
                                const engine::Vec3 from = localPositionOf(*ref);
                                return [ref, from, target](float t) {
                                  setLocalPositionOf(*ref, lerp(from, target, t));
                                };
                              });
}

TweenHandle scaleTo(engine::GameObject& object, engine::Vec3 target, float duration,
                    TweenOptions options) {
  engine::Ref<engine::GameObject> ref(object);
  return runnerOf(object).add(TweenRunner::Property::Scale, &object, duration, std::move(options),
                              [ref, target]() -> std::function<void(float)> {
                                const engine::Vec3 from = ref->transform().localScale();
                                return [ref, from, target](float t) {
                                  ref->transform().setLocalScale(lerp(from, target, t));
                                };
                              });
}

// Keyed by the graphic, not its object, so two graphics on one object fade independently. The
// guard is needed because the graphic can be destroyed while the object and its runner live on.
TweenHandle fadeTo(engine::Graphic& graphic, float alpha, float duration, TweenOptions options) {
  engine::Ref<engine::Graphic> ref(graphic);
  return runnerOf(graphic.gameObject())
      .add(
          TweenRunner::Property::Alpha, &graphic, duration, std::move(options),
          [ref, alpha]() -> std::function<void(float)> {
            const float from = ref->color.a;
            return [ref, from, alpha](float t) { setAlpha(*ref, from + (alpha - from) * t); };
          },
          engine::Ref<engine::Component>(ref));
}

TweenHandle fillTo(engine::Image& image, float amount, float duration, TweenOptions options) {
  engine::Ref<engine::Image> ref(image);
  return runnerOf(image.gameObject())
      .add(
          TweenRunner::Property::Fill, &image, duration, std::move(options),
          [ref, amount]() -> std::function<void(float)> {
            const float from = ref->fillAmount;
            return [ref, from, amount](float t) { ref->setFillAmount(from + (amount - from) * t); };
          },
          engine::Ref<engine::Component>(ref));
}

namespace {

std::vector<engine::Graphic*> graphicsUnder(engine::GameObject& object) {
  std::vector<engine::Graphic*> found;
  for (auto* image : object.getComponentsInChildren<engine::Image>(true)) found.push_back(image);
  for (auto* text : object.getComponentsInChildren<engine::Text>(true)) found.push_back(text);
  return found;
}

}  // namespace

// Each graphic's tween gets its own copy of options, so an onComplete runs once per completed
// fade, not once for the whole group.
void fadeGraphicsTo(engine::GameObject& object, float alpha, float duration, TweenOptions options) {
  for (auto* graphic : graphicsUnder(object)) fadeTo(*graphic, alpha, duration, options);
}

void setGraphicsAlpha(engine::GameObject& object, float alpha) {
  for (auto* graphic : graphicsUnder(object)) {
    // add() erases the matching Alpha tween at once. The entry that replaces it returns no step,
    // so a later update() removes it without touching the colour. An object without a runner has
    // no fade to stop and is not given one.
    if (auto* runner = graphic->gameObject().getComponent<TweenRunner>()) {
      // A running fade of this graphic would undo the new value.
      runner->add(TweenRunner::Property::Alpha, graphic, 0, {}, [] { return nullptr; });
    }
    setAlpha(*graphic, alpha);
  }
}

void TextPulse::awake() {
  resting_ = transform().localScale();
  hasResting_ = true;
}

void TextPulse::restart() {
  if (!hasResting_) awake();
  // Cancelling grow_ also drops its callback, so an interrupted pulse cannot start its shrink
  // later.
  grow_.cancel();
  shrink_.cancel();
  transform().setLocalScale(resting_);
  // With the defaults the text grows to 1.2 times resting_ in 0.15 s and shrinks in another 0.15
  // s.
  const float half = std::max(duration, 0.0f) / 2;
  engine::Ref<TextPulse> self(this);
  TweenOptions up;
  up.time = time;
  up.onComplete = [self, half] {
    if (!self) return;
    TweenOptions down;
    down.time = self->time;
    self->shrink_ = scaleTo(self->gameObject(), self->resting_, half, std::move(down));
  };
  grow_ = scaleTo(gameObject(), resting_ * peakScale, half, std::move(up));
}

}  // namespace effects
