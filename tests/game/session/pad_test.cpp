// The gamepad's sticks: the dead zone and the rescale beyond it.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/geometric.hpp>

#include "game/session/pad.h"

namespace {

// Feeds raw stick positions through pad_stick, checks the length and direction that come back,
// then looks up buttons and an axis by name.
TEST(PadStick, DeadZoneThenRescaledToFullTilt) {
  struct Case {
    glm::vec2 raw;
    float length;
  };
  const float dz = game::PAD_DEAD_ZONE;
  // Halfway from the dead zone's edge to full tilt gives (dz + (1 - dz) / 2 - dz) / (1 - dz) =
  // 0.5; the corner, 1.41 long, is capped at 1, and a NaN axis zeroes the whole stick.
  for (const Case& c :
       {Case{{0.0f, 0.0f}, 0.0f}, Case{{dz * 0.99f, 0.0f}, 0.0f}, Case{{0.12f, 0.12f}, 0.0f},
        Case{{0.0f, -(dz + (1 - dz) / 2)}, 0.5f}, Case{{1.0f, 0.0f}, 1.0f},
        Case{{1.0f, 1.0f}, 1.0f}, Case{{NAN, 0.5f}, 0.0f}}) {
    SCOPED_TRACE(testing::Message() << c.raw.x << ", " << c.raw.y);
    const glm::vec2 v = game::pad_stick(c.raw);
    EXPECT_NEAR(glm::length(v), c.length, 1e-5f);
    // A zero vector has no direction, and normalizing it would divide by zero.
    if (c.length > 0) {
      EXPECT_NEAR(glm::dot(glm::normalize(v), glm::normalize(c.raw)), 1.0f, 1e-5f)
          << "keeps its way";
    }
  }
  EXPECT_FALSE(game::pad_button_named("z"));
  EXPECT_EQ(game::pad_button_named("dpad_left"), game::PadButton::DpadLeft);
  EXPECT_EQ(game::pad_axis_named("trigger_right"), game::PadAxis::TriggerRight);
}

}  // namespace
