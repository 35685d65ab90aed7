#pragma once
// World: the group that holds the whole static scene. build() makes the palette, the sky and sun,
// the ground, the village, the cave, the boundary wall with its gates and the teasers; every frame
// it makes the registered torches flicker. The session fills `anchors` after build().
#include <map>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/physics/bodies.h"
#include "engine/render/material.h"
#include "engine/render/nodes.h"
#include "engine/scene/node3d.h"
#include "game/palette.h"

namespace game {

class Game;
class Sfx;

class World : public eng::Node3D {
 public:
  // The paths lead out from the plaza's rim; each is its laid-out box less the part the plaza
  // covers (drawn twice there for nothing), and its top stands 0.08 above the ground, a
  // centimetre under the plaza's: were the two level, where they still meet at the rim their
  // differently laid textures would fight for the same pixels in blocks and streaks.
  static constexpr float PLAZA_RADIUS = 13.0f;
  static constexpr float PATH_Y = 0.03f;  // the paths' centre height
  // The paths and the cave's floors are paved at the plaza's grain: the stone's texture repeats
  // every this many metres on them, as it does across the plaza's face.
  // How much larger the sand's second look at its texture is than the first.
  static constexpr float SAND_DETAIL = 3.7f;
  static constexpr float STONE_REPEAT_M = 2.0f * PLAZA_RADIUS / palette::STONE.uv_scale;
  struct PathBox {
    glm::vec3 centre, size;
  };
  static PathBox path_outside_plaza(const glm::vec3& centre, const glm::vec3& size);
  // The ground's slab: its top face, at y 0, is the walking surface.
  static constexpr glm::vec3 GROUND_CENTRE{0.0f, -0.5f, -10.0f};
  static constexpr glm::vec3 GROUND_SIZE{300.0f, 1.0f, 300.0f};
  // Whether `p` lies within the ground's footprint and not beneath its slab.
  static bool over_ground(const glm::vec3& p);

  // The gate doors need the game state and the sound bank; both outlive the world.
  World(Game& game, Sfx& sfx);

  // Once, after the world has been attached to the scene.
  void build();
  // Makes the noise images of the world's materials, which are made once in the process. A
  // front end may run it on a thread of its own while it starts its other services, and wait
  // for it before the first world is built.
  static void prepare_textures();

  // Cuts an opening in the ground over [lo, hi] of the ground plan (x, z), for a room sunk below
  // it: the slab's body keeps its place and is remade of the four boxes around the opening, which
  // carry on the sand's texture where they meet. One opening; a second call moves it.
  void open_ground(const glm::vec2& lo, const glm::vec2& hi);

  // The torch energy of light `index` at `t` seconds of the clock.
  static float flicker(double t, std::size_t index);

  std::map<std::string, glm::vec3> anchors;

  eng::MaterialRef sand_mat, stone_mat, wall_mat, roof_mat, wood_mat, rock_mat, hedge_mat,
      water_mat, cloth_mat;

  // The lights that flicker, in build order; the world's groups own them.
  std::vector<eng::OmniLight3D*> torches;
  // The torches' flames, one a torch in the same order: they lick upward with its flicker.
  std::vector<eng::MeshInstance3D*> flames;
  // Dust drifting in the light about the plaza, each about its home.
  static constexpr int MOTES = 10;
  std::vector<eng::MeshInstance3D*> motes;
  std::vector<glm::vec3> mote_homes;
  eng::DirectionalLight3D* sun = nullptr;
  eng::WorldEnvironment* environment = nullptr;  // its clock drives the clouds' drift

 protected:
  void process(double dt) override;

 private:
  void _materials();
  void _environment();
  void _ground();
  // A collider and a box of the ground slab over [lo, hi] of the ground plan, in its body.
  void _ground_piece(const glm::vec2& lo, const glm::vec2& hi);
  void _village();
  void _cave();
  void _boundary();
  void _teasers();

  Game& game_;
  Sfx& sfx_;
  eng::StaticBody3D* ground_ = nullptr;  // the slab, named "Ground"
};

}  // namespace game
