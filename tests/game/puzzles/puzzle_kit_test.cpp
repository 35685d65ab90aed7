/*
 * Exercises the whole set of puzzles, steles, chests and secret rooms that the fixture's SetUp has
 * already built through spawn_all. Most tests look up interaction points by their Arabic prompt,
 * fire them through use, and compare the returned Effect with what the game state, the HUD and the
 * recorded sounds should show. The rest check the order of the built nodes, solve puzzles by
 * calling their own methods, or cast rays at the steles. Some checks depend on a physics step or
 * on tree time being advanced by hand before the result is read.
 */
#include <string>
#include <vector>

#include <functional>

#include "game/puzzles/chest.h"
#include "game/puzzles/levers_puzzle.h"
#include "game/puzzles/light_disc.h"
#include "game/puzzles/mirror_beam.h"
#include "game/puzzles/number_lock.h"
#include "game/puzzles/plate_sequence.h"
#include "game/puzzles/puzzle_fixture.h"
#include "game/puzzles/stele.h"
#include "game/puzzles/symbol_dials.h"

namespace {

using namespace puzzle_test;

class PuzzleKitTest : public PuzzleFixture {
 protected:
  // What one use of a point changes, as a comparable record.
  struct Effect {
    // Growth in the number of entries, not of stacked counts: a second copy that only raised an
    // existing entry's count would show as 0 here.
    std::size_t items = 0, notes = 0;
    Strings toasts, sounds;
    bool dialog = false;
    std::string title;
  };
  // Clears leftovers, takes the sizes, fires the point once and reads what changed. It calls
  // interact directly, so the player's distance and facing play no part. The modal has to be
  // closed first: a dialog left from an earlier use would make dialog read true for a point that
  // opened nothing. Closing comes before the sounds are drained so that any sound it makes is not
  // charged to the point. The sizes are unsigned, so a use that shrank a list would give a huge
  // number.
  Effect use(game::Interactable* point) {
    hud_->close_modal();
    sounds();
    take_toasts();
    const std::size_t items = game_->inventory.size(), notes = game_->notes.size();
    point->interact(player_);
    Effect e;
    e.items = game_->inventory.size() - items;
    e.notes = game_->notes.size() - notes;
    e.toasts = take_toasts();
    e.sounds = sounds();
    e.dialog = hud_->blocking;
    e.title = hud_->modal_title();
    return e;
  }
};

TEST_F(PuzzleKitTest, SpawnAllBuildsTheTenPuzzlesUnderTheWorldInRosterOrderThenTheRooms) {
  const Strings roster = {"plates", "push", "mirror", "dials", "numbers",
                          "disc",   "maze", "levers", "seals", "cave_key"};
  ASSERT_EQ(puzzles_.size(), roster.size());
  // Filled in roster order because puzzles_ is a map sorted by id and so cannot tell in which
  // order the puzzles were built.
  std::vector<const eng::Node*> expected;
  for (const std::string& id : roster) {
    // Must stop the test on a missing id, since the [] lookups below would insert a null entry and
    // dereference it.
    ASSERT_TRUE(puzzles_.count(id)) << id;
    EXPECT_EQ(puzzles_[id]->parent(), world_) << id;
    EXPECT_FALSE(puzzles_[id]->done) << id;
    expected.push_back(puzzles_[id]);
  }
  // The last thirteen children of the world: the puzzles, then the three rooms.
  const auto& kids = world_->children();
  // Keeps the unsigned kids.size() - 13 from wrapping. With 20 children, for example, the puzzles
  // are expected at indices 7 to 16 and the rooms at 17 to 19.
  ASSERT_GE(kids.size(), 13u);
  for (std::size_t i = 0; i < 10; ++i)
    EXPECT_EQ(kids[kids.size() - 13 + i].get(), expected[i]) << i;
  EXPECT_EQ(rooms().size(), 3u);

  // Each puzzle stands at its anchor; the cave key at the anchor `key`.
  for (const auto& [id, p] : puzzles_) {
    const std::string name = id == "cave_key" ? "key" : id;
    EXPECT_TRUE(Near(p->global_position(), anchors().at(name))) << id;
  }
  EXPECT_TRUE(Near(puzzles_["cave_key"]->global_position(), {0.0f, 0.0f, -52.0f}));
}

TEST_F(PuzzleKitTest, WithoutTheGameServicesNothingIsBuilt) {
  eng::SceneTree bare;
  // The tree takes ownership of the node; root only borrows it, so it must not be used after the
  // scene is replaced at the end.
  auto* root = static_cast<eng::Node3D*>(bare.set_scene(std::make_unique<eng::Node3D>("World")));
  EXPECT_TRUE(game::PuzzleKit::spawn_all(root, anchors(), nullptr, &notices_).empty());
  EXPECT_EQ(root->child_count(), 0u);
  bare.set_scene(nullptr);
}

TEST_F(PuzzleKitTest, ASteleRecordsItsNoteOnceAndOpensItsDialogAtEveryReading) {
  game::Interactable* read = points("اقرأ", puzzles_["plates"])[0];
  const Effect first = use(read);
  EXPECT_EQ(first.notes, 1u);
  EXPECT_EQ(first.toasts, (Strings{"دليل جديد في الدفتر: ترتيب الألواح"}));
  EXPECT_TRUE(first.dialog);
  EXPECT_EQ(first.title, "ألواح الترتيب");
  EXPECT_EQ(hud_->modal_body(), game_->notes.back().body);

  // The note count staying at 0 while the dialog still opens shows that filing the note and
  // showing the text do not depend on each other.
  const Effect again = use(read);
  EXPECT_EQ(again.notes, 0u);
  EXPECT_TRUE(again.toasts.empty());
  EXPECT_TRUE(again.dialog);
  EXPECT_EQ(again.title, "ألواح الترتيب");
  EXPECT_FALSE(read->one_shot);
}

TEST_F(PuzzleKitTest, EveryPuzzleAndRoomHandsTheNoticesOnToItsSteles) {
  const std::vector<game::Interactable*> reads = points("اقرأ");
  ASSERT_EQ(reads.size(), 16u);  // one per puzzle but the key, four clues, one per room
  for (game::Interactable* read : reads) {
    const std::size_t before = notices_.dialog_titles.size();
    const Effect e = use(read);
    // Counted at every reading, so a stele that was never given the notices fails at its own turn
    // instead of matching a title left by the one before.
    ASSERT_EQ(notices_.dialog_titles.size(), before + 1);
    EXPECT_TRUE(e.dialog);
    EXPECT_EQ(e.title, notices_.dialog_titles.back());
  }
}

TEST_F(PuzzleKitTest, WithoutNoticesAPropStillFilesGivesAndSoundsButOpensNoDialog) {
  const glm::vec3 far_off{0.0f, 0.0f, 40.0f};
  // The null second argument stands where the notices would go; the fixture's own relay must
  // therefore stay empty to the end of the test.
  game::Interactable* read =
      points("اقرأ", game::stele(world_, nullptr, far_off, "نقش", "لوح", "نص"))[0];
  const Effect reading = use(read);
  EXPECT_EQ(reading.notes, 1u);
  EXPECT_TRUE(game_->has_note("لوح"));
  EXPECT_FALSE(reading.dialog);

  game::Interactable* open = points(
      "افتح الصندوق", game::chest(world_, nullptr, far_off, "relic", "أثر", "صندوق", "نص"))[0];
  const Effect opening = use(open);
  EXPECT_EQ(opening.items, 1u);
  EXPECT_EQ(opening.sounds, (Strings{"unlock 1.00 0.0"}));
  EXPECT_FALSE(opening.dialog);
  EXPECT_TRUE(notices_.dialog_titles.empty());
}

TEST_F(PuzzleKitTest, EveryChestGivesItsItemOnceAndASecondUseDoesNothing) {
  const std::vector<game::Interactable*> chests = points("افتح الصندوق");
  ASSERT_GE(chests.size(), 3u);  // the three rooms' and any a puzzle keeps
  for (game::Interactable* chest : chests) {
    auto* box = static_cast<eng::Node3D*>(chest->parent());
    EXPECT_EQ(game::lid_deg(box), 0.0f) << "shut";
    const Effect first = use(chest);
    // One new entry per chest also means that no two chests may hold the same item, because the
    // inventory carries over from one turn of the loop to the next.
    EXPECT_EQ(first.items, 1u);
    ASSERT_EQ(first.toasts.size(), 1u);
    EXPECT_EQ(first.toasts[0], "حصلت على: " + game_->inventory.back().name);
    // The chest's own sound comes first; the dialog adds the HUD's.
    ASSERT_FALSE(first.sounds.empty());
    EXPECT_EQ(first.sounds[0], "unlock 1.00 0.0");
    EXPECT_TRUE(first.dialog);

    // Its lid swings open and stays open.
    for (int i = 0; i < 40; ++i) tree_.advance(1.0 / 60.0);
    EXPECT_NEAR(game::lid_deg(box), game::CHEST_LID_OPEN_DEG, 1e-3f);

    const Effect second = use(chest);
    EXPECT_EQ(second.items, 0u);
    EXPECT_TRUE(second.toasts.empty());
    EXPECT_TRUE(second.sounds.empty());
    EXPECT_FALSE(second.dialog);
    // Catches a second copy stacked on the existing entry, which the size difference in
    // second.items would miss.
    EXPECT_EQ(game_->inventory.back().count, 1);
    EXPECT_NEAR(game::lid_deg(box), game::CHEST_LID_OPEN_DEG, 1e-3f);
  }
}

TEST_F(PuzzleKitTest, AChestWhoseItemIsHeldIsSpentWithoutGivingAnything) {
  game::SecretRoom* first = rooms()[0];
  // Added under the id this room's chest gives, so that the chest finds it already held.
  game_->add_item("seal_a", "ختم الشمس");
  game::Interactable* chest = points("افتح الصندوق", first)[0];
  const Effect held = use(chest);
  EXPECT_EQ(held.items, 0u);
  EXPECT_TRUE(held.sounds.empty());
  EXPECT_FALSE(held.dialog);
  EXPECT_TRUE(chest->used);
  // Lost and back: the spent chest still gives nothing.
  game_->remove_item("seal_a");
  EXPECT_EQ(use(chest).items, 0u);
  EXPECT_FALSE(game_->has_item("seal_a"));
}

TEST_F(PuzzleKitTest, PuzzlesWithoutALookOfTheirOwnLightALampAtTheSolve) {
  struct Row {
    const char* id;
    std::function<void(game::Puzzle&)> solve;
  };
  const Row rows[] = {
      {"mirror",
       [](game::Puzzle& p) {
         auto& m = dynamic_cast<game::MirrorBeam&>(p);
         m.turn_mirror(0);
         m.turn_mirror(1);
       }},
      {"dials",
       [](game::Puzzle& p) {
         auto& d = dynamic_cast<game::SymbolDials&>(p);
         // Dial 0 turns once and dial 2 twice; dial 1 already stands right.
         for (int i : {0, 2, 2}) d.cycle_dial(i);
       }},
      {"numbers",
       [](game::Puzzle& p) {
         auto& n = dynamic_cast<game::NumberLock&>(p);
         // Each wheel is stepped as many times as its code digit, which works because the wheels
         // start at 0.
         for (int i = 0; i < 4; ++i)
           for (int k = 0; k < game::NumberLock::CODE[std::size_t(i)]; ++k) n.cycle_wheel(i);
       }},
      {"disc",
       [](game::Puzzle& p) {
         for (int k = 0; k < 3; ++k) dynamic_cast<game::LightDisc&>(p).turn_statue();
       }},
      {"levers",
       [](game::Puzzle& p) {
         auto& l = dynamic_cast<game::LeversPuzzle&>(p);
         l.toggle_lever(0);
         l.toggle_lever(2);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    game::Puzzle& p = *puzzles_.at(row.id);
    ASSERT_NE(p.lamp, nullptr);
    // Read before solving, because some lamps are parts that already glow, and for those only a
    // rise in energy can show the change.
    const bool glowing_before = p.lamp->material->emission_enabled;
    const float energy_before = p.lamp->material->emission_energy;
    EXPECT_FALSE(p.lamp_lit());
    row.solve(p);
    step();  // the beam and the light are checked in the physics step
    ASSERT_TRUE(p.done);
    EXPECT_TRUE(p.lamp_lit());
    ASSERT_TRUE(p.lamp->material->emission_enabled);
    // A dull lamp comes alight; a part that glowed already glows brighter.
    if (glowing_before) {
      EXPECT_GT(p.lamp->material->emission_energy, energy_before + 1.0f);
    }
  }
}

TEST_F(PuzzleKitTest, TheDialsAndLeversStelesAreNotHiddenBehindTheirWalls) {
  // Seen from the puzzle's side of its wall, 3 m out and at a camera's height, straight before
  // the stele: every part of its carved line is in sight.
  struct Row {
    const char* id;
    float wall_front;  // the wall's -z face in the puzzle's frame
  };
  for (const Row& row : {Row{"dials", -0.4f}, Row{"levers", -0.35f}}) {
    SCOPED_TRACE(row.id);
    game::Puzzle& p = *puzzles_.at(row.id);
    const auto reads = points("اقرأ", &p);
    ASSERT_EQ(reads.size(), 1u);
    const auto* stele = static_cast<const eng::Node3D*>(reads[0]->parent());
    const glm::vec3 text = world_of(*stele, {0.0f, 1.25f, -0.22f});
    // Level with the middle of the text in x, so the view is square to the wall. For the dials the
    // eye stands 0.4 + 3.0 = 3.4 m toward -z from the puzzle's origin. The offset is added along
    // the world's z, so it relies on the puzzle not being turned.
    const glm::vec3 eye{text.x, 2.6f, p.global_position().z + row.wall_front - 3.0f};
    eng::QueryFilter filter;
    filter.mask = game::LAYER_WORLD;
    // Both ends and the middle of the line, since a dial or lever standing in front could cover
    // just one part of it.
    for (float dx : {-0.5f, 0.0f, 0.5f}) {
      const glm::vec3 at = text + glm::vec3(dx, 0.0f, 0.0f);
      EXPECT_FALSE(physics_.intersect_ray(eye, at, filter)) << "hidden at " << dx;
    }
  }
}

}  // namespace
