#pragma once
// The game's sounds, made from their clips' names: the game ships no sound
// files, so every clip (engine::AudioClip, a name and a length) is
// synthesised here by the recipe its name picks (sound_synth.cpp holds the
// table). A name no recipe knows plays a soft neutral blip and is logged once.
//
// Results are deterministic (noise comes from a generator seeded by the
// name), never louder than ±1 and free of clicks: one-off sounds fade in and
// out over a few milliseconds, and the recipes for looping sounds (engine,
// water, rain, music) make the clip's end run on into its start.

#include <string_view>
#include <vector>

namespace desktop {

// Mono samples of the clip `name`, `lengthSeconds` long at pitch 1, at
// `sampleRate` samples a second. A length that is not positive (or not a
// number) gives no samples; lengths beyond ten minutes and rates outside
// 8000..192000 are brought into range, with a log line.
std::vector<float> synthesiseClip(std::string_view name, double lengthSeconds, int sampleRate);

// The family of the recipe that `name` picks ("engine", "chime", "tune", ...;
// "blip" when no recipe knows the name), and whether that recipe's clips are
// made to loop seamlessly.
std::string_view soundFamily(std::string_view name);
bool soundLoops(std::string_view name);

}  // namespace desktop
