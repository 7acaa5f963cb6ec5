#pragma once
// A layer check fixture: gameplay may use the engine and the kits.
#include "engine/clock.h"
#include "kits/car.h"
