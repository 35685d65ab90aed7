#pragma once
// The village's evening light: the dusk sky with its fog and grading, and the low sun that casts
// the shadows. The world is lit by them; a scene drawn on its own (a bench) can be too.
#include "engine/render/nodes.h"
#include "engine/scene/node.h"

namespace game {

eng::Environment dusk_environment();
// Added as the last child of `parent`: 40 degrees up, shining north-west, casting a shadow.
eng::DirectionalLight3D* add_dusk_sun(eng::Node& parent);

}  // namespace game
