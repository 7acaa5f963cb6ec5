#pragma once
// The ears of the scene: of the listeners, the enabled one on an active
// object hears. A scene keeps one enabled (on its main camera); a view that
// takes over for a moment (a speed camera) enables its own and disables it
// again when it hands back. Headless runs hear nothing, so only the flag
// matters here.

#include "engine/component.h"

namespace engine {

class AudioListener : public Behaviour<AudioListener> {};

}  // namespace engine
