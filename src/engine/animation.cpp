/*
 * Moves an object through a clip of keyframes. play() checks the clip and the component, rewinds
 * and poses the object at once. From then on update() adds each frame's time, wraps or ends the
 * clip, and hands the position to sample(), which blends the two neighbouring keys onto the
 * transform. sample() reads the clip without checking it, so it needs the keys that play() has
 * found to be present and in order.
 */
#include "engine/animation.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/log.h"

namespace engine {

namespace {

Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

// Spherical interpolation along the shorter arc.
Quat slerp(Quat a, Quat b, float t) {
  float cosine = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // A quaternion and its negation are the same rotation, so flipping b here turns the long way
  // round into the short one.
  if (cosine < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    cosine = -cosine;
  }
  float wa = 1 - t, wb = t;
  // Near 1 the sine approaches 0 and the divisions would blow up, so the linear weights stay and
  // normalized() restores unit length.
  if (cosine < 0.9995f) {
    const float angle = std::acos(std::min(cosine, 1.0f));
    const float sine = std::sin(angle);
    wa = std::sin((1 - t) * angle) / sine;
    wb = std::sin(t * angle) / sine;
  }
  return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
      .normalized();
}

}  // namespace

std::string AnimationClip::problem() const {
  if (keys.empty()) return "it has no keys";
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const double t = keys[i].time;
    // NaN compares false with everything and would slip through the order test below.
    if (!std::isfinite(t) || t < 0) return "key " + std::to_string(i) + " has a bad time";
    // Equal times pass: they make a jump, and sample() uses the later key from that time on.
    if (i > 0 && t < keys[i - 1].time) {
      return "key " + std::to_string(i) + " comes before the key ahead of it";
    }
  }
  return {};
}

void Animation::onEnable() {
  if (playAutomatically) play();
}

void Animation::play() {
  const std::string owner = hasGameObject() ? gameObject().name() : std::string("?");
  if (!clip) {
    log::warning("animation on '" + owner + "' has no clip to play");
    return;
  }
  if (std::string problem = clip->problem(); !problem.empty()) {
    log::warning("animation clip '" + clip->name + "' on '" + owner + "' cannot play: " + problem);
    return;
  }
  if (!isActiveAndEnabled()) {
    log::warning("animation on '" + owner + "' is inactive or disabled and cannot play");
    return;
  }
  Engine* running = gameObject().engine();
  startFrame_ = running ? running->clock().frameCount() : -1;
  time_ = 0;
  playing_ = true;
  sample(0);
}

void Animation::update() {
  if (!playing_ || !clip) return;
  const Clock& clock = engine().clock();
  // This frame's delta covers time before play() was called.
  if (clock.frameCount() == startFrame_) return;
  time_ += clock.deltaTime();
  const double length = clip->length();
  // A 2 s clip at 2.3 s wraps to 0.3. A looping clip of length 0 takes the other branch, which
  // poses it once and stops.
  if (wrap == WrapMode::Loop && length > 0) {
    time_ = std::fmod(time_, length);
  } else if (time_ >= length) {
    time_ = length;
    playing_ = false;
  }
  sample(time_);
}

void Animation::sample(double time) {
  const std::vector<Keyframe>& keys = clip->keys;
  // The first key after `time`; before the first key the pose is the first key's.
  auto next = std::upper_bound(keys.begin(), keys.end(), time,
                               [](double t, const Keyframe& key) { return t < key.time; });
  Keyframe pose;
  if (next == keys.begin()) {
    pose = keys.front();
  } else if (next == keys.end()) {
    pose = keys.back();
  } else {
    const Keyframe& from = *(next - 1);
    const Keyframe& to = *next;
    // The divisor is above 0, because upper_bound puts `to` strictly after `time` and `from` at or
    // before it. Keys at 1 and 3 with time 1.5 give t = 0.25.
    const auto t = static_cast<float>((time - from.time) / (to.time - from.time));
    pose.position = lerp(from.position, to.position, t);
    pose.rotation = slerp(from.rotation, to.rotation, t);
    pose.scale = lerp(from.scale, to.scale, t);
  }
  Transform& own = transform();
  own.setLocalPosition(pose.position);
  own.setLocalRotation(pose.rotation);
  own.setLocalScale(pose.scale);
}

}  // namespace engine
