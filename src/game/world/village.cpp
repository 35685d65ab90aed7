/*
 * Builds the village scenery into the world in a fixed order: well, houses, palms, rocks, torches,
 * statues. Every piece but the rocks is a named group node with simple shapes placed in the
 * group's own frame; the rocks hang on the world directly. Materials come from the world, so they
 * must exist first, as they do in World::build(). Houses, palms and rocks draw from one random
 * sequence, so the order of building and the number of draws each piece makes decide how the later
 * ones turn out. Torches also enter the world's flame and light lists, which World::process()
 * animates.
 */
#include "game/world/village.h"

#include <cmath>
#include <string>
#include <utility>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>

#include "engine/core/random.h"
#include "engine/scene/scene_tree.h"
#include "game/world/spawn.h"
#include "game/world/util.h"
#include "game/world/world.h"

namespace game {
namespace {

constexpr float TAU = glm::two_pi<float>();

eng::Node3D* group(World& w, std::string name, const glm::vec3& pos, float rot_y = 0.0f) {
  auto* g = w.add<eng::Node3D>(std::move(name));
  g->set_position(pos);
  g->set_rotation({0.0f, rot_y, 0.0f});
  return g;
}

float rand_range(eng::Random& rng, double lo, double hi) { return float(rng.randf_range(lo, hi)); }

void build_well(World& w) {
  eng::Node3D* g = group(w, "Well", Village::WELL);
  // A round wall of dressed stones around the shaft, a coping on top, and the water inside.
  constexpr int STONES = 20;
  constexpr float OUTER = 1.5f, INNER = 1.18f, TOP = 1.1f;
  for (int i = 0; i < STONES; ++i) {
    // The half step puts the stones' centres at 9, 27, 45 degrees and so on, and the joints
    // between them on the x and z axes.
    const float t = TAU * (float(i) + 0.5f) / float(STONES);
    const float mid = 0.5f * (OUTER + INNER);
    // The outer faces lie 1.5 m out, where a closed ring needs a width of 2 * 1.5 * tan(9 degrees)
    // = 0.475. The bare chord is 0.469, so the added 0.02 is what closes the joints.
    const float chord = 2.0f * OUTER * std::sin(0.5f * TAU / float(STONES)) + 0.02f;
    // With sine for x and cosine for z, a turn of t about y points the box's local z outward, so
    // its third extent is the thickness of the wall.
    const glm::vec3 at(mid * std::sin(t), 0.0f, mid * std::cos(t));
    Util::box(g, at + glm::vec3(0.0f, 0.5f * TOP, 0.0f), {chord, TOP, OUTER - INNER}, w.stone_mat,
              t)
        ->set_name("Stone");
    Util::box(g, at * 1.01f + glm::vec3(0.0f, TOP + 0.06f, 0.0f),
              {chord * 1.06f, 0.12f, OUTER - INNER + 0.1f}, w.stone_mat, t)
        ->set_name("Coping");
  }
  Util::cyl(g, {0.0f, 0.6f, 0.0f}, 1.15f, 0.08f, w.water_mat, 32)->set_name("Water");
  for (float sx : {-1.0f, 1.0f})
    Util::cyl(g, {sx * 1.3f, 1.6f, 0.0f}, 0.09f, 2.2f, w.wood_mat, 8)->set_name("Post");
  // The windlass between the posts, its rope and bucket hanging over the water.
  Util::cyl(g, {0.0f, 2.15f, 0.0f}, 0.07f, 2.5f, w.wood_mat, 10)
      ->set_rotation({0.0f, 0.0f, glm::half_pi<float>()});
  // The rope ends at 1.32, just inside the bucket, whose top is at 1.33.
  Util::cyl(g, {0.0f, 1.72f, 0.0f}, 0.015f, 0.8f, w.cloth_mat, 4);
  Util::cyl(g, {0.0f, 1.2f, 0.0f}, 0.16f, 0.26f, w.wood_mat, 10)->set_name("Bucket");
  // A pitched roof of two boards over the posts, its ridge along x.
  constexpr float PITCH = 0.42f;
  // The sign of the turn lowers each board's outer edge: the boards meet near z = 0 at a height of
  // about 3.29, under the ridge beam, and fall to about 2.71 at the eaves. The opposite sign would
  // make a valley.
  for (float side : {-1.0f, 1.0f})
    Util::box(g, {0.0f, 2.75f + 0.25f, side * 0.62f}, {3.2f, 0.12f, 1.4f}, w.roof_mat)
        ->set_rotation({side * PITCH, 0.0f, 0.0f});
  Util::box(g, {0.0f, 3.3f, 0.0f}, {3.3f, 0.14f, 0.16f}, w.wood_mat)->set_name("Ridge");
  // What the player meets: the block that the round wall stands in.
  Util::collider(g, {0.0f, 0.55f, 0.0f}, {3.0f, 1.1f, 3.0f})->set_name("Block");
}

void build_house(World& w, eng::Random& rng, int k) {
  const float a = Village::HOUSE_ANGLES[std::size_t(k)];
  const float ar = glm::radians(a);
  // A jitter of up to 6 degrees either way, and the house's only draw. build_village() makes the
  // same draw for a house left out, so another draw added here needs its match there.
  const float u = rand_range(rng, -6.0, 6.0);
  // The turn points the house's front, its local -z side, at the plaza.
  eng::Node3D* g =
      group(w, "House" + std::to_string(k),
            {Village::HOUSE_RING * std::cos(ar), 0.0f, Village::HOUSE_RING * std::sin(ar)},
            glm::radians(90.0f - a + u));
  // Width and height follow from the index and use no draw: house 5 is 6 + 2 * 0.8 = 7.6 wide and
  // 3.4 + 0.7 = 4.1 high.
  const float wd = 6.0f + float(k % 3) * 0.8f;
  const float d = 5.4f;
  const float h = 3.4f + float(k % 2) * 0.7f;
  const float front = -d / 2.0f;

  // The one part of the house that collides; roof, door, windows and awning are only seen.
  Util::solid(g, {0.0f, h / 2.0f, 0.0f}, {wd, h, d}, w.wall_mat);
  Util::box(g, {0.0f, h + 0.15f, 0.0f}, {wd + 0.7f, 0.3f, d + 0.7f}, w.roof_mat);
  for (float sx : {-1.0f, 1.0f})
    Util::box(g, {sx * (wd / 2.0f + 0.2f), h + 0.5f, 0.0f}, {0.25f, 0.6f, d + 0.7f}, w.roof_mat);
  Util::box(g, {0.0f, h + 0.5f, d / 2.0f + 0.2f}, {wd + 0.7f, 0.6f, 0.25f}, w.roof_mat);
  // The wall block has no openings, so door and windows are thin boxes set before its face, at z
  // below `front`. Moved to a larger z they would vanish inside the wall.
  Util::box(g, {0.0f, 1.1f, front - 0.06f}, {1.5f, 2.2f, 0.12f}, w.wood_mat);
  Util::box(g, {0.0f, 2.35f, front - 0.1f}, {1.9f, 0.2f, 0.3f}, w.roof_mat);
  for (float sx : {-1.0f, 1.0f})
    Util::box(g, {sx * 0.28f * wd, 1.9f, front - 0.06f}, {0.9f, 1.0f, 0.08f},
              Util::emissive({1.0f, 0.75f, 0.35f}, 1.1f));
  for (float sx : {-1.0f, 1.0f})
    Util::omni(g, {sx * 0.28f * wd, 2.0f, front - 0.6f}, {1.0f, 0.7f, 0.35f}, 0.7f, 5.0f);
  // The awning reaches from the wall to 1.8 m before it, and its two poles stand 0.1 m inside that
  // edge.
  Util::box(g, {0.0f, 2.5f, front - 0.9f}, {2.4f, 0.1f, 1.8f}, w.cloth_mat);
  for (float sx : {-1.0f, 1.0f})
    Util::cyl(g, {sx * 1.1f, 1.25f, front - 1.7f}, 0.06f, 2.5f, w.wood_mat, 6);
}

void build_palm(World& w, eng::Random& rng, int place, const glm::vec3& pos) {
  eng::Node3D* g = group(w, "Palm" + std::to_string(place), pos);
  const float s = rand_range(rng, 0.85, 1.2);
  g->set_scale(glm::vec3(s));
  // Radians, and the trunk turns about its middle at 3 m, so its top shifts by at most 3 * 0.06 =
  // 0.18 m. That is less than its radius, so the crown can stay at x = 0.
  const float lean = rand_range(rng, -0.06, 0.06);
  Util::cyl(g, {0.0f, 3.0f, 0.0f}, 0.22f, 6.0f, w.wood_mat, 10)->set_rotation({0.0f, 0.0f, lean});
  // A positive turn about y carries +x towards -z, hence the minus on `c`. A frond is 3.2 long and
  // centred 1.5 out, so its inner end reaches the middle of the crown.
  for (int j = 0; j < 7; ++j) {
    const float c = TAU * float(j) / 7.0f;
    // Each frond points out along its angle and droops 14 degrees.
    Util::box(g, {1.5f * std::cos(c), 6.0f, 1.5f * std::sin(c)}, {3.2f, 0.08f, 0.7f}, w.hedge_mat)
        ->set_rotation({0.0f, -c, glm::radians(-14.0f)});
  }
  Util::sphere(g, {0.0f, 6.1f, 0.0f}, 0.45f, w.hedge_mat, 10)->set_scale({1.0f, 0.7f, 1.0f});
}

void build_rock(World& w, eng::Random& rng) {
  // Each draw goes into its own local because C++ does not fix the order in which function
  // arguments are evaluated; drawn inside the calls below, the same seed could give different
  // rocks.
  const float e = float(rng.randf()) * TAU;
  const float r = rand_range(rng, 16.0, 33.0);
  const float s = rand_range(rng, 0.4, 1.1);
  const float sy = rand_range(rng, 0.5, 0.8);
  const float sz = rand_range(rng, 0.8, 1.2);
  const float turn = float(rng.randf()) * TAU;
  // Half the rock's height is s * sy, at least 0.5 * s, so a centre at 0.4 * s keeps its foot
  // below the ground: with s = 1 and sy = 0.5 it reaches down to -0.1.
  auto* rock = Util::sphere(&w, {r * std::cos(e), 0.4f * s, r * std::sin(e)}, s, w.rock_mat, 8);
  rock->set_name("Rock");
  rock->set_scale({1.0f, sy, sz});
  rock->set_rotation({0.0f, turn, 0.0f});
}

void build_torch(World& w, int i) {
  const float t = TAU * float(i) / float(Village::TORCHES);
  eng::Node3D* g =
      group(w, "Torch" + std::to_string(i),
            {Village::TORCH_RING * std::cos(t), 0.0f, Village::TORCH_RING * std::sin(t)});
  Util::cyl(g, {0.0f, 0.9f, 0.0f}, 0.08f, 1.8f, w.wood_mat, 6);
  // World::process() works out the flicker from the list index, so flame and light must be added
  // together to keep the same index and swell as one. It also overwrites the flame's scale and the
  // light's energy given here.
  w.flames.push_back(Util::sphere(g, {0.0f, 1.9f, 0.0f}, 0.16f,
                                  Util::emissive({1.0f, 0.62f, 0.2f}, 3.0f), Util::ROUND_SMALL));
  w.flames.back()->cast_shadow = false;  // it moves each frame: no redrawn shadow map for it
  w.torches.push_back(Util::omni(g, {0.0f, 2.0f, 0.0f}, {1.0f, 0.66f, 0.28f}, 1.5f, 9.0f));
}

void build_statue(World& w, std::string name, const glm::vec3& pos) {
  eng::Node3D* g = group(w, std::move(name), pos);
  Util::box(g, {0.0f, 0.35f, 0.0f}, {1.4f, 0.7f, 1.4f}, w.stone_mat);
  Util::cyl(g, {0.0f, 1.9f, 0.0f}, 0.42f, 2.4f, w.stone_mat, 12);
  Util::sphere(g, {0.0f, 3.3f, 0.0f}, 0.52f, w.stone_mat, 32);
  // The core is drawn as well as solid, from the ground up to 2 m around the column; the other
  // three shapes do not collide.
  Util::solid(g, {0.0f, 1.0f, 0.0f}, {1.2f, 2.0f, 1.2f}, w.stone_mat);
}

}  // namespace

void build_village(World& w) {
  eng::Random fallback;  // only when the world is built outside a tree
  // A reference, so the draws made here advance the tree's own source and affect whatever draws
  // from it afterwards.
  eng::Random& rng = w.tree() ? w.tree()->random() : fallback;

  build_well(w);
  for (int k = 0; k < int(Village::HOUSE_ANGLES.size()); ++k) {
    // A left-out house still draws its turn, so the others keep the draws they always had.
    if (!Village::is_built(k))
      rand_range(rng, -6.0, 6.0);
    else
      build_house(w, rng, k);
  }
  for (int i = 0; i < Village::PALM_PLACES; ++i) {
    const float b = TAU * float(i) / float(Village::PALM_PLACES) + 0.75f;
    const glm::vec3 pos{Village::PALM_RING * std::cos(b), 0.0f, Village::PALM_RING * std::sin(b)};
    // A palm left out for the clearance makes no draws, unlike a house left out, so changing the
    // clearance or the spawn point can also change the later palms and the rocks. The others keep
    // their place number in their names.
    if (glm::distance(pos, spawn::GROUND) > Village::PALM_CLEARANCE) build_palm(w, rng, i, pos);
  }
  for (int i = 0; i < Village::ROCKS; ++i) build_rock(w, rng);
  for (int i = 0; i < Village::TORCHES; ++i) build_torch(w, i);
  build_statue(w, "StatueWest", {-3.6f, 0.0f, 3.0f});
  build_statue(w, "StatueEast", Village::STATUE_EAST);
}

}  // namespace game
