// What a first-time player can find: what can be used nearby and has not been sparkles, on the
// face turned to him, until it is used or its puzzle solved; every stele carries its words on
// both faces and a mark on each end.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/nodes.h"
#include "game/player/interactable.h"
#include "game/puzzles/glints.h"
#include "game/puzzles/levers_puzzle.h"
#include "game/puzzles/stele.h"
#include "game/session/session_fixture.h"

namespace session_test {
namespace {

class FindThingsTest : public SessionFixture {
 protected:
  game::Glints& glints() { return s().glints(); }
  bool glinting(const game::Interactable* p) {
    const auto& on = glints().shown();
    return std::find(on.begin(), on.end(), p) != on.end();
  }
  // The point at that place in the world.
  game::Interactable* point_at(const glm::vec3& at) {
    for (eng::Node* n : h().tree().tagged(game::Interactable::TAG))
      if (auto* p = dynamic_cast<game::Interactable*>(n);
          p && glm::distance(p->global_position(), at) < 0.05f)
        return p;
    return nullptr;
  }
  // The sparkle's place for that point, from the glints' own meshes.
  const eng::MeshInstance3D* spark_of(std::size_t i) {
    std::vector<const eng::MeshInstance3D*> on;
    for (const auto& c : glints().children())
      if (auto* m = dynamic_cast<const eng::MeshInstance3D*>(c.get()); m && m->visible())
        on.push_back(m);
    return i < on.size() ? on[i] : nullptr;
  }
};

TEST_F(FindThingsTest, WhatCanBeUsedNearbySparklesUntilUsedOrSolved) {
  launch();
  new_game_and_settle();
  auto& levers = dynamic_cast<game::LeversPuzzle&>(*s().puzzles().at("levers"));
  game::Interactable* stele = point_at({-8.7f, 1.0f, 9.8f});
  game::Interactable* middle = point_at({-13.0f, 1.2f, 7.55f});
  ASSERT_NE(stele, nullptr);
  ASSERT_NE(middle, nullptr);

  // Far off (the spawn) none of them glints.
  EXPECT_FALSE(glinting(stele));
  EXPECT_FALSE(glinting(middle));

  // Before the levers: the levers and their stele, nearest first, at most MOST.
  h().teleport({-11.0f, 0.05f, 5.6f}, 0.0f);
  h().frames(30);
  EXPECT_TRUE(glinting(stele));
  EXPECT_TRUE(glinting(middle));
  EXPECT_LE(glints().shown().size(), game::Glints::MOST);
  const glm::vec3 soles = player().global_position();
  for (std::size_t i = 1; i < glints().shown().size(); ++i)
    EXPECT_LE(glm::distance(glints().shown()[i - 1]->global_position(), soles),
              glm::distance(glints().shown()[i]->global_position(), soles));

  // The stele's sparkle stands on its face toward him, not inside the slab.
  h().teleport({-8.7f, 0.05f, 8.2f}, 0.0f);
  h().frames(5);
  ASSERT_FALSE(glints().shown().empty());
  ASSERT_EQ(glints().shown()[0], stele);
  const eng::MeshInstance3D* spark = spark_of(0);
  ASSERT_NE(spark, nullptr);
  const glm::vec3 at = spark->global_position();
  EXPECT_LT(at.z, 9.8f - 0.15f) << "before the slab's near face";
  EXPECT_GT(at.z, 9.8f - 0.4f);

  // A pulled lever no longer glints; the others do until the puzzle is solved.
  h().teleport({-13.0f, 0.05f, 6.0f}, 0.0f);
  h().frames(20);
  h().face(-13.0f, 7.55f);
  ASSERT_EQ(player().interact_target.get(), middle);
  ASSERT_TRUE(player().try_interact());
  h().frames(2);
  EXPECT_FALSE(glinting(middle));
  EXPECT_TRUE(glinting(point_at({-15.2f, 1.2f, 7.55f})));
  levers.toggle_lever(0);
  levers.toggle_lever(1);  // back to down: the code is the first and the third up
  levers.toggle_lever(2);
  h().frames(40);
  ASSERT_TRUE(levers.done);
  EXPECT_FALSE(glinting(point_at({-15.2f, 1.2f, 7.55f})));
  EXPECT_FALSE(glinting(stele)) << "its stele belongs to the solved puzzle";
}

// A stele read before a Continue is in the notebook, and does not glint as if unread.
TEST_F(FindThingsTest, ASteleReadBeforeAContinueDoesNotGlint) {
  launch();
  new_game_and_settle();
  game::Interactable* point = point_at({-8.7f, 1.0f, 9.8f});
  ASSERT_NE(point, nullptr);
  const auto* stele = dynamic_cast<const game::Stele*>(point->parent());
  ASSERT_NE(stele, nullptr);
  const std::string note = stele->note_title;

  write_save({-8.7f, 0.05f, 8.2f}, 0.0f);
  eng::Json j = saved();
  j["notes"] = eng::Json::array({{{"title", note}, {"body", "..."}}});
  write_text(save_path(), eng::dump_json(j));
  launch();
  ASSERT_TRUE(h().press(CONTINUE));
  h().frames(30);
  ASSERT_TRUE(state().has_note(note));
  point = point_at({-8.7f, 1.0f, 9.8f});
  ASSERT_NE(point, nullptr);
  EXPECT_FALSE(glinting(point));
  EXPECT_FALSE(glints().shown().empty()) << "the levers beside it still glint";
}

TEST_F(FindThingsTest, EverySteleShowsItsWordsOnBothFacesAndAMarkOnEachEnd) {
  launch();
  new_game_and_settle();
  int steles = 0;
  std::vector<eng::Node*> todo{&h().tree().root()};
  while (!todo.empty()) {
    eng::Node* n = todo.back();
    todo.pop_back();
    for (const auto& c : n->children()) todo.push_back(c.get());
    if (n->name() != "Stele") continue;
    ++steles;
    std::vector<const eng::Label3D*> signs;
    int marks = 0;
    for (const auto& c : n->children()) {
      if (auto* l = dynamic_cast<const eng::Label3D*>(c.get())) signs.push_back(l);
      if (auto* m = dynamic_cast<const eng::MeshInstance3D*>(c.get());
          m && std::abs(m->position().x) > 0.6f)
        ++marks;
    }
    ASSERT_EQ(signs.size(), 2u);
    EXPECT_EQ(signs[0]->text(), signs[1]->text());
    // One before each broad face, each turned to read from its own side: their normals (+z of
    // the sign) point away from each other, each out of the slab.
    const glm::vec3 a = signs[0]->position(), b = signs[1]->position();
    EXPECT_LT(a.z * b.z, 0.0f);
    for (const eng::Label3D* l : signs) {
      const glm::vec3 out = glm::mat3(l->transform()) * glm::vec3(0.0f, 0.0f, 1.0f);
      EXPECT_GT(out.z * l->position().z, 0.0f) << l->text();
    }
    EXPECT_EQ(marks, 2);
  }
  EXPECT_GE(steles, 13);
}

}  // namespace
}  // namespace session_test
