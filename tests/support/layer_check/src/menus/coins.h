#pragma once
// A layer check fixture: a menu reaching into the gameplay, which the check refuses.
#include "gameplay/level.h"
