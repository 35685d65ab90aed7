#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render/internal/label_atlas.h"
#include "engine/render/nodes.h"
#include "render_fixture.h"

namespace {

using eng::Camera3D;
using eng::Node;

const glm::vec3 SAND{0.75f, 0.62f, 0.45f};

class RenderScene : public RenderFixture {};

// A sunlit yard at dusk: sand ground, one tall box, the sky.
struct Yard {
  eng::SceneTree tree;
  Node& root = tree.root();
  Camera3D* camera = nullptr;

  Yard() {
    desert_dusk(root.add<eng::WorldEnvironment>()->environment);
    desert_sun(root);
    add_box(root, {0, -0.5f, 0}, {80, 1, 80}, flat(SAND, 0.95f));
    add_box(root, {0, 1.5f, 0}, {2, 3, 2}, flat({0.6f, 0.45f, 0.32f}));
    // From the south-west, looking at the box across the ground its shadow falls on, with the
    // sky above.
    camera = add_camera(root, {-11, 4, 9}, -12.0f, -45.0f);
  }
};

TEST_F(RenderScene, DuskSkyIsBluerAtTheTopAndTheBoxShadowsTheSand) {
  Yard yard;
  renderer().settings.msaa_samples = 4;  // the multisampled path draws the same picture
  shoot(yard.root, "render_yard");
  EXPECT_EQ(renderer().stats().msaa_samples, 4);

  // The sky: the top row against just above the horizon.
  const glm::vec2 horizon =
      project(*yard.camera, yard.camera->position() + glm::vec3(1e4f, 0, -1e4f));
  const glm::vec3 top = at(width() / 2, 4);
  const glm::vec3 low = at(width() / 2, int(horizon.y) - 8);
  EXPECT_GT(top.b - top.r, low.b - low.r + 0.15f)
      << "top " << top.r << "," << top.b << " low " << low.r << "," << low.b;

  // The shadow of the box's middle falls north-west of it; south-west of it the sun shines.
  const glm::vec3 shaded = at(project(*yard.camera, {-2.0f, 0, -1.5f}), 3);
  const glm::vec3 lit = at(project(*yard.camera, {-2.0f, 0, 2.5f}), 3);
  EXPECT_LT(luma(shaded), 0.7f * luma(lit)) << "shaded " << luma(shaded) << " lit " << luma(lit);
  // Sunlit sand stays warm: more red than green, more green than blue.
  EXPECT_GT(lit.r, lit.g);
  EXPECT_GT(lit.g, lit.b + 0.05f);
  EXPECT_GT(luma(lit), 0.45f);  // not a grey murk
}

// Boxes of one batch one behind the other, the far one first in the scene (so first in its
// batch): shaded near to far alone, the far box's pixels are shaded again by the near one's.
// The depth drawn first leaves each pixel to the surface that shows there, in the same picture.
TEST_F(RenderScene, TheDepthDrawnFirstShadesEachPixelOnceForTheSamePicture) {
  Yard yard;
  const eng::MaterialRef clay = flat({0.5f, 0.4f, 0.3f});
  for (int i = 0; i < 4; ++i) {
    const float t = 0.7f - 0.15f * float(i);  // far to near along the view, all within 10 m
    const glm::vec3 aside = 0.5f * float(i) * glm::vec3(0.66f, 0, 0.75f);  // each partly seen
    add_box(yard.root, glm::vec3(-11, 4, 9) + t * glm::vec3(9, -3, -8) + aside, {1.5f, 1.5f, 1.5f},
            clay);
  }
  auto counts = [&](bool prepass) {
    renderer().settings.depth_prepass = prepass;
    renderer().settings.count_overdraw = true;
    shoot(yard.root, prepass ? "render_overdraw_prepass" : "render_overdraw");
    renderer().settings.count_overdraw = false;
    std::array<int, 4> n{};  // pixels shaded 0, 1, 2, 3 or more times
    for (std::size_t i = 0; i < pixels().size(); i += 4) ++n[std::min<std::size_t>(pixels()[i], 3)];
    return n;
  };
  const std::array<int, 4> before = counts(false), after = counts(true);
  EXPECT_GT(before[2] + before[3], 2000) << "the boxes overlap on screen";
  EXPECT_EQ(after[2] + after[3], 0);
  EXPECT_EQ(after[1], before[1] + before[2] + before[3]) << "the same pixels covered";

  renderer().settings.depth_prepass = false;
  shoot(yard.root, "render_prepass_off");
  const std::vector<std::uint8_t> off = pixels();
  renderer().settings.depth_prepass = true;
  shoot(yard.root, "render_prepass_on");
  int differ = 0;
  for (std::size_t i = 0; i < off.size(); ++i)
    differ += std::abs(int(off[i]) - int(pixels()[i])) > 1;
  EXPECT_EQ(differ, 0) << "the same depth in both passes: no surface lost to its own depth";
}

TEST_F(RenderScene, EqualBoxesWithSeparatelyMadeEqualMaterialsCostOneBatch) {
  eng::SceneTree tree;
  Node& root = tree.root();
  desert_sun(root);
  for (int i = 0; i < 24; ++i) {
    // Every box its own material object, all of one value, and boxes of several sizes.
    auto window = std::make_shared<eng::Material>();
    window->albedo = {1.0f, 0.7f, 0.35f, 1.0f};
    window->emission_enabled = true;
    window->emission = {1.0f, 0.7f, 0.35f};
    window->emission_energy = 2.0f;
    const float a = float(i) * 0.2618f;
    add_box(root, {6 * std::sin(a), 1, -6 * std::cos(a)}, {0.5f + 0.1f * float(i % 3), 1, 0.3f},
            window);
  }
  add_camera(root, {0, 12, 0}, -89.0f);
  shoot(root, "render_instancing", 320, 180);
  const eng::RenderStats& s = renderer().stats();
  EXPECT_EQ(s.batches, 1);
  EXPECT_EQ(s.instances, 24);
  EXPECT_EQ(s.shadow_draw_calls, 1);
  EXPECT_EQ(s.materials, 1);
  EXPECT_EQ(s.meshes, 1);
  // Shadow, boxes, the sky's colour table (made on the first frame), sky, the glowing boxes'
  // halos, the copy to the target.
  EXPECT_EQ(s.draw_calls, 6);
  EXPECT_EQ(s.glows, 24);

  // One material of another value is a batch of its own.
  add_box(root, {0, 1, 0}, {1, 1, 1}, flat({0.2f, 0.2f, 0.2f}));
  shoot(root, "render_instancing_2", 320, 180);
  EXPECT_EQ(renderer().stats().batches, 2);
}

// Columns of surfaces, each column its own colour and one of three meshes (so each its own
// batch of two), two tinted panes over them and a sign. Every draw must find its own instances,
// wherever culling puts them in the frame's records, and no draw points an attribute.
TEST_F(RenderScene, EachDrawFindsItsOwnInstancesAndSteadyFramesPointNoAttribute) {
  const std::array<glm::vec3, 6> colours = {glm::vec3{1, 0, 0}, {0, 1, 0}, {0, 0, 1},
                                            {1, 1, 0},          {1, 0, 1}, {0, 1, 1}};
  const std::array<eng::PrimitiveMesh, 3> shapes = {eng::PrimitiveMesh::box({1, 1, 1}),
                                                    eng::PrimitiveMesh::sphere(0.6f, 1.2f),
                                                    eng::PrimitiveMesh::cylinder(0.5f, 0.5f, 1)};
  auto glowing = [](const glm::vec3& c, bool transparent) {
    auto m = std::make_shared<eng::Material>();
    m->albedo = glm::vec4(c, transparent ? 0.85f : 1.0f);
    m->emission_enabled = true;
    m->emission = c;
    m->transparent = transparent;
    return m;
  };
  eng::SceneTree tree;
  Node& root = tree.root();
  eng::DirectionalLight3D* sun = desert_sun(root);
  struct Expect {
    glm::vec3 at;
    std::size_t colour;
  };
  std::vector<Expect> expected;
  for (std::size_t c = 0; c < colours.size(); ++c) {
    const eng::MaterialRef m = glowing(colours[c], false);
    for (float y : {-1.0f, 1.0f}) {
      const glm::vec3 p(-7.5f + 3.0f * float(c), y, -10.0f);
      auto* n = root.add<eng::MeshInstance3D>();
      n->mesh = shapes[c % shapes.size()];
      n->material = m;
      n->set_position(p);
      expected.push_back({p + glm::vec3(0, 0, 0.5f), c});
    }
  }
  for (std::size_t c : {0u, 2u}) {  // panes in front of nothing, above the columns
    const glm::vec3 p(c == 0 ? -3.0f : 3.0f, 3.5f, -9.0f);
    add_box(root, p, {2, 1, 0.1f}, glowing(colours[c], true));
    expected.push_back({p, c});
  }
  auto* sign = root.add<eng::Label3D>();
  sign->font_path = ARABIC_FONT;
  sign->set_text("شمس");
  sign->set_position({0, -3.0f, -9.0f});
  Camera3D* cam = add_camera(root, {0, 0, 4}, 0.0f, 0.0f, 60.0f);

  auto expect_own_colours = [&](const std::string& when) {
    int seen = 0;
    for (const Expect& e : expected) {
      glm::vec2 px;
      const auto m = eng::camera_matrices(*cam, float(width()) / float(height()));
      if (!eng::project_to_pixel(m, e.at, width(), height(), px) || px.x < 8 ||
          px.x > float(width() - 8))
        continue;
      ++seen;
      const glm::vec3 got = at(px, 1);
      std::size_t nearest = 0;
      for (std::size_t c = 1; c < colours.size(); ++c)
        if (glm::length(got - colours[c]) < glm::length(got - colours[nearest])) nearest = c;
      EXPECT_EQ(nearest, e.colour) << when << ": the surface at " << e.at.x << ", " << e.at.y
                                   << " shows " << got.r << "," << got.g << "," << got.b;
    }
    return seen;
  };

  shoot(root, "render_own_instances", 640, 360);
  EXPECT_GT(renderer().stats().attribute_specs, 0) << "the meshes went up, pointing theirs";
  EXPECT_EQ(expect_own_colours("all in view"), int(expected.size()));

  // Turned right: the left columns drop out of the view, so every batch's instances start
  // elsewhere in the frame's records. The sun sinks a little, so that the shadow map (kept while
  // the view only turns) is drawn again from the new records too.
  cam->set_rotation({0, glm::radians(-25.0f), 0});
  sun->set_rotation({glm::radians(-38.0f), glm::radians(38.0f), 0.0f});
  shoot(root, "render_own_instances_turned", 640, 360);
  const eng::RenderStats& s = renderer().stats();
  EXPECT_GT(s.labels, 0);
  EXPECT_GT(s.shadow_draw_calls, 0);
  EXPECT_EQ(s.attribute_specs, 0);
  EXPECT_EQ(s.uploads, 2) << "the frame's instances and its camera, nothing else";
  const int seen = expect_own_colours("turned");
  EXPECT_GT(seen, 2);
  EXPECT_LT(seen, int(expected.size()));

  shoot(root, "render_own_instances_still", 640, 360);  // nothing moved
  EXPECT_EQ(renderer().stats().attribute_specs, 0);
  EXPECT_EQ(renderer().stats().uploads, 0) << "the frame's records are those that went up last";
}

TEST_F(RenderScene, TransparentSurfacesBlendFarToNear) {
  eng::SceneTree tree;
  Node& root = tree.root();
  auto glass = [](const glm::vec3& c) {
    auto m = std::make_shared<eng::Material>();
    m->albedo = glm::vec4(c, 0.8f);
    m->emission_enabled = true;  // bright enough to read without lights
    m->emission = c;
    m->transparent = true;
    return m;
  };
  // Added near first, so that tree order alone would draw them the wrong way round.
  add_box(root, {0, 0, -4}, {2, 2, 0.1f}, glass({0, 0, 1}));
  add_box(root, {0, 0, -8}, {2, 2, 0.1f}, glass({1, 0, 0}));
  auto* cam = add_camera(root, {0, 0, 0}, 0.0f);
  shoot(root, "render_transparent", 320, 180);
  const glm::vec3 c = at(project(*cam, {0, 0, -4}));
  EXPECT_GT(c.b, c.r + 0.2f) << "the near blue pane must lie over the far red one: " << c.r << ", "
                             << c.b;
  EXPECT_GT(c.r, 0.05f);  // and the red one shows through it
}

TEST_F(RenderScene, PointAndSpotLightsLightTheirOwnGround) {
  eng::SceneTree tree;
  Node& root = tree.root();
  auto& env = root.add<eng::WorldEnvironment>()->environment;
  env.ambient_energy = 0.0f;
  env.tonemap_filmic = true;
  add_box(root, {0, -0.5f, 0}, {80, 1, 60}, flat({0.7f, 0.7f, 0.7f}));
  // 45 lamps 6 m apart, each reaching 4 m: more than any one place's list could hold at once
  // if the lists were not made per place.
  std::vector<glm::vec3> lamps;
  for (int z = 0; z < 5; ++z) {
    for (int x = 0; x < 9; ++x) {
      auto* l = root.add<eng::OmniLight3D>();
      const glm::vec3 p(-24.0f + 6.0f * float(x), 1.0f, -12.0f + 6.0f * float(z));
      l->set_position(p);
      l->range = 4.0f;
      l->energy = 2.0f;
      lamps.push_back(p);
    }
  }
  // A spot light straight down, south of the lamps.
  auto* spot = root.add<eng::SpotLight3D>();
  spot->set_position({0, 6, 18});
  spot->set_rotation({glm::radians(-90.0f), 0, 0});
  spot->range = 10.0f;
  spot->angle_deg = 10.0f;
  spot->energy = 4.0f;
  auto* cam = add_camera(root, {0, 40, 0}, -90.0f, 0.0f, 60.0f);
  shoot(root, "render_lights");
  EXPECT_EQ(renderer().stats().lights, 46);
  for (const glm::vec3& p : lamps) {
    const float under = luma(at(project(*cam, {p.x, 0, p.z})));
    const float between = luma(at(project(*cam, {p.x + 3, 0, p.z + 3})));
    EXPECT_GT(under, 0.3f) << "under the lamp at " << p.x << ", " << p.z;
    EXPECT_LT(between, 0.05f) << "between lamps near " << p.x << ", " << p.z;
  }
  // Inside the cone (1.06 m across at the ground) and just outside it, well within range.
  EXPECT_GT(luma(at(project(*cam, {0, 0, 18}), 1)), 0.3f);
  EXPECT_LT(luma(at(project(*cam, {0, 0, 19.5f}), 1)), 0.05f);
}

TEST_F(RenderScene, ViewOffsetsShiftThePictureAndTheTargetFollowsTheSize) {
  eng::SceneTree tree;
  Node& root = tree.root();
  auto white = std::make_shared<eng::Material>();
  white->emission_enabled = true;
  white->emission = {1, 1, 1};
  add_box(root, {0, 0, -10}, {0.4f, 0.4f, 0.4f}, white);
  auto* cam = add_camera(root, {0, 0, 0}, 0.0f, 0.0f, 50.0f);
  // The middle of the bright columns of the image's middle row, where the box is.
  auto box_column = [this] {
    float sum = 0;
    int n = 0;
    for (int x = 0; x < width(); ++x) {
      if (luma(at(x, height() / 2, 0)) > 0.95f) sum += float(x) + 0.5f, ++n;
    }
    return n ? sum / float(n) : -1.0f;
  };
  for (const auto& [w, h, offset] :
       {std::tuple{320, 180, 0.0f}, std::tuple{640, 360, 0.0f}, std::tuple{640, 360, 1.5f}}) {
    cam->h_offset = offset;
    shoot(root, "render_offset_" + std::to_string(w) + "_" + std::to_string(int(offset * 10)), w,
          h);
    const glm::vec2 expected = project(*cam, {0, 0, -10});
    EXPECT_NEAR(box_column(), expected.x, 1.5f) << w << "x" << h << " offset " << offset;
  }
  EXPECT_LT(box_column(), float(width()) / 2 - 30.0f);  // the eye moved right, the box left
}

// A sign on a post in the yard, seen from in front and from behind.
struct SignYard : Yard {
  eng::Label3D* sign = nullptr;
  SignYard() {
    sign = root.add<eng::Label3D>("Sign");
    sign->font_path = ARABIC_FONT;
    sign->set_text("بوابة الأختام\nالبوابة الغربية");
    sign->font_size = 64;
    sign->pixel_size = 0.007f;
    sign->modulate = {0.95f, 0.85f, 0.6f, 1.0f};
    sign->set_position({0, 4.4f, 2.2f});
  }
};

TEST_F(RenderScene, SignLettersLieInsideTheSignAndReadFromBothSides) {
  SignYard yard;
  yard.camera->set_position({0, 4.4f, 6.2f});
  yard.camera->set_rotation({0, 0, 0});
  const SignPixels front = sign_pixels(yard.root, *yard.sign, *yard.camera, "render_sign_front");
  EXPECT_GT(front.inside, 2000) << "the letters show";
  EXPECT_EQ(front.outside, 0) << "nothing of the sign lies outside its rectangle";
  const std::vector<std::uint8_t> with = pixels();  // a copy: the next shot replaces them
  const PixelRect& r = front.rect;
  // Two lines: letters in the upper and in the lower half of the rectangle.
  int upper = 0, lower = 0;
  for (int y = 0; y < height(); ++y)
    for (int x = 0; x < width(); ++x)
      if (front.changed[std::size_t(y) * std::size_t(width()) + std::size_t(x)])
        (float(y) < 0.5f * (r.y0 + r.y1) ? upper : lower)++;
  EXPECT_GT(upper, 300);
  EXPECT_GT(lower, 300);

  // From behind, at the same distance, the letters read the same way round: the picture inside
  // the rectangle matches the front view's far better than its mirror image does.
  yard.camera->set_position({0, 4.4f, -1.8f});
  yard.camera->set_rotation({0, glm::radians(180.0f), 0});
  shoot(yard.root, "render_sign_back");
  const std::vector<std::uint8_t>& back = pixels();
  auto lum = [this](const std::vector<std::uint8_t>& px, int x, int y) {
    const std::size_t i = (std::size_t(y) * std::size_t(width()) + std::size_t(x)) * 4;
    return 0.2126f * px[i] + 0.7152f * px[i + 1] + 0.0722f * px[i + 2];
  };
  float same = 0, mirrored = 0;
  for (int y = int(r.y0); y <= int(r.y1); ++y) {
    for (int x = int(r.x0); x <= int(r.x1); ++x) {
      same += std::abs(lum(with, x, y) - lum(back, x, y));
      mirrored += std::abs(lum(with, x, y) - lum(back, width() - 1 - x, y));
    }
  }
  EXPECT_LT(same, 0.4f * mirrored) << "same " << same << " mirrored " << mirrored;
}

TEST_F(RenderScene, SignsAreRasterizedOncePerTextChange) {
  eng::SceneTree tree;
  auto* dial = tree.root().add<eng::Label3D>();
  dial->set_text("شمس");
  auto* twin = tree.root().add<eng::Label3D>();
  twin->set_text("شمس");
  dial->font_path = twin->font_path = ARABIC_FONT;
  eng::LabelAtlas atlas;
  auto frame = [&] {
    const eng::LabelAtlas::Placement* a = atlas.place(*dial);
    const eng::LabelAtlas::Placement* b = atlas.place(*twin);
    atlas.finish();
    atlas.sweep();
    return a && b;
  };
  ASSERT_TRUE(frame());
  EXPECT_EQ(atlas.rasterized(), 2u);
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(frame());
  EXPECT_EQ(atlas.rasterized(), 2u);  // unchanged signs cost nothing more
  dial->set_text("قمر");
  ASSERT_TRUE(frame());
  EXPECT_EQ(atlas.rasterized(), 3u);
  dial->set_text("قمر");      // the same text again is no change
  dial->pixel_size = 0.005f;  // but a new size is
  ASSERT_TRUE(frame());
  EXPECT_EQ(atlas.rasterized(), 4u);
  // A sign's quad is as wide as its text at its pixel size, centred on the sign's origin.
  const eng::LabelAtlas::Placement* p = atlas.place(*dial);
  ASSERT_NE(p, nullptr);
  EXPECT_NEAR(p->offset.x, 0.0f, 0.005f);
  EXPECT_GT(p->size.x, 2.0f * 6.0f * 0.005f);  // at least the outline on both sides
  EXPECT_EQ(atlas.place(*tree.root().add<eng::Label3D>()), nullptr);  // no text, nothing shown
}

TEST_F(RenderScene, AFadedSurfaceLeavesOutItsShareOfPixelsAndKeepsItsShadow) {
  eng::SceneTree tree;
  Node& root = tree.root();
  auto glow = [](const glm::vec3& c) {
    auto m = std::make_shared<eng::Material>();
    m->albedo = glm::vec4(0, 0, 0, 1);
    m->emission_enabled = true;
    m->emission = c;
    return m;
  };
  add_box(root, {0, 0, -8}, {20, 20, 0.1f}, glow({1, 0, 0}));
  // Two panes of one mesh and one material: the fade is each instance's own.
  auto* left = add_box(root, {-1.2f, 0, -4}, {2, 2, 0.1f}, glow({0, 0, 1}));
  auto* right = add_box(root, {1.2f, 0, -4}, {2, 2, 0.1f}, glow({0, 0, 1}));
  auto* cam = add_camera(root, {0, 0, 0}, 0.0f);
  // The share of the pane's middle through which the red wall shows.
  auto red_share = [&](const eng::MeshInstance3D& pane) {
    const glm::vec2 c = project(*cam, pane.position());
    int red = 0, n = 0;
    for (int y = int(c.y) - 12; y < int(c.y) + 12; ++y)
      for (int x = int(c.x) - 12; x < int(c.x) + 12; ++x, ++n)
        if (at(x, y, 0).r > at(x, y, 0).b) ++red;
    return float(red) / float(n);
  };
  struct Case {
    float fade, shown;  // the fade set, the share of red wanted
  };
  for (const Case& k : {Case{1.0f, 0.0f}, Case{0.75f, 0.25f}, Case{0.5f, 0.5f}, Case{0.2f, 0.8f},
                        Case{0.0f, 1.0f}, Case{-3.0f, 1.0f}, Case{7.0f, 0.0f}}) {
    left->set_fade(k.fade);
    shoot(root, "render_fade", 320, 180);
    EXPECT_NEAR(red_share(*left), k.shown, 0.07f) << "fade " << k.fade;
    EXPECT_EQ(red_share(*right), 0.0f) << "the other pane stays whole";
    // The wall and the whole pane; a faded pane is drawn apart, by the program that dithers, and
    // one faded away altogether not at all.
    EXPECT_EQ(renderer().stats().batches, k.fade > 0.0f && k.fade < 1.0f ? 3 : 2);
  }

  // A box faded out entirely still shades the sand.
  Yard yard;
  auto* tall = static_cast<eng::MeshInstance3D*>(yard.root.child(yard.root.child_count() - 2));
  ASSERT_EQ(tall->mesh.size, glm::vec3(2, 3, 2));
  tall->set_fade(0.0f);
  shoot(yard.root, "render_yard_faded");
  const glm::vec3 shaded = at(project(*yard.camera, {-2.0f, 0, -1.5f}), 3);
  const glm::vec3 lit = at(project(*yard.camera, {-2.0f, 0, 2.5f}), 3);
  EXPECT_LT(luma(shaded), 0.7f * luma(lit));
  // And the box itself is gone: where its face stood, the sand behind it shows.
  const glm::vec3 face = at(project(*yard.camera, {-1.0f, 1.5f, 1.0f}), 3);
  tall->set_visible(false);
  shoot(yard.root, "render_yard_hidden");
  const glm::vec3 bare = at(project(*yard.camera, {-1.0f, 1.5f, 1.0f}), 3);
  EXPECT_LT(glm::length(face - bare), 0.04f);
}

}  // namespace
