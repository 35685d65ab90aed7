#pragma once
// The game's colours that more than one thing wears, each named once. There are three golds on
// purpose: the gold that glows in the world, the warm metal of the key, and the interface's gold.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace game::palette {

// Lit from within: the chests' lock plates, the solved push-block plate, the filled seal slots.
inline constexpr glm::vec3 GLOW_GOLD{0.98f, 0.8f, 0.32f};
// Metal: the cave key, and the plate row's flash once solved.
inline constexpr glm::vec3 METAL_GOLD{0.95f, 0.78f, 0.3f};
// The interface: headings, borders, the experience fill, the held touch buttons, the map. (The
// dialog texts mark their lead-ins in a gold of their own, #d9b45a, written in the text.)
inline constexpr glm::vec4 UI_GOLD{0.85f, 0.72f, 0.36f, 1.0f};

// Carved letters: every text sign that names no colour of its own, and the great names over the
// gates and the teasers.
inline constexpr glm::vec3 SIGN_INK{0.95f, 0.9f, 0.75f};
inline constexpr glm::vec3 TITLE_INK{0.95f, 0.85f, 0.6f};

// The dressed stone of the number lock's wall and the seal gate.
inline constexpr glm::vec3 DRESSED_STONE{0.44f, 0.4f, 0.35f};

// The world's textured materials: noise of frequency `freq` blends `base` toward `variation`,
// repeated `uv_scale` times across a surface.
struct NoiseColours {
  glm::vec3 base, variation;
  float freq, uv_scale;
};
inline constexpr NoiseColours SAND{{0.66f, 0.56f, 0.4f}, {0.84f, 0.75f, 0.56f}, 0.02f, 34.0f};
inline constexpr NoiseColours STONE{{0.5f, 0.47f, 0.42f}, {0.68f, 0.65f, 0.58f}, 0.06f, 5.0f};
inline constexpr NoiseColours WALL{{0.58f, 0.46f, 0.32f}, {0.74f, 0.62f, 0.45f}, 0.07f, 3.0f};
inline constexpr NoiseColours ROCK{{0.26f, 0.24f, 0.22f}, {0.4f, 0.37f, 0.33f}, 0.09f, 2.5f};
inline constexpr NoiseColours HEDGE{{0.1f, 0.24f, 0.12f}, {0.2f, 0.38f, 0.18f}, 0.12f, 2.0f};
// The hedge maze's walls: a lighter, sunnier green than the palms' in a finer grain, so that a
// wall deep in the maze, lit by little but the sky, still reads as leaves and not as a hole.
inline constexpr NoiseColours MAZE_HEDGE{{0.2f, 0.37f, 0.15f}, {0.36f, 0.55f, 0.25f}, 0.14f, 1.6f};
// The world's plain materials.
inline constexpr glm::vec3 ROOF{0.32f, 0.21f, 0.14f};
inline constexpr glm::vec3 WOOD{0.26f, 0.17f, 0.1f};
inline constexpr glm::vec3 CLOTH{0.55f, 0.12f, 0.1f};

}  // namespace game::palette
