// Behind a dialog the scene is drawn once, kept while the camera and the size stand still, and a
// frame with nothing new is left out altogether.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/painter/frame_painter.h"

namespace {

using Scene = eng::FramePainter::Scene;

TEST(SceneHold, KeepsTheSceneOnlyWhileTheCameraAndTheSizeStandStill) {
  eng::SceneHold hold;
  const glm::mat4 view{1.0f};
  const glm::mat4 nudged = glm::translate(view, {0.0f, 0.0f, 0.5f * eng::SceneHold::STILL_CAMERA});
  const glm::mat4 moved = glm::translate(view, {0.0f, 2.0f * eng::SceneHold::STILL_CAMERA, 0.0f});
  struct Frame {
    bool held;
    glm::mat4 view;
    int width;
    Scene want;
  };
  const Frame frames[] = {
      {false, view, 64, Scene::Draw},         // play: drawn as usual
      {true, view, 64, Scene::DrawAndKeep},   // a dialog opens: drawn and kept
      {true, view, 64, Scene::Kept},          // nothing moved
      {true, nudged, 64, Scene::Kept},        // within the still margin
      {true, moved, 64, Scene::DrawAndKeep},  // the camera glides
      {true, moved, 64, Scene::Kept},
      {true, moved, 80, Scene::DrawAndKeep},  // the window resized
      {false, moved, 80, Scene::Draw},        // the dialog closed
      {true, moved, 80, Scene::DrawAndKeep},  // a new dialog keeps nothing from the last
  };
  for (std::size_t i = 0; i < std::size(frames); ++i) {
    const Frame& f = frames[i];
    EXPECT_EQ(hold.next(f.held, f.view, f.width, 48), f.want) << "frame " << i;
  }
}

TEST(SceneHold, LeavesOutOnlyAKeptFrameWithTheSceneAndAnUnchangedInterface) {
  EXPECT_TRUE(eng::SceneHold::skip(Scene::Kept, false, true));
  EXPECT_FALSE(eng::SceneHold::skip(Scene::Kept, true, true)) << "the interface changed";
  EXPECT_FALSE(eng::SceneHold::skip(Scene::Kept, false, false)) << "no scene kept yet";
  EXPECT_FALSE(eng::SceneHold::skip(Scene::DrawAndKeep, false, true));
  EXPECT_FALSE(eng::SceneHold::skip(Scene::Draw, false, true));
}

}  // namespace
