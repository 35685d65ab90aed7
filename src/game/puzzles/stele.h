#pragma once
// The stele: an inscribed slab with a "اقرأ" point. Every reading opens its dialog; the first one
// also files its note in the notebook.
#include <string>

#include <glm/vec3.hpp>

#include "engine/scene/node3d.h"

namespace game {

class Notices;

// A slab at `pos` turned `rot_y` degrees, carrying `text_3d`. Reading files the note under
// `note_title` (or `title` when empty) and opens the dialog (`title`, `body`) through `notices`,
// when there are any, at every reading. Game is found through the tree when it is read. Returns
// the stele's group node.
eng::Node3D* stele(eng::Node3D* parent, Notices* notices, const glm::vec3& pos, const std::string& text_3d,
                   const std::string& title, const std::string& body, float rot_y = 0.0f,
                   const std::string& note_title = {});

}  // namespace game
