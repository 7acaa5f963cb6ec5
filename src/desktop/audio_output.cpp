/*
 * Carries sound from the engine's model to an SDL device across two threads. On the game's side,
 * update() takes a snapshot of the audible voices, attaches their synthesised samples and leaves
 * the list in `pending_`. On SDL's audio thread, callback() calls fill(), which picks up a new
 * list if there is one, matches it to the voices already playing and mixes them. `mutex_` guards
 * only that handover; `voices_` is used by the audio thread alone. Without a usable device the
 * game runs silent.
 */
#include "desktop/audio_output.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "desktop/sound_synth.h"
#include "engine/log.h"

namespace desktop {
namespace {

constexpr int kDeviceRate = 48000;
constexpr int kDeviceFrames = 1024;  // a callback's worth: about 21 ms at 48 kHz
// Clips longer than this (music, ambience) are made at half the device's rate.
constexpr double kLongClipSeconds = 20;
constexpr float kMaxPitch = 16;
// Samples up to this size pass softClip() unchanged; louder ones are bent towards 1.
constexpr float kSoftKnee = 0.8f;

// The one-shots a source is playing, each from where the sound model has it.
void addOneShots(const engine::AudioSource& source, const VoiceSnapshot& base,
                 std::vector<VoiceSnapshot>& voices) {
  for (const engine::AudioSource::OneShot& shot : source.oneShots()) {
    if (!shot.clip || shot.remaining <= 0) continue;
    // A one-shot takes its source's identity, volume, pitch and priority from `base`.
    VoiceSnapshot voice = base;
    voice.oneShot = true;
    voice.clip = shot.clip->name;
    voice.length = shot.clip->length;
    voice.loop = false;
    // Turns time left into time played: a 2 s clip with 0.5 s remaining stands at 1.5 s. The floor
    // covers a remaining time above the length.
    voice.time = std::max(0.0, shot.clip->length - shot.remaining);
    voice.volume *= std::clamp(shot.volumeScale, 0.0f, 1.0f);
    voices.push_back(std::move(voice));
  }
}

// Volume, pitch, loop and time are left out on purpose: they may change while a sound plays, and
// it must go on rather than start again.
bool sameSound(const VoiceSnapshot& a, const VoiceSnapshot& b) {
  return a.source == b.source && a.oneShot == b.oneShot && a.clip == b.clip && a.length == b.length;
}

// How far the audio thread's `position` is from the engine's `time`; around
// the loop for looping clips.
double drift(double position, double time, bool loop, double length) {
  const double apart = std::abs(position - time);
  if (!loop || length <= 0) return apart;
  const double around = std::fmod(apart, length);
  // Takes the shorter way round: in a 10 s loop, positions 9.9 and 0.1 are 9.8 apart directly but
  // only 0.2 around the end.
  return std::min(around, length - around);
}

}  // namespace

std::vector<VoiceSnapshot> snapshotVoices(const engine::AudioMixer& mixer, int maxVoices) {
  std::vector<VoiceSnapshot> voices;
  for (const engine::AudioSource* source : mixer.sources()) {
    if (!source || source->mute) continue;
    if (mixer.paused() && !source->ignoreListenerPause) continue;
    VoiceSnapshot base;
    // The address serves as an identity for sameSound() to compare.
    base.source = reinterpret_cast<std::uintptr_t>(source);
    base.volume = std::clamp(source->volume, 0.0f, 1.0f) * mixer.volume();
    // A negative pitch becomes 0, which mixVoices() skips.
    base.pitch = std::clamp(source->pitch, 0.0f, kMaxPitch);
    base.priority = source->priority;
    if (source->isPlaying() && source->clip) {
      VoiceSnapshot voice = base;
      voice.clip = source->clip->name;
      voice.length = source->clip->length;
      voice.loop = source->loop;
      voice.time = source->time();
      voices.push_back(std::move(voice));
    }
    // Outside the test above, because one-shots can sound while the source's own clip is not
    // playing.
    addOneShots(*source, base, voices);
  }
  const auto limit = static_cast<std::size_t>(std::max(maxVoices, 0));
  if (voices.size() > limit) {
    // Lower priority numbers win, and the stable sort keeps the mixer's order among equals: with
    // room for 2, priorities 128, 0, 128 keep the 0 and the first 128.
    std::stable_sort(
        voices.begin(), voices.end(),
        [](const VoiceSnapshot& a, const VoiceSnapshot& b) { return a.priority < b.priority; });
    voices.resize(limit);
  }
  return voices;
}

// Finds the clip or starts making it on another thread. The length is part of the key, so one name
// with two lengths makes two clips.
std::shared_future<ClipSamplesRef>& ClipCache::entry(const std::string& name, double length) {
  auto key = std::make_pair(name, length);
  if (auto it = clips_.find(key); it != clips_.end()) return it->second;
  // At 48000 Hz a long clip is made at 24000, and never below 8000. The clip carries its own rate,
  // which mixVoices() uses, so its speed stays right.
  const int rate = length > kLongClipSeconds ? std::max(deviceRate_ / 2, 8000) : deviceRate_;
  auto made = std::async(std::launch::async, [name, length, rate] {
    auto clip = std::make_shared<ClipSamples>();
    clip->sampleRate = rate;
    clip->samples = synthesiseClip(name, length, rate);
    return ClipSamplesRef(std::move(clip));
  });
  // share() lets the result be read again on later calls; a plain future gives it only once.
  return clips_.emplace(std::move(key), made.share()).first->second;
}

// Waits until the clip is made, unlike request().
ClipSamplesRef ClipCache::get(const std::string& name, double length) {
  return entry(name, length).get();
}

// Never waits: the first call starts the work, and calls return nullptr until it is done.
ClipSamplesRef ClipCache::request(const std::string& name, double length) {
  std::shared_future<ClipSamplesRef>& clip = entry(name, length);
  if (clip.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return nullptr;
  return clip.get();
}

// The snapshot becomes the new list, and matching voices hand over their playing position so that
// they go on without a jump. A voice the snapshot lacks is dropped, which is how a stopped sound
// ends.
void syncVoices(std::vector<MixVoice>& voices, std::vector<MixVoice> snapshot) {
  // Each old voice can be claimed once, so two overlapping copies of a one-shot keep separate
  // positions.
  std::vector<bool> taken(voices.size(), false);
  for (MixVoice& next : snapshot) {
    // The start for a voice without a match: wherever the engine has it by now.
    next.position = std::max(0.0, next.sound.time);
    next.finished = false;
    std::size_t best = voices.size();
    // The closest match within this limit wins. A voice further off finds none and jumps to the
    // engine's position.
    double bestDrift = kResyncSeconds;
    for (std::size_t i = 0; i < voices.size(); ++i) {
      const MixVoice& playing = voices[i];
      if (taken[i] || !sameSound(playing.sound, next.sound)) continue;
      // A one-off clip whose engine position went back was started again.
      if (!next.sound.loop && next.sound.time < playing.sound.time) continue;
      const double apart =
          drift(playing.position, next.sound.time, next.sound.loop, next.sound.length);
      if (apart <= bestDrift) {
        best = i;
        bestDrift = apart;
      }
    }
    if (best < voices.size()) {
      taken[best] = true;
      next.position = voices[best].position;
      // Keeps a clip that has already ended here from sounding again while the engine still lists
      // it.
      next.finished = voices[best].finished;
    }
  }
  voices = std::move(snapshot);
}

void mixVoices(std::vector<MixVoice>& voices, std::span<float> out, int sampleRate) {
  std::fill(out.begin(), out.end(), 0.0f);
  // `out` holds left and right samples in turn, so a frame is two floats.
  const std::size_t frames = out.size() / 2;
  for (MixVoice& voice : voices) {
    if (voice.finished || !voice.clip || voice.clip->samples.empty()) continue;
    // Written as a negation so that a NaN pitch is skipped as well.
    if (!(voice.sound.pitch > 0) || sampleRate <= 0) continue;
    const ClipSamples& clip = *voice.clip;
    const std::vector<float>& samples = clip.samples;
    const std::size_t count = samples.size();
    const double duration = clip.seconds();
    // Clip seconds per output frame: pitch 2 at 48000 Hz moves 1/24000 s each time.
    const double step = voice.sound.pitch / static_cast<double>(sampleRate);
    const bool loop = voice.sound.loop;
    for (std::size_t f = 0; f < frames; ++f) {
      if (voice.position >= duration) {
        if (!loop) {
          voice.finished = true;
          break;
        }
        // The remainder is kept, so a loop does not lose the bit by which it ran past the end.
        voice.position = std::fmod(voice.position, duration);
      }
      const double at = voice.position * clip.sampleRate;
      const auto i = std::min(static_cast<std::size_t>(at), count - 1);
      const float a = samples[i];
      // Blends neighbouring samples: at 10.25 the result is three quarters of sample 10 and one
      // quarter of sample 11. After the last one a loop blends into its first sample, and a
      // one-off clip into silence.
      const float b = i + 1 < count ? samples[i + 1] : (loop ? samples[0] : 0.0f);
      const float sample = voice.sound.volume * (a + (b - a) * static_cast<float>(at - i));
      out[2 * f] += sample;
      out[2 * f + 1] += sample;
      voice.position += step;
    }
    // Catches a clip that reaches its end exactly with the buffer, where the test inside the loop
    // has no further turn.
    if (!loop && voice.position >= duration) voice.finished = true;
  }
  // Applied to the finished sum, since voices that are quiet alone can exceed 1 together.
  for (float& sample : out) sample = softClip(sample);
}

// Above the knee, tanh bends the level smoothly: 1.0 gives about 0.95, and louder input approaches
// 1. The sign is kept, and NaN becomes silence.
float softClip(float x) {
  if (std::isnan(x)) return 0;
  const float size = std::abs(x);
  if (size <= kSoftKnee) return x;
  const float bent = kSoftKnee + (1 - kSoftKnee) * std::tanh((size - kSoftKnee) / (1 - kSoftKnee));
  return std::copysign(bent, x);
}

namespace {

// Whether a sound device can be there at all: a sound server's socket, or a
// sound card the kernel knows. Without either, opening one only fills the
// log with the sound library's complaints about the missing card.
bool soundDeviceMayExist() {
  if (std::getenv("SDL_AUDIODRIVER") || std::getenv("PULSE_SERVER")) return true;  // chosen
  std::error_code ignored;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    const std::filesystem::path dir(runtime);
    if (std::filesystem::exists(dir / "pulse" / "native", ignored) ||
        std::filesystem::exists(dir / "pipewire-0", ignored)) {
      return true;
    }
  }
  std::ifstream cards("/proc/asound/cards");
  std::string first;
  // A missing or empty list counts as no card.
  if (!cards || !std::getline(cards, first)) return false;
  return first.find("no soundcards") == std::string::npos;
}

}  // namespace

AudioOutput::AudioOutput() {
  if (!soundDeviceMayExist()) {
    engine::log::info("sound: no sound card or sound server; playing silent");
    return;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    engine::log::warning(std::string("sound: cannot start SDL's audio (") + SDL_GetError() +
                         "); playing silent");
    return;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  if (driver && std::string_view(driver) == "dummy") {
    engine::log::info("sound: the dummy audio driver hears nothing; playing silent");
    // Every exit after SDL's audio has started must shut it down again, because the destructor
    // does nothing when `device_` is 0.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  SDL_AudioSpec want{};
  want.freq = kDeviceRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = kDeviceFrames;
  want.callback = &AudioOutput::callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // SDL converts format and channels for us; a device that wants another
  // rate gets its own, and the clips are made at it.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    engine::log::warning(std::string("sound: no audio device (") + SDL_GetError() +
                         "); playing silent");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  sampleRate_ = have.freq > 0 ? have.freq : kDeviceRate;
  // The cache is rebuilt at the rate the device really got, before any clip is requested.
  clips_ = ClipCache(sampleRate_);
  engine::log::info("sound: " + std::string(driver ? driver : "?") + " at " +
                    std::to_string(sampleRate_) + " Hz");
  // SDL opens a device paused, so the callback first runs after this, when the rate is already
  // set.
  SDL_PauseAudioDevice(device_, 0);
}

AudioOutput::~AudioOutput() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);  // waits for the callback to return
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOutput::update(engine::Engine& engine) {
  if (!active()) return;
  std::vector<MixVoice> voices;
  for (VoiceSnapshot& sound : snapshotVoices(engine.audio())) {
    MixVoice voice;
    voice.clip = clips_.request(sound.clip, sound.length);
    if (!voice.clip) continue;  // joins at the engine's position once it is made
    voice.sound = std::move(sound);
    voices.push_back(std::move(voice));
  }
  std::lock_guard lock(mutex_);
  // The list is built before the lock is taken, so the audio thread hardly waits. It replaces one
  // not yet picked up; only the newest counts.
  pending_ = std::move(voices);
  // A flag rather than a test for an empty list, because an empty snapshot is also news: it stops
  // everything.
  hasPending_ = true;
}

void AudioOutput::callback(void* self, std::uint8_t* stream, int bytes) {
  auto* output = static_cast<AudioOutput*>(self);
  // SDL counts bytes: 1024 stereo frames of floats are 8192 bytes, or 2048 samples.
  output->fill({reinterpret_cast<float*>(stream), static_cast<std::size_t>(bytes) / sizeof(float)});
}

void AudioOutput::fill(std::span<float> out) {
  std::vector<MixVoice> snapshot;
  bool fresh = false;
  {
    std::lock_guard lock(mutex_);
    if (hasPending_) {
      snapshot.swap(pending_);
      hasPending_ = false;
      fresh = true;
    }
  }
  // Without a new snapshot the voices play on from their own positions, so sound does not depend
  // on the game's frame rate.
  if (fresh) syncVoices(voices_, std::move(snapshot));
  mixVoices(voices_, out, sampleRate_);
}

}  // namespace desktop
