#pragma once
// SecretRoom: a small stone room closed by a door that opens when one puzzle is solved; inside, a
// chest with one of the three seals and a stele telling of it. Attach it to the world before
// build(), so its door subscribes to puzzle_solved from inside the world.
#include <string>

#include <glm/vec3.hpp>

#include "engine/render/material.h"
#include "engine/scene/node3d.h"

namespace game {

class Game;
class Sfx;
class Notices;
class Door;

class SecretRoom : public eng::Node3D {
 public:
  static constexpr const char* LOCKED_MESSAGE = "الباب مغلق بإحكام. لا بد من حل اللغز المرتبط به.";

  // The services outlive the room (its door needs them); the notices, which its chest and stele
  // open their dialogs with, may be null.
  SecretRoom(Game& game, Sfx& sfx, Notices* notices, std::string name = "SecretRoom");

  // How a room looks inside, as its text tells of it.
  enum class Look {
    Lit,       // lit by a lamp under its roof, the chest in the middle
    Dark,      // dark but for one warm light on the chest
    Sunk,      // below the ground, down a flight of steps inside its door
    StoneBox,  // the seal in a stone box in a corner
  };
  static constexpr float SUNK_DEPTH = 1.2f;  // a sunk room's floor below the ground
  static constexpr int SUNK_STEPS = 4;       // the steps down, the floor the fifth

  // pos is the room's centre on the ground, rot_deg its turn about y in degrees; the door stands
  // on the room's local -z side and opens when `req` is solved. A sunk room opens the ground of
  // the world it stands in (its parent) over its floor.
  void build(const glm::vec3& pos, float rot_deg, const std::string& req,
             const std::string& seal_id, const std::string& seal_name, const std::string& title,
             const std::string& body, Look look = Look::Lit);

  // After a Continue: a chest opened before stays spent (its door restores itself).
  void restore(const Game& game);
  // Whether a point on or above the ground lies within the room's walls.
  bool encloses(const glm::vec3& p) const;
  // On the ground before its door, outside; facing away from the room is `doorstep_yaw`.
  glm::vec3 doorstep() const;
  float doorstep_yaw() const;

  std::string seal_item;   // the seal its chest holds
  std::string seal_title;  // the seal's name
  std::string room_title;
  Look look = Look::Lit;
  Door* door = nullptr;
  eng::Node3D* chest = nullptr;
  eng::Node3D* stele = nullptr;

 private:
  // The floor and the light of each look.
  void _sunk_floor(const eng::MaterialRef& stone, const eng::MaterialRef& floor);
  // Moves the world's loose rocks that lie within the walls out past the nearest wall.
  void _clear_rocks();
  // From the room's frame to its parent's, on the ground plan.
  glm::vec3 _to_parent(const glm::vec3& local) const;

  Game& game_;
  Sfx& sfx_;
  Notices* const notices_;
};

}  // namespace game
