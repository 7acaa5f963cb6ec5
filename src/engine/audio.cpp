/*
 * Tracks sound playback as positions that advance in real time. A source joins the mixer's list
 * when it first plays something and stays there after the sound ends, until it is disabled or
 * destroyed. AudioMixer::advance() passes the elapsed seconds and the pause flag to each listed
 * source. The list holds plain pointers, so a source has to be removed before it dies.
 */
#include "engine/audio.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/log.h"

namespace engine {

void AudioMixer::setVolume(float volume) { volume_ = std::clamp(volume, 0.0f, 1.0f); }

void AudioMixer::advance(double realSeconds) {
  // Sources may stop themselves while advancing; iterate a copy.
  std::vector<AudioSource*> snapshot = sources_;
  for (AudioSource* source : snapshot) source->advance(realSeconds, paused_);
}

void AudioMixer::add(AudioSource& source) {
  if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) {
    sources_.push_back(&source);
  }
}

void AudioMixer::remove(AudioSource& source) { std::erase(sources_, &source); }

AudioMixer* AudioSource::mixer() {
  Engine* engine = hasGameObject() ? gameObject().engine() : nullptr;
  return engine ? &engine->audio() : nullptr;
}

void AudioSource::onEnable() {
  if (playOnAwake) play();
}

void AudioSource::play() {
  std::string owner = hasGameObject() ? gameObject().name() : std::string("?");
  if (!clip) {
    log::warning("audio source on '" + owner + "' has no clip to play");
    return;
  }
  if (!isActiveAndEnabled()) {
    log::warning("audio source on '" + owner + "' is inactive or disabled and cannot play");
    return;
  }
  playing_ = true;
  paused_ = false;
  time_ = 0;
  if (auto* m = mixer(); m && !registered_) {
    m->add(*this);
    registered_ = true;
  }
}

void AudioSource::playOneShot(AudioClipRef oneShot, float volumeScale) {
  if (!oneShot || !isActiveAndEnabled()) return;
  // The voice counts down its own copy of the length, apart from time_, so several can overlap.
  oneShots_.push_back({oneShot, oneShot->length, volumeScale});
  if (auto* m = mixer(); m && !registered_) {
    m->add(*this);
    registered_ = true;
  }
}

void AudioSource::stop() {
  playing_ = false;
  paused_ = false;
  time_ = 0;
  oneShots_.clear();
}

void AudioSource::pause() {
  // A stopped source ignores this, so it does not read as paused later.
  if (playing_) paused_ = true;
}

void AudioSource::unPause() { paused_ = false; }

void AudioSource::advance(double realSeconds, bool listenerPaused) {
  if (listenerPaused && !ignoreListenerPause) return;
  // A negative pitch counts as 0 and holds the position. 0.5 s at pitch 2 moves it by 1 s.
  double step = realSeconds * std::max(pitch, 0.0f);
  for (OneShot& voice : oneShots_) voice.remaining -= step;
  std::erase_if(oneShots_, [](const OneShot& v) { return v.remaining <= 0; });
  // One-shots have already advanced above, so they run on while the source's own clip is paused.
  if (!playing_ || paused_ || !clip) return;
  time_ += step;
  if (time_ < clip->length) return;
  if (loop && clip->length > 0) {
    // Keeps the overshoot: a 3 s clip at 3.2 s goes on from 0.2.
    time_ = std::fmod(time_, clip->length);
  } else {
    playing_ = false;
    time_ = 0;
  }
}

void AudioSource::onDisable() {
  stop();
  if (auto* m = mixer(); m && registered_) m->remove(*this);
  // Lets the next play() register again, and makes the removal in onDestroy a no-op after this
  // one.
  registered_ = false;
}

void AudioSource::onDestroy() {
  if (auto* m = mixer(); m && registered_) m->remove(*this);
  registered_ = false;
}

}  // namespace engine
