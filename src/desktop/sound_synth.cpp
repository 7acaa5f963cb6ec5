#include "desktop/sound_synth.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <numbers>
#include <set>
#include <string>

#include "engine/log.h"

namespace desktop {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kMaxLengthSeconds = 600;
constexpr int kMinRate = 8000;
constexpr int kMaxRate = 192000;
// One-off sounds rise and fall over these, so they never start or end with a click.
constexpr double kFadeInSeconds = 0.002;
constexpr double kFadeOutSeconds = 0.008;
// A looping recipe renders this much past the clip's end and blends it into the start.
constexpr double kLoopJoinSeconds = 0.1;

// FNV-1a: a seed per name that is the same on every platform and library.
std::uint64_t hashName(std::string_view name) {
  std::uint64_t hash = 14695981039346656037ull;
  for (char c : name) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

// xorshift64*: the recipes' noise and choices. The standard distributions
// differ between libraries; this does not.
class Noise {
 public:
  explicit Noise(std::uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
  std::uint64_t bits() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 2685821657736338717ull;
  }
  double uniform() { return static_cast<double>(bits() >> 11) * 0x1.0p-53; }  // 0..1
  double next() { return uniform() * 2 - 1; }                                 // -1..1
  int below(int n) { return static_cast<int>(uniform() * n); }

 private:
  std::uint64_t state_;
};

// One-pole low-pass; cutoff in Hz.
class LowPass {
 public:
  LowPass(double cutoff, int rate) : rate_(rate) { set(cutoff); }
  void set(double cutoff) { a_ = 1 - std::exp(-kTwoPi * cutoff / rate_); }
  double operator()(double x) { return y_ += a_ * (x - y_); }

 private:
  double rate_;
  double a_ = 1;
  double y_ = 0;
};

// The input less its low-pass.
class HighPass {
 public:
  HighPass(double cutoff, int rate) : low_(cutoff, rate) {}
  double operator()(double x) { return x - low_(x); }

 private:
  LowPass low_;
};

// State-variable band-pass (Chamberlin); centres are kept below a sixth of
// the rate, where it stays stable. Unity gain at the centre.
class BandPass {
 public:
  BandPass(double centre, double q, int rate) : rate_(rate), damping_(1 / q) { set(centre); }
  void set(double centre) {
    f_ = 2 * std::sin(std::numbers::pi * std::min(centre, rate_ / 6.0) / rate_);
  }
  double operator()(double x) {
    low_ += f_ * band_;
    const double high = x - low_ - damping_ * band_;
    band_ += f_ * high;
    return band_ * damping_;
  }

 private:
  double rate_;
  double damping_;
  double f_ = 0;
  double low_ = 0;
  double band_ = 0;
};

// What a recipe writes into: the clip and, for looping recipes, a little
// more past its end that is blended into the start afterwards.
struct Canvas {
  std::vector<double> samples;
  int rate = 48000;
  double length = 0;  // seconds of the clip itself
  std::uint64_t seed = 0;
  Noise noise{1};

  std::size_t size() const { return samples.size(); }
  double time(std::size_t i) const { return static_cast<double>(i) / rate; }
  double end() const { return time(size()); }
  std::size_t index(double seconds) const {
    return static_cast<std::size_t>(std::clamp(seconds * rate, 0.0, static_cast<double>(size())));
  }
};

// How a note sounds: partials (multiples of its frequency) and their levels,
// a linear attack and an exponential decay (seconds to fall to 1/e).
struct Timbre {
  std::array<double, 4> ratios{1, 2, 3, 4};
  std::array<double, 4> levels{1, 0, 0, 0};
  double attack = 0.005;
  double decay = 0.3;
};

constexpr Timbre kBell{{1, 2, 3, 4.2}, {1, 0.35, 0.12, 0.06}, 0.002, 0.2};
constexpr Timbre kWood{{1, 2.7, 4.1, 1}, {1, 0.4, 0.15, 0}, 0.001, 0.03};
constexpr Timbre kBrass{{1, 2, 3, 4}, {1, 0.5, 0.3, 0.15}, 0.012, 0.6};
constexpr Timbre kSoft{{1, 2, 3, 1}, {1, 0.25, 0.08, 0}, 0.01, 0.45};

// Adds a note from `start` for `duration` seconds (then a short release).
// The partials turn by rotation and the decay is a factor a sample: exact
// enough over a note, and far cheaper than a sine and an exponential a sample.
void note(Canvas& c, double start, double duration, double frequency, double amplitude,
          const Timbre& timbre) {
  constexpr double kRelease = 0.03;
  const std::size_t first = c.index(start);
  const std::size_t last = c.index(start + duration + kRelease);
  std::array<double, 4> re{}, im{}, cosStep{}, sinStep{};
  std::size_t partials = 0;
  for (std::size_t p = 0; p < 4; ++p) {
    const double f = frequency * timbre.ratios[p];
    if (timbre.levels[p] == 0 || f >= c.rate * 0.45) continue;
    im[partials] = timbre.levels[p];
    cosStep[partials] = std::cos(kTwoPi * f / c.rate);
    sinStep[partials] = std::sin(kTwoPi * f / c.rate);
    ++partials;
  }
  const double fall = std::exp(-1 / (timbre.decay * c.rate));
  double decay = 1;
  for (std::size_t i = first; i < last; ++i) {
    const double t = c.time(i) - start;
    double envelope = t < timbre.attack ? t / timbre.attack : (decay *= fall);
    if (t > duration) envelope *= std::max(0.0, 1 - (t - duration) / kRelease);
    if (t > timbre.attack && decay < 1e-4) break;
    double sum = 0;
    for (std::size_t p = 0; p < partials; ++p) {
      sum += im[p];
      const double r = re[p] * cosStep[p] - im[p] * sinStep[p];
      im[p] = re[p] * sinStep[p] + im[p] * cosStep[p];
      re[p] = r;
    }
    c.samples[i] += amplitude * envelope * sum;
  }
}

// A burst of noise through a band-pass, decaying from `start`.
void noiseBurst(Canvas& c, double start, double decay, double centre, double amplitude) {
  BandPass band(centre, 1.5, c.rate);
  const std::size_t last = c.index(start + decay * 8);
  for (std::size_t i = c.index(start); i < last; ++i) {
    c.samples[i] += amplitude * std::exp(-(c.time(i) - start) / decay) * band(c.noise.next());
  }
}

// A sine gliding from `from` to `to` Hz over `duration`: bubbles and chirps.
void glide(Canvas& c, double start, double duration, double from, double to, double amplitude) {
  double phase = 0;
  const std::size_t last = c.index(start + duration);
  for (std::size_t i = c.index(start); i < last; ++i) {
    const double x = (c.time(i) - start) / duration;
    phase += kTwoPi * (from + (to - from) * x) / c.rate;
    c.samples[i] += amplitude * std::sin(std::numbers::pi * x) * std::sin(phase);
  }
}

// A low thump whose pitch drops: the body of hits and clunks.
void thump(Canvas& c, double start, double decay, double from, double to, double amplitude) {
  const double fall = std::exp(-1 / (decay * c.rate));
  const double settle = std::exp(-1 / (0.05 * c.rate));  // the pitch's drop
  double level = amplitude;
  double bend = from - to;
  double phase = 0;
  const std::size_t first = c.index(start);
  const std::size_t last = c.index(start + decay * 7);
  for (std::size_t i = first; i < last; ++i) {
    const double t = c.time(i) - start;
    phase += kTwoPi * (to + bend) / c.rate;
    c.samples[i] += level * std::min(1.0, t / 0.003) * std::sin(phase);
    level *= fall;
    bend *= settle;
  }
}

double semitones(double frequency, double steps) { return frequency * std::pow(2, steps / 12); }

// --- The recipes ---

// A low, rich drone; the source's pitch raises it as the engine revs. Whole
// cycles over the clip, so its loop joins in phase.
void engineDrone(Canvas& c) {
  const double f0 = std::max(1.0, std::round(46 * c.length)) / c.length;
  double weights[9];
  for (int k = 1; k <= 8; ++k) weights[k] = 1 / std::pow(k, 0.9);
  LowPass rough(260, c.rate);
  for (std::size_t i = 0; i < c.size(); ++i) {
    const double t = c.time(i);
    double tone = 0;
    for (int k = 1; k <= 8; ++k) tone += std::sin(kTwoPi * k * f0 * t + 0.7 * k) * weights[k];
    const double firing = 0.6 + 0.4 * std::sin(kTwoPi * f0 * t);
    c.samples[i] = tone * 0.3 + rough(c.noise.next()) * firing * 2.5;
  }
}

// A high, wavering squeal over a scrape.
void brakeSqueal(Canvas& c) {
  HighPass scrape(2500, c.rate);
  double phase = 0;
  for (std::size_t i = 0; i < c.size(); ++i) {
    const double t = c.time(i);
    const double envelope = std::min(1.0, t / 0.04) * std::clamp((c.length - t) / 0.1, 0.0, 1.0);
    phase += kTwoPi * (2200 + 40 * std::sin(kTwoPi * 6 * t)) / c.rate;
    c.samples[i] = envelope * (0.6 * std::sin(phase) + 0.15 * std::sin(2 * phase) +
                               0.2 * scrape(c.noise.next()));
  }
}

// A crash: noise that darkens fast over a low thump, then a little debris.
void hitThump(Canvas& c) {
  LowPass body(4000, c.rate);
  for (std::size_t i = 0; i < c.size(); ++i) {
    const double t = c.time(i);
    body.set(300 + 3700 * std::exp(-t / 0.08));
    c.samples[i] = body(c.noise.next()) * std::min(1.0, t / 0.002) * std::exp(-t / 0.12) * 1.6;
  }
  thump(c, 0, 0.25, 130, 45, 0.9);
  for (double debris : {0.15, 0.27, 0.41}) noiseBurst(c, debris * c.length / 1.2, 0.02, 2200, 0.4);
}

// Rushing air: band-passed noise whose centre climbs over the clip.
void whoosh(Canvas& c) {
  BandPass band(400, 1.2, c.rate);
  LowPass rumble(120, c.rate);
  for (std::size_t i = 0; i < c.size(); ++i) {
    const double x = std::min(1.0, c.time(i) / c.length);
    band.set(400 + 2600 * std::pow(x, 1.5));
    const double noise = c.noise.next();
    c.samples[i] =
        std::pow(std::sin(std::numbers::pi * x), 0.7) * (band(noise) + 3 * rumble(noise));
  }
}

// Coins: two bright bell notes a fifth apart.
void coinChime(Canvas& c) {
  note(c, 0, 0.3, 1318.5, 0.8, kBell);
  Timbre longer = kBell;
  longer.decay = 0.3;
  note(c, 0.075, 0.4, 1975.5, 1, longer);
}

// The magnet: a quick rising sparkle of four bell notes.
void magnetChime(Canvas& c) {
  const double notes[] = {1046.5, 1318.5, 1568.0, 2093.0};
  for (int k = 0; k < 4; ++k) note(c, 0.05 * k, 0.3, notes[k], 0.6 + 0.1 * k, kBell);
}

// One tick of a counter running up: tiny and high.
void coinTick(Canvas& c) {
  Timbre tick = kBell;
  tick.decay = 0.012;
  note(c, 0, 0.05, 2637, 1, tick);
  noiseBurst(c, 0, 0.001, 5000, 0.5);
}

// A typewriter key.
void letterClick(Canvas& c) {
  noiseBurst(c, 0, 0.002, 4500, 1);
  Timbre key = kWood;
  key.decay = 0.006;
  note(c, 0, 0.03, 3200, 0.5, key);
}

// A checkpoint: a shimmering rising fifth.
void checkpoint(Canvas& c) {
  Timbre ring = kBell;
  ring.decay = 0.3;
  for (double detune : {0.0, 3.0}) {
    note(c, 0, 0.4, 783.99 + detune, 0.5, ring);
    note(c, 0.11, 0.6, 1174.66 + detune, 0.6, ring);
  }
}

// A barrier arm: a motor whining up with a ratchet, and a clunk as it stops.
void barrier(Canvas& c) {
  const double stop = c.length * 0.75;
  LowPass warm(900, c.rate);
  double phase = 0;
  for (std::size_t i = 0; i < c.index(stop); ++i) {
    const double t = c.time(i);
    phase += kTwoPi * (70 + 25 * t / stop) / c.rate;
    double saw = 0;
    for (int k = 1; k <= 6; ++k) saw += std::sin(k * phase) / k;
    c.samples[i] = warm(saw) * std::min(1.0, t / 0.05) * std::min(1.0, (stop - t) / 0.03) * 0.5;
  }
  for (double t = 0; t < stop; t += 0.07) noiseBurst(c, t, 0.003, 2000, 0.5);
  thump(c, stop, 0.12, 90, 60, 0.8);
  noiseBurst(c, stop, 0.01, 1500, 0.6);
}

// Something falling into water: a dark burst, a thump and bubbles.
void splash(Canvas& c) {
  LowPass water(2500, c.rate);
  for (std::size_t i = 0; i < c.size(); ++i) {
    const double t = c.time(i);
    water.set(600 + 1900 * std::exp(-t / 0.2));
    c.samples[i] = water(c.noise.next()) * std::min(1.0, t / 0.01) * std::exp(-t / 0.25) * 2;
  }
  thump(c, 0, 0.1, 110, 70, 0.4);
  for (int k = 0; k < 12; ++k) {
    const double start = 0.05 + c.noise.uniform() * 0.85 * c.length;
    const double from = 400 + 400 * c.noise.uniform();
    glide(c, start, 0.025, from, from * 2, 0.25 * std::exp(-start / 0.5));
  }
}

// Running water: dark noise that swells slowly, with the odd bubble.
void waterLoop(Canvas& c) {
  LowPass dark(700, c.rate);
  BandPass gurgle(350, 3, c.rate);
  const double swells = std::max(1.0, std::round(c.length / 2.5));
  for (std::size_t i = 0; i < c.size(); ++i) {
    const double t = c.time(i);
    const double noise = c.noise.next();
    const double swell = 0.75 + 0.25 * std::sin(kTwoPi * swells * t / c.length);
    c.samples[i] = swell * (dark(noise) * 3 + gurgle(noise) * 0.6);
  }
  for (double t = c.noise.uniform() * 0.3; t < c.end(); t += 0.1 + c.noise.uniform() * 0.5) {
    const double from = 300 + 500 * c.noise.uniform();
    glide(c, t, 0.02 + 0.02 * c.noise.uniform(), from, from * 1.8, 0.12);
  }
}

// Rain: a steady hiss and a patter of drops.
void rainLoop(Canvas& c) {
  HighPass airy(400, c.rate);
  LowPass soft(5000, c.rate);
  HighPass drops(1500, c.rate);
  double drop = 0;
  const double dropChance = 25.0 / c.rate;  // drops a second
  const double dropFade = std::exp(-1.0 / (0.002 * c.rate));
  for (std::size_t i = 0; i < c.size(); ++i) {
    if (c.noise.uniform() < dropChance) drop = 0.3 + 0.7 * c.noise.uniform();
    drop *= dropFade;
    const double noise = c.noise.next();
    c.samples[i] = soft(airy(noise)) * 0.5 + drops(noise * drop);
  }
}

// A long roll of brown noise, loud early and dying away.
void rumbleInto(Canvas& c, double attack, double amplitude) {
  LowPass deep(120, c.rate);
  double brown = 0;
  for (std::size_t i = 0; i < c.size(); ++i) {
    const double t = c.time(i);
    brown = brown * 0.995 + c.noise.next() * 0.1;
    const double envelope = t < attack ? t / attack : std::exp(-(t - attack) / (0.35 * c.length));
    const double roll = 0.6 + 0.4 * std::sin(kTwoPi * 1.7 * t);
    c.samples[i] += amplitude * envelope * roll * deep(brown);
  }
}

// Thunder: a crack, then the roll.
void thunder(Canvas& c) {
  noiseBurst(c, 0, 0.05, 3000, 1.5);
  rumbleInto(c, 0.15, 8);
}

// A landslide: a roll that builds slowly, full of gravel.
void landslide(Canvas& c) {
  rumbleInto(c, 0.3 * c.length, 8);
  for (double t = 0.05; t < c.length * 0.9; t += 0.01 + c.noise.uniform() * 0.05) {
    const double swell = std::sin(std::numbers::pi * t / c.length);
    noiseBurst(c, t, 0.005 + 0.01 * c.noise.uniform(), 1500 + 2500 * c.noise.uniform(),
               0.5 * swell);
  }
}

// A camera: the shutter's two clicks and the wind-on whirr.
void shutter(Canvas& c) {
  Timbre latch = kWood;
  latch.decay = 0.01;
  for (double t : {0.0, 0.11}) {
    noiseBurst(c, t, 0.004, 3500, 1.2);
    note(c, t, 0.03, 1400, 0.5, latch);
  }
  BandPass whirr(1800, 2, c.rate);
  const double from = 0.2 * c.length / 0.6;
  const double span = 0.3 * c.length / 0.6;
  for (std::size_t i = c.index(from); i < c.index(from + span); ++i) {
    const double x = (c.time(i) - from) / span;
    const double motor = 0.6 + 0.4 * std::sin(kTwoPi * 30 * c.time(i));
    c.samples[i] += 0.3 * std::sin(std::numbers::pi * x) * motor * whirr(c.noise.next());
  }
}

// A countdown's tick at the start of every loop of the clip.
void countdownTick(Canvas& c) {
  for (double start = 0; start < c.end(); start += c.length) {
    note(c, start, 0.05, 1000, 1, kWood);
    note(c, start, 0.03, 1500, 0.4, kWood);
  }
}

// Winning: a rising major arpeggio that lands on a held chord.
void fanfare(Canvas& c) {
  const double root = 523.25;  // C5
  const double steps[] = {0, 4, 7, 12};
  for (int k = 0; k < 4; ++k) note(c, 0.12 * k, 0.3, semitones(root, steps[k]), 0.7, kBrass);
  Timbre held = kBrass;
  held.decay = 0.25 * c.length;
  for (double step : {0.0, 4.0, 7.0, 12.0}) {
    note(c, 0.48, c.length - 0.6, semitones(root, step), 0.35, held);
  }
}

// Losing: a slow falling minor line, the last note held low.
void lament(Canvas& c) {
  const double line[] = {392.0, 311.13, 261.63};  // G4, E flat 4, C4
  for (int k = 0; k < 3; ++k) note(c, 0.28 * k, 0.35, line[k], 0.7, kSoft);
  Timbre held = kSoft;
  held.decay = 0.3 * c.length;
  note(c, 0.84, c.length - 1, 196.0, 0.8, held);   // G3
  note(c, 0.84, c.length - 1, 233.08, 0.4, held);  // B flat 3: minor colour
}

// A simple pleasant tune made from the clip's name: four chords, a bass, a
// soft kick and a pentatonic melody, in whole bars that repeat across the
// loop.
void tune(Canvas& c) {
  struct Chord {
    double root;  // semitones above the key
    bool minor;
  };
  static constexpr Chord kProgressions[][4] = {
      {{0, false}, {7, false}, {9, true}, {5, false}},  // I V vi IV
      {{9, true}, {5, false}, {0, false}, {7, false}},  // vi IV I V
      {{0, false}, {9, true}, {5, false}, {7, false}},  // I vi IV V
      {{0, false}, {5, false}, {9, true}, {7, false}},  // I IV vi V
  };
  static constexpr int kPentatonic[] = {0, 2, 4, 7, 9, 12, 14, 16};
  Noise pick(c.seed);
  const double key = semitones(196.0, pick.below(6));  // G3 .. C4
  const Chord* progression = kProgressions[pick.below(4)];
  const double targetBar = 4 * 60.0 / (84 + pick.below(36));
  const int bars = std::max(1, static_cast<int>(std::round(c.length / targetBar)));
  const double bar = c.length / bars;
  const double eighth = bar / 8;
  // Two four-bar melodies, heard A A B A; -1 is a rest.
  int melodies[2][4][8];
  for (auto& melody : melodies) {
    int degree = 2 + pick.below(3);
    for (auto& barNotes : melody) {
      for (int& slot : barNotes) {
        degree = std::clamp(degree + pick.below(5) - 2, 0, 7);
        slot = pick.uniform() < 0.3 ? -1 : degree;
      }
    }
  }
  Timbre pad = kSoft;
  pad.attack = 0.08;
  pad.decay = bar * 1.5;
  Timbre bass{{1, 2, 3, 1}, {1, 0.4, 0.1, 0}, 0.01, 0.35};
  Timbre lead = kSoft;
  lead.decay = 0.25;
  for (int b = 0; b * bar < c.end(); ++b) {
    const int inLoop = b % bars;
    const Chord& chord = progression[inLoop % 4];
    const double start = b * bar;
    const double chordRoot = semitones(key, chord.root);
    for (double step : {0.0, chord.minor ? 3.0 : 4.0, 7.0}) {
      note(c, start, bar, semitones(chordRoot, step), 0.12, pad);
    }
    note(c, start, bar * 0.45, chordRoot / 2, 0.35, bass);
    note(c, start + bar / 2, bar * 0.45, chordRoot / 2, 0.3, bass);
    thump(c, start, 0.08, 120, 55, 0.3);
    thump(c, start + bar / 2, 0.08, 120, 55, 0.25);
    const int(&melody)[8] = melodies[(inLoop / 4) % 4 == 2 ? 1 : 0][inLoop % 4];
    for (int s = 0; s < 8; ++s) {
      if (melody[s] < 0) continue;
      note(c, start + s * eighth, eighth * 0.9, semitones(key * 2, kPentatonic[melody[s]]), 0.25,
           lead);
    }
  }
}

// A button: a short dry knock.
void buttonClick(Canvas& c) {
  Timbre knock = kWood;
  knock.decay = 0.018;
  note(c, 0, 0.04, 1200, 1, knock);
  note(c, 0, 0.05, 600, 0.6, kWood);
}

// What a name no recipe knows plays: short, soft and neutral.
void blip(Canvas& c) { note(c, 0, 0.05, 660, 1, {{1, 2, 1, 1}, {1, 0.1, 0, 0}, 0.004, 0.05}); }

using Render = void (*)(Canvas&);

struct Recipe {
  // Found anywhere in the clip's name, ignoring case, spaces, '_' and '-';
  // the first row that matches wins, so longer keys go before their prefixes.
  std::string_view key;
  std::string_view family;
  Render render;
  double peak;  // of the finished clip, 0..1
  bool loops;
};

// clang-format off
constexpr Recipe kRecipes[] = {
    // key             family        recipe         peak  loops
    {"engine",        "engine",     engineDrone,   0.5,  true},
    {"brake",         "squeal",     brakeSqueal,   0.35, false},
    {"crash",         "hit",        hitThump,      0.9,  false},
    {"hurdle",        "hit",        hitThump,      0.9,  false},
    {"nitrous",       "whoosh",     whoosh,        0.6,  false},
    {"cointick",      "tick",       coinTick,      0.35, false},
    {"coinscount",    "tick",       coinTick,      0.35, false},
    {"coin",          "chime",      coinChime,     0.5,  false},
    {"magnet",        "chime",      magnetChime,   0.45, false},
    {"letter",        "click",      letterClick,   0.3,  false},
    {"checkpoint",    "checkpoint", checkpoint,    0.5,  false},
    {"barrier",       "barrier",    barrier,       0.55, false},
    {"splash",        "splash",     splash,        0.7,  false},
    {"waterloop",     "water",      waterLoop,     0.35, true},
    {"rain",          "rain",       rainLoop,      0.3,  true},
    {"thunder",       "rumble",     thunder,       0.9,  false},
    {"landslid",      "rumble",     landslide,     0.8,  false},
    {"camera",        "shutter",    shutter,       0.55, false},
    {"countdown",     "tick",       countdownTick, 0.5,  true},
    {"levelcomplete", "fanfare",    fanfare,       0.55, false},
    {"finish",        "fanfare",    fanfare,       0.55, false},
    {"levelfailed",   "lament",     lament,        0.5,  false},
    {"radiotrack",    "tune",       tune,          0.5,  true},
    {"music",         "tune",       tune,          0.5,  true},
    {"hit",           "hit",        hitThump,      0.9,  false},
    {"click",         "button",     buttonClick,   0.4,  false},
    {"button",        "button",     buttonClick,   0.4,  false},
};
// clang-format on

constexpr Recipe kBlip{"", "blip", blip, 0.25, false};

// The name as the keys are written: lower case, without spaces, '_' or '-'.
std::string normalised(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == ' ' || c == '_' || c == '-') continue;
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

const Recipe* findRecipe(std::string_view name) {
  const std::string key = normalised(name);
  for (const Recipe& recipe : kRecipes) {
    if (key.find(recipe.key) != std::string::npos) return &recipe;
  }
  return nullptr;
}

// Logs a name no recipe knows, once per name for the whole run.
void noteUnknown(std::string_view name) {
  static std::mutex mutex;
  static std::set<std::string, std::less<>> seen;
  std::lock_guard lock(mutex);
  if (seen.contains(name)) return;
  seen.emplace(name);
  engine::log::info("sound: no recipe for the clip '" + std::string(name) +
                    "'; it plays a soft blip");
}

// Blends the part rendered past the clip's end into its start, so the end
// runs on into the start: sample N-1 is followed by what was rendered at N.
void foldLoop(std::vector<double>& samples, std::size_t clip) {
  const std::size_t overlap = samples.size() - clip;
  for (std::size_t i = 0; i < overlap; ++i) {
    const double w = static_cast<double>(i) / static_cast<double>(overlap);
    samples[i] = samples[i] * w + samples[clip + i] * (1 - w);
  }
  samples.resize(clip);
}

void fadeEnds(std::vector<double>& samples, int rate) {
  const std::size_t quarter = samples.size() / 4;
  const std::size_t in = std::min(quarter, static_cast<std::size_t>(kFadeInSeconds * rate));
  const std::size_t out = std::min(quarter, static_cast<std::size_t>(kFadeOutSeconds * rate));
  for (std::size_t i = 0; i < in; ++i) samples[i] *= static_cast<double>(i) / in;
  for (std::size_t i = 0; i < out; ++i) {
    samples[samples.size() - 1 - i] *= static_cast<double>(i) / out;
  }
}

}  // namespace

std::string_view soundFamily(std::string_view name) {
  const Recipe* recipe = findRecipe(name);
  return recipe ? recipe->family : kBlip.family;
}

bool soundLoops(std::string_view name) {
  const Recipe* recipe = findRecipe(name);
  return recipe && recipe->loops;
}

std::vector<float> synthesiseClip(std::string_view name, double lengthSeconds, int sampleRate) {
  if (!(lengthSeconds > 0)) {
    engine::log::warning("sound: the clip '" + std::string(name) + "' has no length (" +
                         std::to_string(lengthSeconds) + " s); it stays silent");
    return {};
  }
  if (lengthSeconds > kMaxLengthSeconds) {
    engine::log::warning("sound: the clip '" + std::string(name) + "' is " +
                         std::to_string(lengthSeconds) + " s long; made " +
                         std::to_string(static_cast<int>(kMaxLengthSeconds)) + " s instead");
    lengthSeconds = kMaxLengthSeconds;
  }
  if (sampleRate < kMinRate || sampleRate > kMaxRate) {
    const int rate = std::clamp(sampleRate, kMinRate, kMaxRate);
    engine::log::warning("sound: sample rate " + std::to_string(sampleRate) + " for '" +
                         std::string(name) + "' is out of range; using " + std::to_string(rate));
    sampleRate = rate;
  }
  const Recipe* found = findRecipe(name);
  if (!found) noteUnknown(name);
  const Recipe& recipe = found ? *found : kBlip;

  const auto clip = static_cast<std::size_t>(std::max(1.0, std::round(lengthSeconds * sampleRate)));
  const auto overlap =
      recipe.loops
          ? static_cast<std::size_t>(std::min(kLoopJoinSeconds, lengthSeconds / 4) * sampleRate)
          : 0;
  Canvas canvas;
  canvas.samples.assign(clip + overlap, 0);
  canvas.rate = sampleRate;
  canvas.length = lengthSeconds;
  canvas.seed = hashName(name);
  canvas.noise = Noise(canvas.seed);
  recipe.render(canvas);

  std::vector<double>& samples = canvas.samples;
  if (overlap > 0) {
    foldLoop(samples, clip);
  } else {
    fadeEnds(samples, sampleRate);
  }
  double peak = 0;
  for (double s : samples) peak = std::max(peak, std::abs(s));
  const double gain = peak > 0 ? recipe.peak / peak : 0;
  std::vector<float> out(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    out[i] = static_cast<float>(std::clamp(samples[i] * gain, -1.0, 1.0));
  }
  return out;
}

}  // namespace desktop
