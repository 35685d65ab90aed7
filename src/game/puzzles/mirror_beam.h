#pragma once
// MirrorBeam (puzzle `mirror`): a glowing stone casts a beam east; two mirrors turn in steps of 45
// degrees. Every physics step the beam is traced anew with ray queries, bouncing off the mirrors
// for at most four legs; it solves when a leg ends in the receiver's red eye.
#include <array>
#include <string>

#include <glm/vec3.hpp>

#include "engine/physics/bodies.h"
#include "engine/render/nodes.h"
#include "game/puzzles/puzzle.h"

namespace game {

class Game;
class Sfx;
class Notices;
class Player;
class Interactable;

class MirrorBeam : public Puzzle {
 public:
  static constexpr const char* ID = "mirror";
  static constexpr const char* TITLE = "أشعة الضوء";
  static constexpr int REWARD = 80;
  static constexpr const char* NOTE_TITLE = "لغز الأشعة";
  static constexpr const char* SOLVED_NOTE = "الشعاع وصل إلى العين الحمراء.";
  static constexpr const char* RECEIVER_MARK = "beam_receiver";
  static constexpr int LEGS = 4;
  static constexpr float RAY_LENGTH = 40.0f;
  static constexpr float TURN_DEG = 45.0f;
  static constexpr int TURNS_PER_ROUND = 8;
  static constexpr float MIN_LEG = 0.05f;        // shorter legs are hidden
  static constexpr float BOUNCE_OFFSET = 0.06f;  // a reflected leg starts this far off the mirror
  static constexpr float START_HEIGHT = 1.4f;    // the beam leaves the stone this high
  static constexpr float START_OUT = 1.3f;       // and this far from the pillar's axis
  static constexpr glm::vec3 DISC_OFFSET{0.0f, 0.35f, 0.0f};  // the disc's centre in its node
  // The legs are rods of BEAM_RADIUS, thinned by the eye's distance to each: RAY_ANGLE metres of
  // radius a metre away, never under RAY_THINNEST. So the beam reads as the same narrow ray near
  // and far, not a wide bar where it passes the camera, and only far off is it the whole rod.
  static constexpr float BEAM_RADIUS = 0.1f;
  static constexpr float RAY_ANGLE = 0.005f;
  static constexpr float RAY_THINNEST = 0.012f;
  // The radius a leg from a to b takes seen from `eye`.
  static float ray_radius(const glm::vec3& eye, const glm::vec3& a, const glm::vec3& b);

  struct Mirror {
    eng::Node3D* node = nullptr;
    eng::MeshInstance3D* disc = nullptr;
    eng::Area3D* face = nullptr;
    Interactable* point = nullptr;
    float base_deg = 0.0f;  // the disc's turn before any use
    int turns = 0;          // 45-degree steps taken, kept modulo a full round
  };

  // The services outlive the puzzle; the notices may be null.
  MirrorBeam(Game& game, Sfx& sfx, Notices* notices, std::string name = "MirrorBeam");

  // Attach first: places the puzzle at pos and builds it; the player's body is left out of the
  // beam's rays.
  void build(const glm::vec3& pos, Player* player);
  // The mirrors' interaction callback: the disc of mirror i turns 45 degrees more.
  void turn_mirror(int i);
  // One trace of the beam from the stone, placing the legs; runs every physics step until solved.
  void trace();
  // Thins each shown leg for where the eye is now (the frame update does this every frame).
  void fit_to_eye();

  // The turn of mirror i's disc in degrees.
  float disc_deg(int i) const;
  // The mirror's normal in the world: its disc's local x axis.
  glm::vec3 mirror_normal(int i) const;
  // How many legs are shown now, and where leg i starts and ends in the world.
  int visible_legs() const;
  glm::vec3 leg_start(int i) const;
  glm::vec3 leg_end(int i) const;

  eng::Json describe() const override;
  // A solved beam: both mirrors at their answer and the beam drawn into the red eye.
  void restore(const Game& game) override;

  eng::Handle<Player> player;
  std::array<Mirror, 2> mirrors{};
  eng::Area3D* receiver = nullptr;
  std::array<eng::MeshInstance3D*, LEGS> segments{};
  glm::vec3 dir0{1.0f, 0.0f, 0.0f};

 protected:
  void physics_process(double dt) override;
  void process(double dt) override;

 private:
  void _draw_leg(int i, const glm::vec3& a, const glm::vec3& b);
  // The camera the frame is drawn from (the last current one in the tree), found again now and
  // then; null when there is none.
  const eng::Camera3D* _eye();
  void _find_eye(eng::Node& n);
  int _mirror_of(const eng::CollisionObject3D* c) const;
  void _solved();

  std::array<const eng::CollisionObject3D*, 1> exclude_{};  // kept, so a trace allocates nothing
  std::array<std::array<glm::vec3, 2>, LEGS> ends_{};       // each shown leg's ends, world
  eng::Handle<eng::Camera3D> eye_;
  int eye_age_ = 0;  // frame updates since the eye was looked for
};

}  // namespace game
