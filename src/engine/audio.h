#pragma once
// The sound model: sources that play clips, and the mixer's global volume and
// pause. Nothing is heard headless; playback positions still advance in real
// time so that "is it playing" reads as it would with sound.

#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"

namespace engine {

struct AudioClip {
  std::string name;
  double length = 0;  // seconds at pitch 1
};
using AudioClipRef = std::shared_ptr<const AudioClip>;

class AudioSource;

// The listener side: global volume and pause, and the voices being heard.
class AudioMixer {
 public:
  float volume() const { return volume_; }
  void setVolume(float volume);  // 0..1, clamped
  bool paused() const { return paused_; }
  void setPaused(bool paused) { paused_ = paused; }

  // Advances every playing source by `realSeconds`; called once a frame.
  void advance(double realSeconds);
  const std::vector<AudioSource*>& sources() const { return sources_; }

 private:
  friend class AudioSource;
  void add(AudioSource& source);
  void remove(AudioSource& source);

  float volume_ = 1;
  bool paused_ = false;
  std::vector<AudioSource*> sources_;
};

class AudioSource : public Behaviour<AudioSource> {
 public:
  AudioClipRef clip;
  float volume = 1;  // 0..1
  float pitch = 1;   // playback speed factor
  bool loop = false;
  bool playOnAwake = false;
  bool mute = false;
  int priority = 128;  // 0 is heard first when voices run short, 256 last
  // Keeps playing while the mixer is paused (interface sounds).
  bool ignoreListenerPause = false;

  AudioSource() = default;
  // A copy takes the settings, not the playback.
  AudioSource(const AudioSource& other)
      : Behaviour(other),
        clip(other.clip),
        volume(other.volume),
        pitch(other.pitch),
        loop(other.loop),
        playOnAwake(other.playOnAwake),
        mute(other.mute),
        priority(other.priority),
        ignoreListenerPause(other.ignoreListenerPause) {}

  // Plays from the start; refused with a warning on an inactive or disabled source.
  void play();
  void playOneShot(AudioClipRef oneShot, float volumeScale = 1);
  void stop();
  void pause();
  void unPause();
  bool isPlaying() const { return playing_ && !paused_; }
  bool isPaused() const { return paused_; }
  // Playback position in the clip, seconds.
  double time() const { return time_; }
  // A clip started by playOneShot, heard over the source's own clip.
  struct OneShot {
    AudioClipRef clip;
    double remaining = 0;  // seconds left at pitch 1
    float volumeScale = 1;
  };
  const std::vector<OneShot>& oneShots() const { return oneShots_; }
  int oneShotsPlaying() const { return static_cast<int>(oneShots_.size()); }

  void onEnable() override;  // starts the clip when playOnAwake
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class AudioMixer;
  void advance(double realSeconds, bool listenerPaused);
  AudioMixer* mixer();

  bool playing_ = false;
  bool paused_ = false;
  double time_ = 0;
  std::vector<OneShot> oneShots_;
  bool registered_ = false;
};

}  // namespace engine
