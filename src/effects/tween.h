#pragma once
// A small tweening library: values of an object (position, scale, the alpha
// of its images and texts, an image's fill) animated towards a target over a
// duration, one step per frame.
//
//   effects::moveTo(panel, {0, 0, 0}, 0.5f);
//   effects::fadeTo(*label, 1, 0.5f, {.onComplete = [] { ... }});
//
// Every tween lives in the TweenRunner component of the object it animates
// (added on first use), which steps it in its update. So a tween stops, with
// no callback, when its object is deactivated or destroyed, and a tween on a
// graphic stops when that graphic is destroyed; nothing is ever touched after
// it has gone.
//
// Timing: a tween's values are read when it begins (after its delay), and each
// following frame adds that frame's time (game time by default, real time on
// request) to its elapsed time. The frame in which elapsed time reaches the
// duration sets the target value exactly and then calls onComplete.
//
// Positions are the object's UI position when it has a RectTransform
// (anchoredPosition as x and y, the Transform's local z as z), and its local
// position otherwise, so the same calls move menus and scene objects.
//
// A new tween of the same property on the same target (position, scale, one
// graphic's alpha, one image's fill) replaces the running one, without its
// callback, so an exit animation may start in the middle of an entry one.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace effects {

// How a tween goes from start to target. The default, OutQuad, starts fast and
// slows into the target: f(t) = 1 - (1 - t)^2.
enum class Ease { Linear, OutQuad };

float applyEase(Ease ease, float t);  // t in 0..1, clamped

enum class TweenTime { Game, Real };

struct TweenOptions {
  float delay = 0;  // seconds before the tween begins, in the tween's time
  Ease ease = Ease::OutQuad;
  TweenTime time = TweenTime::Game;
  std::function<void()> onComplete;  // after the target value is set
};

class TweenRunner;

// Names a tween so that it can be checked or cancelled; safe to keep after the
// tween or its object has gone (it then reads inactive).
class TweenHandle {
 public:
  TweenHandle() = default;
  TweenHandle(engine::Ref<TweenRunner> runner, std::uint64_t id) : runner_(runner), id_(id) {}
  bool active() const;
  // Stops the tween where it is, without its callback.
  void cancel();

 private:
  engine::Ref<TweenRunner> runner_;
  std::uint64_t id_ = 0;
};

// The tweens of one object. Added by the functions below; scenes need not add it.
class TweenRunner : public engine::Behaviour<TweenRunner> {
 public:
  // What a tween animates; one running tween per (property, target).
  enum class Property { Position, Scale, Alpha, Fill, Custom };

  TweenRunner() = default;
  // Copies (object templates) start with no tweens.
  TweenRunner(const TweenRunner& other) : Behaviour(other) {}

  // `begin` is called when the tween begins and returns the step function,
  // which receives the eased progress 0..1. `guard` is what must still exist
  // for the tween to go on (the graphic of an alpha tween); it may be empty.
  TweenHandle add(Property property, const engine::Object* key, float duration,
                  TweenOptions options, std::function<std::function<void(float)>()> begin,
                  engine::Ref<engine::Component> guard = {});
  bool isRunning(std::uint64_t id) const;
  void cancel(std::uint64_t id);
  // Stops every tween of this object, without callbacks.
  void cancelAll() { tweens_.clear(); }
  int count() const { return static_cast<int>(tweens_.size()); }

  void update() override;
  void onDisable() override { cancelAll(); }

 private:
  struct Tween {
    std::uint64_t id;
    Property property;
    const engine::Object* key;
    float duration;
    TweenOptions options;
    std::function<std::function<void(float)>()> begin;
    engine::Ref<engine::Component> guard;
    bool hasGuard;
    std::function<void(float)> step;  // set when the tween begins
    double waited = 0;
    double elapsed = 0;
  };
  std::vector<Tween> tweens_;
  std::uint64_t nextId_ = 1;
};

// The runner of `object`, added when it has none.
TweenRunner& runnerOf(engine::GameObject& object);

// The object's position as tweens see it (see the top of this file).
engine::Vec3 localPositionOf(const engine::GameObject& object);
void setLocalPositionOf(engine::GameObject& object, engine::Vec3 position);

// Sets the alpha of a colour, keeping red, green and blue.
void setAlpha(engine::Graphic& graphic, float alpha);

TweenHandle moveTo(engine::GameObject& object, engine::Vec3 target, float duration,
                   TweenOptions options = {});
TweenHandle scaleTo(engine::GameObject& object, engine::Vec3 target, float duration,
                    TweenOptions options = {});
// Alpha only; red, green and blue stay as they are.
TweenHandle fadeTo(engine::Graphic& graphic, float alpha, float duration,
                   TweenOptions options = {});
TweenHandle fillTo(engine::Image& image, float amount, float duration, TweenOptions options = {});

// Fades every Image and Text on `object` and under it (inactive ones too).
void fadeGraphicsTo(engine::GameObject& object, float alpha, float duration,
                    TweenOptions options = {});
// Sets the alpha of every Image and Text on `object` and under it at once.
void setGraphicsAlpha(engine::GameObject& object, float alpha);

// A short scale pulse of a text (a timer that ticks, a score that grows):
// grows to `peakScale` times its resting scale over half of `duration` and
// shrinks back over the other half. restart() starts the pulse again from the
// resting scale, even in the middle of one.
class TextPulse : public engine::Behaviour<TextPulse> {
 public:
  float peakScale = 1.2f;
  float duration = 0.3f;  // seconds, both halves
  TweenTime time = TweenTime::Game;

  TextPulse() { registerOperation("restart", &TextPulse::restart); }

  void awake() override;
  void restart();
  bool pulsing() const { return grow_.active() || shrink_.active(); }
  engine::Vec3 restingScale() const { return resting_; }

 private:
  engine::Vec3 resting_ = engine::Vec3::one();
  bool hasResting_ = false;
  TweenHandle grow_;
  TweenHandle shrink_;
};

}  // namespace effects
