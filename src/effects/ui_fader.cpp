/*
 * Fades an image by changing its alpha in a routine, from 1 to 0 for FadeIn and from 0 to 1 for
 * FadeOut. Fade() keeps one routine at a time in m_coRoutine, and the static FadeIfPresent()
 * reaches the fader through Instance, which awake() sets. The image is enabled when the fade
 * begins and, once it completes, stays enabled after FadeOut but not after FadeIn.
 */
#include "effects/ui_fader.h"

#include <algorithm>
#include <string>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"

namespace effects {

void UIFader::awake() {
  Instance = engine::Ref<UIFader>(this);
  if (!img) img = engine::Ref<engine::Image>(gameObject().getComponent<engine::Image>());
  if (!img) engine::log::warning("UIFader on '" + gameObject().name() + "' has no image (img)");
}

void UIFader::start() {
  if (fadeInOnStart) Fade(FADE::FadeIn, fadeInOnStartDuration, 0);
}

void UIFader::Fade(FADE fadeDir, float fadeDuration, float StartDelay) {
  if (!img) return;
  if (fadeDir != FADE::FadeIn && fadeDir != FADE::FadeOut) {
    engine::log::warning("UIFader.Fade: unknown direction " +
                         std::to_string(static_cast<int>(fadeDir)));
    return;
  }
  // Two routines running together would both write the image's alpha.
  if (m_coRoutine) stopRoutine(m_coRoutine);
  m_coRoutine = startRoutine(FadeRoutine(fadeDir, fadeDuration, StartDelay));
}

bool UIFader::FadeIfPresent(FADE fadeDir, float fadeDuration, float StartDelay) {
  if (!Instance) return false;
  Instance->Fade(fadeDir, fadeDuration, StartDelay);
  return true;
}

bool UIFader::fading() const {
  return m_coRoutine && hasGameObject() && engine().routines().isRunning(m_coRoutine);
}

engine::Routine UIFader::FadeRoutine(FADE fadeDir, float fadeDuration, float StartDelay) {
  if (StartDelay > 0) co_await engine::WaitSeconds{StartDelay};
  // Tested again after the wait, since the image may have been destroyed meanwhile.
  if (!img) co_return;
  const float start = fadeDir == FADE::FadeIn ? 1.0f : 0.0f;
  const float end = 1 - start;
  img->setEnabled(true);
  img->color.a = start;
  // t counts game time from the frame the image was shown.
  double t = 0;
  // A duration of 0 or less skips the loop and sets the end alpha at once; at 2 s, a 0.1 s frame
  // adds 0.05 to t.
  while (fadeDuration > 0) {
    co_await engine::NextFrame{};
    if (!img) co_return;
    t += engine().clock().deltaTime() / fadeDuration;
    if (t >= 1) break;
    img->color.a = start + static_cast<float>(std::clamp(t, 0.0, 1.0)) * (end - start);
  }
  img->color.a = end;
  img->setEnabled(fadeDir == FADE::FadeOut);
}

}  // namespace effects
