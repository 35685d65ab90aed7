#pragma once
// CaveKey: the ancient key that floats and turns above the pedestal in the cave's far chamber.
// Taking it gives the bronze key, solves the puzzle (which opens the east gate), records its note
// and saves at once, and opens the story dialog that sends Adam back to the village.
#include <string>

#include "game/puzzles/puzzle.h"

namespace game {

class Game;
class Sfx;
class Notices;
class Interactable;

class CaveKey : public Puzzle {
 public:
  static constexpr const char* ID = "cave_key";
  static constexpr float HEIGHT = 1.65f;
  static constexpr float SPIN = 1.2f;        // radians per second
  static constexpr float BOB = 0.08f;        // metres up and down
  static constexpr double BOB_MSEC = 700.0;  // the clock's milliseconds per radian of the bob
  static constexpr const char* TITLE = "المفتاح الأثري";
  static constexpr const char* ITEM_ID = "bronze_key";  // what taking it puts in the bag
  static constexpr int REWARD = 100;

  // The key's note and its story dialog.
  static const std::string& note_body();
  static const std::string& story_body();

  // The services outlive the puzzle; the notices may be null (no story dialog then).
  CaveKey(Game& game, Sfx& sfx, Notices* notices, std::string name = "CaveKey");

  void build(const glm::vec3& pos);
  // The one use of the one-shot point.
  void take_key();

  eng::Json describe() const override;
  // Where the key turned: its sparks fly from the empty air above the pedestal.
  glm::vec3 spark_origin() const override;
  // A key taken before is gone from its pedestal and cannot be taken again.
  void restore(const Game& game) override;

  eng::Node3D* key = nullptr;    // the figure that turns and bobs
  eng::Node3D* glint = nullptr;  // on the key's ring: flares now and then
  static constexpr double GLINT_MSEC = 2600.0;
  Interactable* point = nullptr;
  bool taken = false;

 protected:
  void process(double dt) override;
};

}  // namespace game
