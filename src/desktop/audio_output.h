#pragma once
// Makes the engine's sound model heard: once a frame the main thread takes
// a snapshot of what is playing (engine::AudioMixer and its sources), and
// SDL's audio thread mixes it into a float32 stereo 48 kHz device. Clips are
// synthesised from their names (sound_synth.h) the first time they play and
// kept by (name, length).
//
// The audio thread keeps its own play positions, so sound runs smoothly
// between frames; a position is taken again from the engine's when the two
// drift more than kResyncSeconds apart (a source restarted, a long frame).
// Snapshot and mixing are pure functions, tested without a device. Without
// a device (no sound card, CI, SDL_AUDIODRIVER=dummy) the game runs silent
// after one log line.

#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"

namespace desktop {

// When more voices play than this, the lowest priority numbers are heard.
constexpr int kMaxVoices = 32;
// Seconds the audio thread's position may drift from the engine's.
constexpr double kResyncSeconds = 0.1;

// One sound to be heard, as the main thread saw it this frame.
struct VoiceSnapshot {
  // The source it plays on (its address; only compared, never followed).
  std::uintptr_t source = 0;
  bool oneShot = false;
  std::string clip;   // the clip's name
  double length = 0;  // the clip's length, seconds at pitch 1
  float volume = 1;   // source × mixer (× the one-shot's scale), 0..1
  float pitch = 1;    // playback speed factor
  bool loop = false;
  double time = 0;  // the engine's position in the clip, seconds
  int priority = 128;
};

// Every playing, unmuted source of `mixer` and its one-shots, in the
// mixer's order. While the mixer is paused only the sources that ignore the
// listener's pause are heard. Beyond `maxVoices` the lowest priority numbers
// are kept, ordered by priority (equal ones in the mixer's order).
std::vector<VoiceSnapshot> snapshotVoices(const engine::AudioMixer& mixer,
                                          int maxVoices = kMaxVoices);

// A synthesised clip: mono samples at their own rate.
struct ClipSamples {
  std::vector<float> samples;
  int sampleRate = 48000;
  double seconds() const { return static_cast<double>(samples.size()) / sampleRate; }
};
using ClipSamplesRef = std::shared_ptr<const ClipSamples>;

// Synthesised clips by (name, length), each made once. Long clips (music)
// are made at half the device's rate: they hold no high notes, and it halves
// their memory. Main thread only.
class ClipCache {
 public:
  explicit ClipCache(int deviceRate) : deviceRate_(deviceRate) {}
  // The clip, made now if it is not made yet.
  ClipSamplesRef get(const std::string& name, double length);
  // The clip once it is made; until then nullptr, while a worker thread
  // makes it (a tune takes a good part of a second), so no frame waits.
  ClipSamplesRef request(const std::string& name, double length);
  std::size_t size() const { return clips_.size(); }

 private:
  std::shared_future<ClipSamplesRef>& entry(const std::string& name, double length);

  int deviceRate_;
  std::map<std::pair<std::string, double>, std::shared_future<ClipSamplesRef>> clips_;
};

// A voice on the audio thread: what to play and where it is.
struct MixVoice {
  VoiceSnapshot sound;
  ClipSamplesRef clip;
  double position = 0;    // seconds into the clip
  bool finished = false;  // played to its end; silent until the engine lets it go
};

// Brings `voices` in line with a new snapshot (whose positions are the
// engine's): a voice of the same source and clip within kResyncSeconds of
// the engine's position keeps its own position; otherwise it starts at the
// engine's. Voices missing from the snapshot stop.
void syncVoices(std::vector<MixVoice>& voices, std::vector<MixVoice> snapshot);

// Mixes `voices` into interleaved stereo `out` (overwritten) at `sampleRate`
// frames a second, resampling each by its pitch (linear interpolation), and
// advances their positions; one-off voices that reach their end finish.
// The sum is soft-clipped.
void mixVoices(std::vector<MixVoice>& voices, std::span<float> out, int sampleRate);

// Leaves -0.8..0.8 alone and bends anything louder smoothly below ±1.
float softClip(float x);

class AudioOutput {
 public:
  // Opens the default audio device; without one (logged) the output stays
  // silent and update() does nothing.
  AudioOutput();
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  bool active() const { return device_ != 0; }
  // Hands what `engine` plays now to the audio thread; once a frame, on the
  // main thread, after Engine::tick.
  void update(engine::Engine& engine);

 private:
  static void callback(void* self, std::uint8_t* stream, int bytes);
  void fill(std::span<float> out);

  std::uint32_t device_ = 0;  // SDL_AudioDeviceID; 0 when silent
  int sampleRate_ = 48000;
  ClipCache clips_{48000};

  std::mutex mutex_;  // guards pending_ and hasPending_
  std::vector<MixVoice> pending_;
  bool hasPending_ = false;

  std::vector<MixVoice> voices_;  // the audio thread's own
};

}  // namespace desktop
