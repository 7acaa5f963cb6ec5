#pragma once
// A checkpoint gate to show where the race goes next: two posts `width`
// metres apart across the way through (the object's +z) and a banner
// between their tops, in flat unlit colours that read from afar. Give it to
// RaceManager::nextCheckpointMarker and the race keeps it on the player's
// next checkpoint.
//
//   CheckpointGate   (inactive until a race places it)
//     LeftPost, RightPost   cylinders, `height` metres tall
//     Banner                a box across the tops

#include "engine/game_object.h"

namespace kits {

engine::GameObject& buildCheckpointGate(engine::GameObject& parent, float width = 14,
                                        float height = 5);

}  // namespace kits
