#pragma once
// The full-screen fader: an image over everything whose alpha is animated
// around scene changes and mission transitions.
//
// Callers use UIFader::FadeIfPresent, which skips the fade when the current
// scene has no fader (Instance then reads empty; it never points at the fader
// of an unloaded scene).

#include "engine/component.h"
#include "engine/object.h"
#include "engine/process_state.h"
#include "engine/routine.h"
#include "engine/ui.h"

namespace effects {

class UIFader : public engine::Behaviour<UIFader> {
 public:
  enum class FADE { FadeIn = 0, FadeOut = 1 };

  // The most recently created fader; empty once it is destroyed.
  static inline engine::EngineRef<UIFader> Instance;

  // The full-screen image; when empty at awake, the image on this object.
  engine::Ref<engine::Image> img;
  // The running fade.
  engine::RoutineHandle m_coRoutine;
  // When set, the fader uncovers the scene on its first frame (FadeIn over
  // fadeInOnStartDuration seconds of game time).
  bool fadeInOnStart = false;
  float fadeInOnStartDuration = 1;

  void awake() override;
  void start() override;

  // FadeIn: alpha 1 -> 0, then the image is switched off (the scene shows).
  // FadeOut: alpha 0 -> 1, and the image stays on (the screen stays covered).
  // Waits `StartDelay` seconds of game time first; `fadeDuration` is in game
  // seconds (0 or less jumps to the end). Only alpha changes, never red,
  // green or blue. A new fade stops the one running. Does nothing without an
  // image or for a direction that is neither.
  void Fade(FADE fadeDir, float fadeDuration, float StartDelay);
  // Fade on Instance when there is one; false (and nothing happens) otherwise.
  static bool FadeIfPresent(FADE fadeDir, float fadeDuration, float StartDelay = 0);

  bool fading() const;

 private:
  engine::Routine FadeRoutine(FADE fadeDir, float fadeDuration, float StartDelay);
};

}  // namespace effects
