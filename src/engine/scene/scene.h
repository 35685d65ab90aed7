#pragma once
// The scene module: what it offers, one header a line.
#include "engine/scene/node.h"        // Node, Handle: the tree's unit, and a weak reference to one
#include "engine/scene/node3d.h"      // Node3D: a node placed in space
#include "engine/scene/scene_tree.h"  // SceneTree: fixed steps, frame updates, services
#include "engine/scene/tween.h"       // Tween, Ease: timed property steps owned by a node
