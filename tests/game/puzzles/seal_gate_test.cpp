#include "game/puzzles/seal_gate.h"

#include <array>

#include "engine/render/material.h"
#include "game/player/interactable.h"
#include "game/player/player.h"
#include "game/puzzles/puzzle_kit.h"
#include "game/puzzles/puzzle_world_fixture.h"
#include "game/state/game.h"

namespace puzzle_world_test {
namespace {

const glm::vec3 SEALS{-30.0f, 0.0f, 0.0f};
const std::array<const char*, 3> SEAL_IDS = {"seal_a", "seal_b", "seal_c"};
const std::array<const char*, 3> SEAL_NAMES = {"ختم الشمس", "ختم القمر", "ختم النجمة"};
const char* REFUSAL = "لا تملك هذا الختم بعد";

class SealGateTest : public PuzzleFixture {
 protected:
  void SetUp() override {
    PuzzleFixture::SetUp();
    gate = spawn<game::SealGate>(SEALS);
    take_sounds();
  }
  void give(int i) { game_->add_item(SEAL_IDS[std::size_t(i)], SEAL_NAMES[std::size_t(i)]); }
  bool gold(int i) const {
    const eng::MaterialRef& m = gate->pedestals[std::size_t(i)].slot->material;
    return m->emission_enabled && m->emission == game::PuzzleKit::GOLD &&
           m->emission_energy == 2.0f;
  }
  game::SealGate* gate = nullptr;
};

TEST_F(SealGateTest, ThreeSealsInAnyOrderSolveAtTheThird) {
  const std::array<std::array<int, 3>, 3> orders = {{{0, 1, 2}, {2, 0, 1}, {1, 2, 0}}};
  for (const auto& order : orders) {
    world_->remove_child(gate);
    game_->new_game();
    gate = spawn<game::SealGate>(SEALS);
    for (int i = 0; i < 3; ++i) give(i);
    take_sounds();
    take_toasts();

    for (int k = 0; k < 3; ++k) {
      EXPECT_FALSE(gate->done) << "before seal " << k;
      // Through the pedestal's own point, as the player uses it.
      gate->points[std::size_t(order[std::size_t(k)])]->interact(player_);
      EXPECT_EQ(gate->placed, k + 1);
    }
    EXPECT_TRUE(gate->done);
    EXPECT_TRUE(game_->is_solved("seals"));
    EXPECT_EQ(game_->xp, 120);
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(gold(i)) << "slot " << i;
      EXPECT_FALSE(game_->has_item(SEAL_IDS[std::size_t(i)]));
    }
    // Three unlocks and no sound of the solve's own; the west gate sinks on the first solve only.
    Strings sounds = take_sounds();
    if (&order == &orders[0]) {
      ASSERT_FALSE(sounds.empty());
      EXPECT_EQ(sounds.back(), "door 0.85 -4.0") << "the west gate opens on the solve";
      sounds.pop_back();
    }
    EXPECT_EQ(sounds, (Strings{"unlock 1.00 0.0", "unlock 1.00 0.0", "unlock 1.00 0.0"}));
    EXPECT_EQ(take_toasts(), Strings{"لغز محلول: بوابة الأختام"});
  }
}

TEST_F(SealGateTest, APedestalRefusesWithoutItsOwnSeal) {
  // Holding the other two seals does not help pedestal 1; holding nothing does not either.
  give(0);
  give(2);
  take_toasts();
  gate->place_seal(1);
  EXPECT_EQ(take_toasts(), Strings{REFUSAL});
  EXPECT_EQ(take_sounds(), Strings{"wrong 0.90 -8.0"});
  EXPECT_EQ(gate->placed, 0);
  EXPECT_FALSE(gate->pedestals[1].filled);
  EXPECT_FALSE(gold(1));
  EXPECT_TRUE(game_->has_item("seal_a"));
  EXPECT_TRUE(game_->has_item("seal_c"));

  // With only its own seal, pedestal 1 refuses nothing, and keeps the others' seals apart.
  game_->remove_item("seal_a");
  game_->remove_item("seal_c");
  give(1);
  take_toasts();
  gate->place_seal(0);
  EXPECT_EQ(take_toasts(), Strings{REFUSAL});
  EXPECT_TRUE(game_->has_item("seal_b")) << "a refusal keeps the seal held";
  take_sounds();
  gate->place_seal(1);
  EXPECT_TRUE(gold(1));
  EXPECT_FALSE(game_->has_item("seal_b"));
  EXPECT_EQ(take_sounds(), Strings{"unlock 1.00 0.0"});
}

TEST_F(SealGateTest, AFilledPedestalAndASolvedGateIgnoreUse) {
  give(0);
  give(0);  // two of the same seal: the filled seat still takes only one
  gate->place_seal(0);
  take_sounds();
  take_toasts();
  gate->place_seal(0);
  EXPECT_EQ(gate->placed, 1);
  EXPECT_EQ(game_->item_count("seal_a"), 1);
  EXPECT_TRUE(take_sounds().empty());
  EXPECT_TRUE(take_toasts().empty());

  give(1);
  give(2);
  gate->place_seal(1);
  gate->place_seal(2);
  ASSERT_TRUE(gate->done);
  take_sounds();
  take_toasts();
  // After the solve no pedestal answers, not even with a refusal.
  for (int i = 0; i < 3; ++i) gate->place_seal(i);
  EXPECT_TRUE(take_sounds().empty());
  EXPECT_TRUE(take_toasts().empty());
  EXPECT_EQ(game_->item_count("seal_a"), 1);
}

TEST_F(SealGateTest, ThePlayerPlacesTheSealOnThePedestalInFront) {
  const glm::vec3 want[3] = {{-33.4f, 0.0f, 1.4f}, {-30.0f, 0.0f, 1.4f}, {-26.6f, 0.0f, 1.4f}};
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(
        Near(static_cast<eng::Node3D*>(gate->points[std::size_t(i)]->parent())->global_position(),
             want[i]));
  give(1);
  // South of the middle seat, looking north at the wall.
  stand_at({-30.0f, 0.0f, 3.2f}, glm::pi<float>());
  step();
  ASSERT_EQ(player_->interact_target.get(), gate->points[1]);
  EXPECT_EQ(player_->interact_target->prompt, "ضع الختم");
  EXPECT_TRUE(player_->try_interact());
  EXPECT_TRUE(gate->pedestals[1].filled);
  EXPECT_EQ(gate->placed, 1);
}

// Each seat carries the mark of the seal it takes on the face the player comes up to: the sun a
// disc with eight rays, the moon a crescent (a disc half covered by one of bare stone), the star
// five points.
TEST_F(SealGateTest, EachSeatIsCarvedWithTheMarkOfItsSeal) {
  struct Want {
    int rays, discs;
  };
  const Want wants[] = {{8, 1}, {0, 2}, {5, 1}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    auto* seat = gate->find_child("Pedestal" + std::to_string(i));
    ASSERT_NE(seat, nullptr);
    auto* mark = dynamic_cast<eng::Node3D*>(seat->find_child("SealMark"));
    ASSERT_NE(mark, nullptr);
    int rays = 0, discs = 0;
    for (const auto& c : mark->children()) {
      rays += c->name() == "Ray" ? 1 : 0;
      discs += c->name() == "Disc" ? 1 : 0;
    }
    EXPECT_EQ(rays, wants[i].rays);
    EXPECT_EQ(discs, wants[i].discs);
    // On the seat's front face, toward the seats' approach (+z), at the height of a hand.
    EXPECT_NEAR(mark->position().z, 0.6f, 0.02f);
    EXPECT_GT(mark->position().y, 0.3f);
    EXPECT_LT(mark->position().y, 1.0f);
  }
  // The moon's covering disc is the seat's own stone.
  auto* moon = gate->find_child("Pedestal1")->find_child("SealMark");
  const auto* cover = dynamic_cast<const eng::MeshInstance3D*>(moon->child(1));
  ASSERT_NE(cover, nullptr);
  const auto* seat =
      dynamic_cast<const eng::MeshInstance3D*>(gate->find_child("Pedestal1")->child(0)->child(1));
  ASSERT_NE(seat, nullptr);
  EXPECT_EQ(cover->material, seat->material);
}

}  // namespace
}  // namespace puzzle_world_test
