#pragma once
// The stele: an inscribed slab with a "اقرأ" point. Every reading opens its dialog; the first one
// also files its note in the notebook.
#include <string>

#include <glm/vec3.hpp>

#include "engine/scene/node3d.h"

namespace game {

class Notices;

// The stele's group node: what it is called and the note its reading files, for the map and the
// objective, which find steles in the world.
class Stele : public eng::Node3D {
 public:
  explicit Stele(std::string title_text, std::string note)
      : eng::Node3D("Stele"), title(std::move(title_text)), note_title(std::move(note)) {}
  const std::string title;
  const std::string note_title;  // read once the notebook holds it
};

// A slab at `pos` turned `rot_y` degrees, carrying `text_3d`. Reading files the note under
// `note_title` (or `title` when empty) and opens the dialog (`title`, `body`) through `notices`,
// when there are any, at every reading. Game is found through the tree when it is read. Returns
// the stele's group node.
Stele* stele(eng::Node3D* parent, Notices* notices, const glm::vec3& pos,
             const std::string& text_3d, const std::string& title, const std::string& body,
             float rot_y = 0.0f, const std::string& note_title = {});

}  // namespace game
