/*
 * Plays the next of four songs on each call, wrapping from 3 to 0, and schedules EndOfSong by that
 * song's entry in kTrackLengths.
 */
#include "effects/radio.h"

#include <string>

#include "engine/game_object.h"
#include "engine/log.h"

namespace effects {

void LightningEffect::RadioButton() {
  if (song > 3 || song < 0) song = 0;
  if (aud) {
    if (!songs[song]) {
      engine::log::warning("LightningEffect on '" + gameObject().name() + "': songs[" +
                           std::to_string(song) + "] is empty");
    }
    aud->clip = songs[song];
    aud->volume = 1;
    aud->play();
  } else {
    engine::log::warning("LightningEffect on '" + gameObject().name() +
                         "' has no audio source (aud)");
  }
  // Drops the previous song's pending call, which could otherwise fire during this one.
  cancelInvoke("EndOfSong");
  invoke("EndOfSong", kTrackLengths[song]);
  ++song;
}

}  // namespace effects
