#pragma once
// The physics module: what it offers, one header a line. Its internal/ headers (the Bullet side of
// the world, exact ray tests) are for the module's own files.
#include "engine/physics/bodies.h"         // StaticBody3D, KinematicBody3D, Area3D and their shapes
#include "engine/physics/physics_world.h"  // PhysicsWorld: ray and sphere queries, trigger reports
