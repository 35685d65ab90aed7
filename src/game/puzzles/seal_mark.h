#pragma once
// The marks of the three seals, carved on what belongs to each: the sun a disc with eight rays,
// the moon a crescent, the star five points. Each lies in its parent's x-y plane, facing +z.
#include <string>

#include <glm/vec3.hpp>

#include "engine/render/material.h"
#include "engine/scene/node3d.h"

namespace game {

// The mark of `seal_id` ("seal_a", "seal_b" or "seal_c") under `parent`, centred on `pos`, about
// `size` metres across, raised from a face that looks along +z; null for another id.
eng::Node3D* seal_mark(eng::Node3D* parent, const std::string& seal_id, const glm::vec3& pos,
                       float size, const eng::MaterialRef& inlay, const eng::MaterialRef& face);

}  // namespace game
