#pragma once
// The engine's 3D physics: rigid bodies, colliders, joints, the world and ray casts.

#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
