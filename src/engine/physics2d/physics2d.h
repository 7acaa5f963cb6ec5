#pragma once
// The engine's 2D physics: rigid bodies, colliders, wheel joints, the world
// and its queries, all in the x/y plane (Box2D inside; nothing of it shows).

#include "engine/physics2d/collider2d.h"
#include "engine/physics2d/physics_world2d.h"
#include "engine/physics2d/rigidbody2d.h"
#include "engine/physics2d/wheel_joint2d.h"
