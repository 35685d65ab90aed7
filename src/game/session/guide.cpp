/*
 * Turns the scene tree and the game's progress into map marks, and those marks into one next step.
 * gather_marks walks the tree once and links steles and rooms to puzzles by id; refresh_marks
 * rewrites just the done flags, so the same marks serve as progress changes. next_step reads those
 * flags beside the game itself, so the marks need a refresh before it is asked. Positions are
 * flat: a vec2's y holds the world's z.
 */
#include "game/session/guide.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "game/hud/hud.h"
#include "game/puzzles/puzzle.h"
#include "game/puzzles/seal_gate.h"
#include "game/puzzles/secret_room.h"
#include "game/puzzles/stele.h"
#include "game/session/story.h"
#include "game/state/game.h"
#include "game/world/boundary.h"
#include "game/world/door.h"

namespace game {

namespace {

// Visits a node before its children, so puzzle numbers follow scene order. `own` carries the id of
// the nearest puzzle or room down the tree; a stele inside a room is therefore owned by the room's
// seal, not by a puzzle.
void gather(const eng::Node& n, const std::string& owner, std::vector<MapMark>& out, int& number) {
  std::string own = owner;
  if (const auto* puzzle = dynamic_cast<const Puzzle*>(&n)) {
    MapMark m;
    m.kind = MapMark::Kind::Puzzle;
    m.id = puzzle->id();
    m.label = puzzle->title();
    m.number = ++number;
    const glm::vec3 p = puzzle->global_position();
    m.at = {p.x, p.z};
    out.push_back(std::move(m));
    own = puzzle->id();
  } else if (const auto* room = dynamic_cast<const SecretRoom*>(&n)) {
    MapMark m;
    m.kind = MapMark::Kind::Room;
    m.id = room->seal_item;
    m.label = room->seal_title;
    // The first requirement alone ties a room to its puzzle; next_step looks the puzzle up by this
    // id.
    if (room->door && !room->door->requirements.empty()) m.owner = room->door->requirements.front();
    const glm::vec3 p = room->global_position();
    m.at = {p.x, p.z};
    m.turn = room->rotation().y;
    out.push_back(std::move(m));
    own = room->seal_item;
  } else if (const auto* stele = dynamic_cast<const Stele*>(&n)) {
    MapMark m;
    m.kind = MapMark::Kind::Stele;
    m.id = stele->note_title;
    m.label = stele->title;
    m.owner = owner;
    const glm::vec3 p = stele->global_position();
    m.at = {p.x, p.z};
    out.push_back(std::move(m));
  }
  for (const auto& c : n.children()) gather(*c, own, out, number);
}

bool seal_placed(const Game& game, const std::string& seal) {
  // Anything but a JSON true counts as not placed.
  return game.get_flag(SealGate::placed_flag(seal)) == eng::Json(true);
}

// The result points into `marks`, so it lasts only while that vector is neither resized nor
// destroyed. Null when nothing matches.
const MapMark* find_mark(const std::vector<MapMark>& marks, MapMark::Kind kind,
                         const std::string& id) {
  for (const MapMark& m : marks)
    if (m.kind == kind && m.id == id) return &m;
  return nullptr;
}

float dist(glm::vec2 a, glm::vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

std::string quoted(const std::string& s) { return "«" + s + "»"; }

}  // namespace

std::vector<MapMark> gather_marks(const eng::Node& world, const Game& game) {
  std::vector<MapMark> out;
  int number = 0;
  gather(world, {}, out, number);
  // A stele's number is its puzzle's.
  for (MapMark& m : out)
    if (m.kind == MapMark::Kind::Stele)
      if (const MapMark* p = find_mark(out, MapMark::Kind::Puzzle, m.owner)) m.number = p->number;
  refresh_marks(out, game);
  return out;
}

void refresh_marks(std::vector<MapMark>& marks, const Game& game) {
  for (MapMark& m : marks) switch (m.kind) {
      case MapMark::Kind::Puzzle:
        m.done = game.is_solved(m.id);
        break;
      case MapMark::Kind::Stele:
        m.done = game.has_note(m.id);
        break;
      case MapMark::Kind::Room:
        // Any one of the three is enough, so a room stays done after its seal has gone from the
        // inventory to the gate.
        m.done = game.has_item(m.id) || seal_placed(game, m.id) || game.is_solved(SealGate::ID);
        break;
    }
}

std::string where_from_plaza(glm::vec2 at) {
  if (std::hypot(at.x, at.y) < 8.0f) return "في الساحة";
  static const char* const DIRECTIONS[] = {"شمال", "شمال شرق", "شرق", "جنوب شرق",
                                           "جنوب", "جنوب غرب", "غرب", "شمال غرب"};
  // 0 north (-z), a quarter turn east (+x).
  const float deg = std::atan2(at.x, -at.y) * 180.0f / std::numbers::pi_v<float>;
  // The angle runs from -180 to 180, so the rounded eighth may be negative and is wrapped into
  // 0..7: (-10, 0) gives -90 degrees, -2, then 6, west. Both -4 and 4 land on south.
  const int sector = (int(std::lround(deg / 45.0f)) % 8 + 8) % 8;
  return std::string(DIRECTIONS[sector]) + " الساحة";
}

Step next_step(const Game& game, bool ending_done, const std::vector<MapMark>& marks,
               glm::vec2 player) {
  // Without a mark for the puzzle the step keeps its text and simply has no target.
  const auto at_puzzle = [&](const char* id) -> std::optional<glm::vec2> {
    if (const MapMark* m = find_mark(marks, MapMark::Kind::Puzzle, id)) return m->at;
    return std::nullopt;
  };
  if (ending_done) return {"نهاية المرحلة الأولى — شكرًا للعبك", {}};
  if (game.is_solved(SealGate::ID)) {
    const Boundary::Gate& west = Boundary::GATES[3];
    return {"ادخل بوابة الأختام غرب القرية", glm::vec2(west.door_pos.x, west.door_pos.z)};
  }
  if (!game.is_solved("cave_key")) return {story::objective(game, false), at_puzzle("cave_key")};

  // Held and placed seals are counted apart: one held and two placed make three and lead to the
  // gate, while none held falls through to the rules below.
  int held = 0, placed = 0;
  for (const char* seal : SealGate::SEAL_IDS) {
    held += game.has_item(seal) ? 1 : 0;
    placed += seal_placed(game, seal) ? 1 : 0;
  }
  // Every seal in hand or set: what is left is to place them.
  if (held > 0 && held + placed >= 3) {
    if (placed == 0) return {story::objective(game, false), at_puzzle(SealGate::ID)};
    return {"ضع ما معك من الأختام على مقاعد بوابة الأختام غرب القرية (" + HUD::_arabic_num(placed) +
                " من ٣ في مكانها)",
            at_puzzle(SealGate::ID)};
  }

  // A room standing open with its seal still in the chest.
  const MapMark* best = nullptr;
  // Shared by both searches below: the second runs only when the first found nothing, so it still
  // starts from the maximum.
  float best_d = std::numeric_limits<float>::max();
  for (const MapMark& m : marks)
    if (m.kind == MapMark::Kind::Room && !m.done && game.is_solved(m.owner) &&
        dist(m.at, player) < best_d) {
      best = &m;
      best_d = dist(m.at, player);
    }
  if (best)
    return {
        "ادخل الغرفة السرية " + where_from_plaza(best->at) + " وخذ " + best->label + " من صندوقها",
        best->at};

  // The nearest unsolved puzzle that opens a room: its steles first, then the puzzle.
  for (const MapMark& m : marks) {
    // Open rooms with a waiting seal have already returned above, so what remains here are rooms
    // whose puzzle is unsolved.
    if (m.kind != MapMark::Kind::Room || m.done || game.is_solved(m.owner)) continue;
    // Distance is measured to the puzzle, where the player must go next, not to the room it opens.
    const MapMark* p = find_mark(marks, MapMark::Kind::Puzzle, m.owner);
    if (p && dist(p->at, player) < best_d) {
      best = p;
      best_d = dist(p->at, player);
    }
  }
  if (best) {
    // One pass counts the puzzle's steles and those read, and picks the nearest unread; it stays
    // null when all are read or there are none, and the step then names the puzzle itself.
    const MapMark* stele = nullptr;
    int steles = 0, read = 0;
    float stele_d = std::numeric_limits<float>::max();
    for (const MapMark& s : marks) {
      if (s.kind != MapMark::Kind::Stele || s.owner != best->id) continue;
      ++steles;
      read += s.done ? 1 : 0;
      if (!s.done && dist(s.at, player) < stele_d) {
        stele = &s;
        stele_d = dist(s.at, player);
      }
    }
    if (stele) {
      std::string text = "اقرأ نقش " + quoted(stele->label) + " " + where_from_plaza(stele->at);
      // Progress is worth showing for several steles: with one of three read, the text ends in 1
      // of 3.
      if (steles > 1)
        text += " (نقوش " + quoted(best->label) + ": " + HUD::_arabic_num(read) + " من " +
                HUD::_arabic_num(steles) + " مقروءة)";
      return {text, stele->at};
    }
    return {"حُل لغز " + quoted(best->label) + " " + where_from_plaza(best->at) + " ليفتح غرفة سرية",
            best->at};
  }
  // Reached when no room is left to enter or open through a marked puzzle; the story's line stands
  // without a target.
  return {story::objective(game, false), {}};
}

}  // namespace game
