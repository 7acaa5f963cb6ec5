#pragma once
// A layer check fixture: a kit reaching up into the gameplay, which the check refuses.
#include "engine/clock.h"
#include "gameplay/level.h"
