#pragma once
// The in-game radio: four music tracks played in a loop, each for its fixed
// length (37, 31, 25 and 29 seconds of game time), and a button that skips to
// the next track at once. (The component's name is the scenes' own.)

#include <array>

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/process_state.h"

namespace effects {

class LightningEffect : public engine::Behaviour<LightningEffect> {
 public:
  static constexpr std::array<float, 4> kTrackLengths{37, 31, 25, 29};  // seconds
  // How long the stunt intro's music plays before the radio takes over, seconds.
  static constexpr float kStuntIntroLength = 29;

  // The most recently created radio; empty once it is destroyed.
  static inline engine::EngineRef<LightningEffect> instance;

  engine::Ref<engine::AudioSource> aud;
  std::array<engine::AudioClipRef, 4> songs;
  int song = 0;  // the next track

  LightningEffect() {
    registerOperation("RadioButton", &LightningEffect::RadioButton);
    registerOperation("EndOfSong", &LightningEffect::EndOfSong);
    registerOperation("EnableBGMStunt", &LightningEffect::EnableBGMStunt);
  }

  void awake() override { instance = engine::Ref<LightningEffect>(this); }

  // Plays track `song` at volume 1 and schedules the next one after its
  // length (dropping any end already scheduled), then moves `song` on.
  void RadioButton();
  void EndOfSong() { RadioButton(); }
  // The next track starts kStuntIntroLength seconds from now.
  void EnableBGMStunt() { invoke("EndOfSong", kStuntIntroLength); }
};

}  // namespace effects
