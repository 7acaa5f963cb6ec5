#pragma once
// Keyframed motion of one object: a clip of poses (local position, rotation
// and scale) at times, played on the object's own Transform with linear
// interpolation between neighbouring keys (rotations along the shortest arc).
// Barriers that swing open and hurdles that wobble use it.
//
// Time is game time: the clip slows down with the time scale and stops while
// it is 0. A clip plays once (it ends on its last key and stops) or loops.
// Deactivating the object or disabling the component stops it where it is;
// with playAutomatically it starts again from the beginning whenever it is
// enabled.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

// The object's local pose at `time` seconds from the start of the clip.
struct Keyframe {
  double time = 0;
  Vec3 position;
  Quat rotation;
  Vec3 scale = Vec3::one();
};

struct AnimationClip {
  std::string name;
  std::vector<Keyframe> keys;  // at least one, in order of time, the first at 0 or later

  // Seconds from the start to the last key (0 without keys).
  double length() const { return keys.empty() ? 0 : keys.back().time; }
  // Empty when the clip can be played; otherwise what is wrong with it.
  std::string problem() const;
};

class Animation : public Behaviour<Animation> {
 public:
  enum class WrapMode { Once, Loop };

  // Shared by copies of a template; never changed in place.
  std::shared_ptr<const AnimationClip> clip;
  WrapMode wrap = WrapMode::Once;
  // Plays from the start each time the component becomes enabled.
  bool playAutomatically = true;

  Animation() = default;
  // A copy takes the settings, not the playback.
  Animation(const Animation& other)
      : Behaviour(other),
        clip(other.clip),
        wrap(other.wrap),
        playAutomatically(other.playAutomatically) {}

  // Puts the object at the first key and plays from there. Refused with a
  // warning on an inactive object or a disabled component, and for a missing
  // or broken clip (see AnimationClip::problem).
  void play();
  // Stops where it is; the object keeps its current pose.
  void stop() { playing_ = false; }
  bool isPlaying() const { return playing_; }
  // Seconds of the clip played so far (within one loop).
  double time() const { return time_; }

  void onEnable() override;
  void onDisable() override { stop(); }
  void update() override;

 private:
  void sample(double time);

  bool playing_ = false;
  double time_ = 0;
  std::int64_t startFrame_ = -1;  // the frame play() ran in: it does not advance then
};

}  // namespace engine
