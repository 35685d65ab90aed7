// The session headless: start-up and the idle loop, the main menu and About, New game and
// Continue, autosave, area names, the objective line, the return to the main menu, the ending,
// the prompt, the stored settings.
#include <cmath>
#include <string>

#include <glm/gtc/constants.hpp>

#include "engine/render/nodes.h"
#include "game/hud/ending_backdrop.h"
#include "game/hud/touch_controls.h"
#include "game/player/camera_rig.h"
#include "game/session/ending_scene.h"
#include "game/session/session_fixture.h"
#include "game/session/story.h"
#include "game/world/world.h"

namespace session_test {
namespace {

const float PI = glm::pi<float>();
const std::string VILLAGE = "القرية المنسية";
const std::string OUTSKIRTS = "أطراف القرية المنسية";
const std::string CAVE = "كهف المفتاح";
const std::string CAVE_LINE = "ادخل الكهف شمال القرية وابحث عن المفتاح الأثري";
const std::string MAIN_MENU_BODY =
    "اختر طريقة البدء.\n\nالتحكم: عصا التحكم يسار الشاشة، اسحب في أي مكان لتدوير الكاميرا، والأزرار "
    "يمين الشاشة (قفز / جري / تفاعل).";

glm::vec3 saved_pos(const eng::Json& save) {
  const auto& p = save["player_pos"];
  return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
}

std::size_t paragraphs(const std::string& body) {
  std::size_t n = 1;
  for (std::size_t at = body.find("\n\n"); at != std::string::npos; at = body.find("\n\n", at + 2))
    ++n;
  return n;
}

TEST_F(SessionFixture, BeforeNewGameTheLoopDoesNothing) {
  launch();
  EXPECT_TRUE(player().frozen);
  EXPECT_TRUE(hud().blocking);
  // A stick value and a place in the cave that a running loop would act on.
  s().touch().move_vec = {0.0f, -1.0f};
  player().teleport({0.0f, 0.2f, -30.0f}, 0.0f);
  h().frames(1600);  // past the first autosave

  EXPECT_EQ(player().input_dir, glm::vec2(0.0f));
  EXPECT_EQ(state().playtime, 0.0);
  EXPECT_EQ(state().player_pos, glm::vec3(0.0f));
  EXPECT_EQ(state().area_name, VILLAGE);
  EXPECT_EQ(hud().area_text(), VILLAGE);
  EXPECT_EQ(hud().objective_text(), "ابحث عن مدخل الكهف شمال القرية");
  EXPECT_EQ(hud().prompt_text(), "");
  EXPECT_FALSE(s().save_now());
  EXPECT_FALSE(fs::exists(save_path()));
}

TEST_F(SessionFixture, MainMenuOffersContinueOnlyWithASave) {
  struct Case {
    bool save;
    Strings buttons;
  };
  for (const Case& c : {Case{false, {NEW_GAME, ABOUT}}, Case{true, {CONTINUE, NEW_GAME, ABOUT}}}) {
    SCOPED_TRACE(c.save);
    if (c.save) write_save({1.0f, 0.0f, 2.0f}, 0.0f);
    launch();
    EXPECT_EQ(menu_buttons(), c.buttons);  // the main menu plays no sound
    EXPECT_EQ(modal()["title"], "قرمنديس");
    EXPECT_EQ(modal()["body"], MAIN_MENU_BODY);
    const eng::Json st = h().state();
    for (const auto& snd : st["sounds"]) EXPECT_NE(snd["name"], "click");
  }
}

TEST_F(SessionFixture, ClosingAboutBringsTheMainMenuBack) {
  launch();
  h().state();  // drops the start-up sounds
  ASSERT_TRUE(h().press(ABOUT));
  const eng::Json st = h().state();
  EXPECT_EQ(st["hud"]["modal"]["title"], "قرمنديس");
  const std::string body = st["hud"]["modal"]["body"];
  EXPECT_EQ(paragraphs(body), 4u);
  for (const char* name : {"غابة الأسرار", "المدينة تحت الأرض", "عالم السماء", "المعبد الأخير"})
    EXPECT_NE(body.find(name), std::string::npos) << name;
  EXPECT_EQ(st["sounds"], eng::Json::parse(R"([{"name":"click","pitch":1.0,"db":-10.0}])"));
  EXPECT_EQ(menu_buttons(), Strings{DONE});

  ASSERT_TRUE(h().press(DONE));
  EXPECT_EQ(menu_buttons(), (Strings{NEW_GAME, ABOUT}));
  EXPECT_TRUE(hud().blocking);
  EXPECT_TRUE(player().frozen);
  EXPECT_FALSE(s().started());
  // The menu row, and with it the pause screen's saves, stays out of reach.
  EXPECT_EQ(h().find_button("إيقاف"), nullptr);
  h().frames(60);
  EXPECT_FALSE(fs::exists(save_path()));
}

TEST_F(SessionFixture, NewGameSavesTheSpawnAndShowsTheIntro) {
  launch();
  h().state();
  ASSERT_TRUE(h().press(NEW_GAME));
  const eng::Json save = saved();
  ASSERT_TRUE(save.is_object());
  EXPECT_TRUE(Near(saved_pos(save), game::spawn::SAVED));
  EXPECT_NEAR(save["player_yaw"].get<double>(), PI, 1e-6);
  EXPECT_EQ(save["xp"], 0);
  EXPECT_TRUE(s().started());
  EXPECT_FLOAT_EQ(s().camera().yaw, 0.0f);
  EXPECT_NEAR(player().facing_yaw, PI, 1e-6);

  const eng::Json st = h().state();
  EXPECT_EQ(st["hud"]["modal"]["title"], "البداية");
  const std::string body = st["hud"]["modal"]["body"];
  EXPECT_EQ(paragraphs(body), 3u);
  EXPECT_NE(body.find("[color=#d9b45a]مهمتك:[/color]"), std::string::npos);
  EXPECT_EQ(st["sounds"], eng::Json::parse(R"([{"name":"click","pitch":1.0,"db":-10.0}])"));
  EXPECT_TRUE(player().frozen);  // until the intro closes

  ASSERT_TRUE(h().press(DONE));
  EXPECT_FALSE(hud().blocking);
  EXPECT_FALSE(player().frozen);
  EXPECT_EQ(hud().objective_text(), CAVE_LINE);
}

TEST_F(SessionFixture, ContinuePlacesThePlayerAtTheSavedPlace) {
  struct Case {
    glm::vec3 saved;
    float yaw;
    glm::vec3 placed;
    float placed_yaw;
  };
  const Case cases[] = {
      {{0.0f, 0.02f, -30.0f}, 1.0f, {0.0f, 1.3f, -30.0f}, 1.0f},  // on the ground: lifted
      {{5.0f, 3.0f, -3.0f}, -2.0f, {5.0f, 3.0f, -3.0f}, -2.0f},   // above it: kept
      {{-4.0f, -0.8f, 9.0f}, 0.5f, {-4.0f, 1.3f, 9.0f}, 0.5f},    // just under it: lifted
      {{200.0f, 1.0f, 0.0f}, 0.5f, game::spawn::DROP, PI},        // beyond the ground
      {{0.0f, 1.0f, 150.0f}, 0.5f, game::spawn::DROP, PI},
      {{3.0f, -5.0f, 3.0f}, 0.5f, game::spawn::DROP, PI},    // falling off the world
      {{0.0f, 40.0f, -30.0f}, 0.5f, game::spawn::DROP, PI},  // far above it: a long fall
      {{0.0f, 1e6f, -30.0f}, 0.5f, game::spawn::DROP, PI},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.saved.x << " " << c.saved.y << " " << c.saved.z);
    // The saved name is the one the place gives, so the loop raises no change of area.
    const std::string area = game::story::area_at(c.placed.x, c.placed.y, c.placed.z);
    write_save(c.saved, c.yaw, area, 260, 2);
    const std::string before = read_text(save_path());
    launch();
    ASSERT_TRUE(h().press(CONTINUE));
    EXPECT_TRUE(Near(player().spawn_point, c.placed));
    EXPECT_TRUE(Near(player().global_position(), c.placed, 0.05f));  // one physics step later
    EXPECT_NEAR(player().facing_yaw, c.placed_yaw, 1e-5);
    EXPECT_NEAR(s().camera().yaw, c.placed_yaw + PI, 1e-5);
    EXPECT_TRUE(s().started());
    EXPECT_FALSE(player().frozen);
    const eng::Json st = h().state();
    EXPECT_FALSE(st["hud"]["modal"]["visible"]);
    EXPECT_EQ(st["hud"]["toasts"], eng::Json::array({"تم استكمال اللعبة"}));
    EXPECT_EQ(st["hud"]["area"], area);  // set from the loaded game, which raises no event
    EXPECT_EQ(st["hud"]["level"], "المستوى ٢");
    EXPECT_EQ(read_text(save_path()), before);  // Continue writes nothing
  }
}

TEST_F(SessionFixture, AutosaveComesAtTheFirstFrameBeyond25Seconds) {
  launch();
  ASSERT_TRUE(h().press(NEW_GAME));  // its frame is the first the loop runs
  int frames = 1;
  auto saved_playtime = [&] { return saved()["playtime"].get<double>(); };
  ASSERT_EQ(saved_playtime(), 0.0);
  while (saved_playtime() == 0.0 && frames < 2000) {
    h().frames(1);
    ++frames;
  }
  EXPECT_EQ(frames, 1501);
  EXPECT_NEAR(saved_playtime(), 1501.0 / 60.0, 1e-6);  // about 25.02 s; the intro was open
  h().frames(1500);
  EXPECT_NEAR(saved_playtime(), 1501.0 / 60.0, 1e-6);
  h().frames(1);
  EXPECT_NEAR(saved_playtime(), 3002.0 / 60.0, 1e-6);
}

TEST_F(SessionFixture, AreaNamesFollowThePlayerOnFoot) {
  launch();
  new_game_and_settle();
  EXPECT_EQ(hud().area_text(), VILLAGE);  // the spawn is about 17.05 from the square

  struct Leg {
    float x, z;
    std::string area;
  };
  ASSERT_TRUE(walk_path({{-4.5f, 13.0f}, {-4.5f, -2.0f}, {0.0f, -12.0f}}));
  const Leg legs[] = {
      {0.0f, -20.0f, CAVE},                                // through the cave mouth
      {0.0f, -47.0f, CAVE},                                // the chamber
      {0.0f, -12.0f, VILLAGE},   {7.5f, -14.0f, VILLAGE},  // along the hedge maze
      {9.6f, -25.0f, OUTSKIRTS},  // north of the square, but |x| is not below 9
  };
  for (const Leg& leg : legs) {
    SCOPED_TRACE(testing::Message() << leg.x << " " << leg.z);
    ASSERT_TRUE(h().walk_to(leg.x, leg.z, false));
    EXPECT_EQ(state().area_name, leg.area);
    EXPECT_EQ(hud().area_text(), leg.area);
  }
}

TEST_F(SessionFixture, TheObjectiveKeepsTheCaveLineUntilTheKeyIsFound) {
  launch();
  new_game_and_settle();
  EXPECT_EQ(hud().objective_text(), CAVE_LINE);
  state().solve("plates", "ألواح الترتيب", 70);
  EXPECT_EQ(hud().objective_text(), CAVE_LINE);
  EXPECT_EQ(saved()["solved"], eng::Json::parse(R"({"plates":true})"));  // the solve saved
  state().solve("cave_key", "المفتاح الأثري", 100);
  // At once, from the solve handler, not a frame later: the next step, the room the plates opened.
  EXPECT_EQ(hud().objective_text(), "ادخل الغرفة السرية شمال غرب الساحة وخذ ختم الشمس من صندوقها");
}

TEST_F(SessionFixture, MainMenuRebuildsTheSessionAndKeepsTheGame) {
  launch();
  new_game_and_settle();
  state().add_xp(260);
  ASSERT_TRUE(walk_path(TO_THE_CAVE, true));
  ASSERT_TRUE(h().press("إيقاف"));
  // A door starts to slide and toasts run as the session goes: none is touched once freed.
  state().solve("plates", "ألواح الترتيب", 70);
  ASSERT_TRUE(h().press("القائمة الرئيسية"));  // the rebuild runs at the end of that frame

  EXPECT_FALSE(s().started());
  EXPECT_EQ(menu_buttons(), (Strings{CONTINUE, NEW_GAME, ABOUT}));
  EXPECT_EQ(hud().level_text(), "المستوى ٢");
  EXPECT_FLOAT_EQ(hud().xp_value(), 130.0f);
  EXPECT_EQ(hud().area_text(), CAVE);
  EXPECT_EQ(state().xp, 330);
  EXPECT_EQ(saved()["xp"], 330);
  EXPECT_LT(saved_pos(saved()).z, -19.0f);                           // saved on the way out
  EXPECT_TRUE(Near(player().global_position(), game::spawn::DROP));  // a fresh player

  // The new session shows the intro again, and New game puts the area back without an event.
  ASSERT_TRUE(h().press(NEW_GAME));
  ASSERT_TRUE(h().press(START_OVER));
  EXPECT_EQ(modal()["title"], "البداية");
  EXPECT_EQ(hud().area_text(), VILLAGE);
  h().frames(200);
  EXPECT_EQ(hud().area_text(), VILLAGE);
}

TEST_F(SessionFixture, MainMenuStaysWhenItsSaveFails) {
  launch();
  new_game_and_settle();
  state().add_xp(50);
  const std::string before = read_text(save_path());
  eng::platform::testing::fail_writes_after(0);
  ASSERT_TRUE(h().press("إيقاف"));
  ASSERT_TRUE(h().press("القائمة الرئيسية"));
  EXPECT_TRUE(s().started());  // the same session, progress in memory
  EXPECT_EQ(h().state()["hud"]["toasts"].back(), "تعذر الحفظ");

  ASSERT_TRUE(h().press("القائمة الرئيسية"));  // again: leaves without saving
  EXPECT_FALSE(s().started());
  EXPECT_EQ(menu_buttons().front(), CONTINUE);
  EXPECT_EQ(read_text(save_path()), before);
  EXPECT_EQ(state().xp, 50);
}

TEST_F(SessionFixture, TheEndingComesOncePerSessionPastTheWestGate) {
  launch();
  new_game_and_settle();
  state().solve("seals", "بوابة الأختام", 120);  // the west gate opens
  EXPECT_EQ(hud().objective_text(), "ادخل بوابة الأختام غرب القرية");

  // Up to the gate, then straight on with the stick until the ending's scene stops the player.
  auto cross_west = [&] {
    EXPECT_TRUE(h().walk_to(-39.5f, 0.0f, false));
    EXPECT_TRUE(h().walk_to(-41.0f, 0.0f, false));
    h().stick({0.0f, -1.0f});
    for (int i = 0; i < 60 && !player().frozen; ++i) h().frames(1);
    h().stick({0.0f, 0.0f});
  };
  // The scene runs its course until its texts open.
  auto until_texts = [&] {
    for (int i = 0; i < 600 && !hud().blocking; ++i) h().frames(1);
  };
  player().teleport({-33.0f, 0.05f, 0.0f}, 0.0f);
  cross_west();
  ASSERT_TRUE(s().ending_done());
  EXPECT_LT(player().global_position().x, -42.0f);
  EXPECT_GT(player().global_position().x, -42.2f);  // the first frame past it
  EXPECT_LT(saved_pos(saved()).x, -41.0f);          // the ending saved at once

  // The controls go, the camera climbs and turns to the desert, the picture fades in.
  eng::Json st = h().state();
  EXPECT_EQ(st["ending"]["phase"], "rise");
  EXPECT_FALSE(st["hud"]["controls_visible"]);
  EXPECT_FALSE(modal()["visible"]);
  const float eye_before = s().camera().get_camera()->global_position().y;
  h().seconds(game::EndingScene::RISE_SECONDS);
  st = h().state();
  EXPECT_EQ(st["ending"]["phase"], "fade");
  EXPECT_GT(s().camera().get_camera()->global_position().y, eye_before + 2.0f);
  EXPECT_NEAR(s().camera().yaw, game::EndingScene::DESERT_YAW, 1e-3f);  // looking west
  EXPECT_LT(st["ending"]["backdrop"].get<double>(), 0.2);
  EXPECT_FALSE(player().global_position().x < -43.0f) << "he stands while the scene plays";
  until_texts();
  st = h().state();
  EXPECT_EQ(st["ending"]["phase"], "texts");
  EXPECT_EQ(st["ending"]["backdrop"], 1.0);
  EXPECT_TRUE(st["ending"]["credits"].empty());
  EXPECT_FALSE(st["hud"]["controls_visible"]);
  const eng::Json m = modal();
  EXPECT_EQ(m["title"], "نهاية المرحلة الأولى");
  EXPECT_EQ(m["buttons"], eng::Json::array({"العودة للقائمة الرئيسية", "استكمال الاستكشاف"}));
  const std::string body = m["body"];
  EXPECT_NE(body.find("ألغاز محلولة: 1 من ١٠\nالمستوى: 1   |   الخبرة: 120"), std::string::npos);
  // Then the credits at the foot of the picture.
  h().seconds(game::EndingScene::CREDITS_AFTER);
  st = h().state();
  EXPECT_EQ(st["ending"]["phase"], "credits");
  EXPECT_EQ(st["ending"]["credits"].size(), game::EndingBackdrop::CREDITS.size());
  EXPECT_EQ(st["ending"]["credits"].back(), "شكرًا للعبك");

  // Going on playing gives back the controls and the world.
  ASSERT_TRUE(h().press("استكمال الاستكشاف"));
  h().frames(1);
  st = h().state();
  EXPECT_EQ(st["ending"]["phase"], "none");
  EXPECT_TRUE(st["hud"]["controls_visible"]);
  EXPECT_EQ(st["ending"]["backdrop"], 0.0);
  EXPECT_FALSE(player().frozen);
  EXPECT_EQ(hud().objective_text(), "نهاية المرحلة الأولى — شكرًا للعبك");
  ASSERT_TRUE(h().walk_to(-36.0f, 0.0f, false));
  cross_west();
  EXPECT_FALSE(hud().blocking);  // not again in this session
  EXPECT_LT(player().global_position().x, -42.5f);

  // A new session shows it again: Continue puts the player back inside the open west gate, and
  // the ending comes once he steps past it again.
  ASSERT_TRUE(h().press("إيقاف"));
  ASSERT_TRUE(h().press("القائمة الرئيسية"));
  ASSERT_TRUE(h().press(CONTINUE));
  EXPECT_FALSE(s().ending_done());
  EXPECT_GT(player().global_position().x, -38.0f);
  cross_west();
  EXPECT_TRUE(s().ending_done());
  until_texts();
  EXPECT_EQ(modal()["title"], "نهاية المرحلة الأولى");
  // And its way back leads to the main menu.
  ASSERT_TRUE(h().press("العودة للقائمة الرئيسية"));
  h().frames(2);
  EXPECT_FALSE(s().started());
  EXPECT_EQ(modal()["title"], "قرمنديس");
  EXPECT_EQ(modal()["buttons"][0], CONTINUE);
}

TEST_F(SessionFixture, ThePromptIsFramedAndRestsWhileADialogIsOpen) {
  launch();
  new_game_and_settle();
  player().teleport({33.0f, 0.05f, 0.0f}, 0.0f);
  ASSERT_TRUE(h().walk_to(36.2f, 0.0f, false));  // facing the shut east gate, in reach
  h().frames(2);
  EXPECT_EQ(hud().prompt_text(), "[ افتح ]");
  h().state();

  ASSERT_TRUE(h().press("تفاعل"));
  eng::Json st = h().state();
  EXPECT_EQ(st["hud"]["toasts"].back(), "الباب مقفول. تحتاج المفتاح الأثري من الكهف.");
  EXPECT_EQ(st["sounds"].back()["name"], "wrong");

  ASSERT_TRUE(h().press("إيقاف"));
  EXPECT_EQ(hud().prompt_text(), "");
  ASSERT_NE(player().interact_target.get(), nullptr);
  // The touch controls stand aside while the dialog is open, and come back with play.
  for (const char* b : {"تفاعل", "قفز", "جري"}) EXPECT_EQ(h().find_button(b), nullptr) << b;
  ASSERT_TRUE(h().press("استكمال"));
  for (const char* b : {"تفاعل", "قفز", "جري"}) EXPECT_NE(h().find_button(b), nullptr) << b;
}

// A dialog owns every tap inside its frame: the Jump button once stood over a button of the
// pause screen on a wide window at 150 %, and a tap there did nothing.
TEST_F(SessionFixture, APauseButtonWhereJumpStandsIsPressedByATapThere) {
  launch();
  h().ui().set_window({2400, 1080});
  ASSERT_TRUE(h().setting("interface_size", "150"));
  new_game_and_settle();
  eng::ui::Button* jump = h().find_button("قفز");
  ASSERT_NE(jump, nullptr);
  const eng::ui::Rect where = jump->global_rect();
  ASSERT_TRUE(h().press("إيقاف"));
  eng::ui::Button* under = nullptr;
  eng::ui::Rect overlap;
  for (const std::string& text : hud().modal_buttons())
    if (eng::ui::Button* b = h().find_button(text);
        b && b->global_rect().intersect(where).size.x > 0) {
      under = b;
      overlap = b->global_rect().intersect(where);
    }
  ASSERT_NE(under, nullptr) << "a button of the pause screen stands where Jump did";
  bool pressed = false;
  const eng::Connection c = under->pressed.connect([&] { pressed = true; });
  h().tap(overlap.center());
  EXPECT_TRUE(pressed) << under->text();
  EXPECT_FALSE(player().jump_pressed);
}

TEST_F(SessionFixture, StoredSettingsReachVolumeLookAndShadows) {
  struct Case {
    const char* file;
    double volume;
    float sensitivity;
    bool invert_y, shadows;
  };
  const Case cases[] = {
      {R"({"volume":0.3,"sensitivity":2.5,"invert_y":true,"shadows":false})", 0.3, 2.5f, true,
       false},
      {R"({"volume":7,"sensitivity":9,"invert_y":false})", 1.0, 5.0f, false, true},
      {R"({"sensitivity":0.01})", 0.8, 0.1f, false, true},
      {R"({"volume":"loud","sensitivity":"fast","invert_y":1,"shadows":"no"})", 0.8, 1.0f, false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    write_text(settings_path(), c.file);
    launch();
    EXPECT_NEAR(h().device().master_gain_db, 20.0 * std::log10(c.volume), 1e-4);
    EXPECT_FLOAT_EQ(s().camera().sensitivity, c.sensitivity);
    EXPECT_EQ(s().camera().invert_y, c.invert_y);
    EXPECT_EQ(s().world().sun->shadow, c.shadows);
  }
}

// Two drags wider than any screen before one frame: the view ignores them and stays a number,
// and so do the player's place and what the save writes.
TEST_F(SessionFixture, AbsurdLookDragsLeaveTheViewAndThePlayerWhole) {
  launch();
  new_game_and_settle();
  const float yaw = s().camera().yaw;
  h().look({3e38f, 0.0f});
  h().look({3e38f, 0.0f});
  h().look({0.0f, -3e38f});
  h().stick({0.0f, -1.0f});
  h().frames(30);
  h().stick({0.0f, 0.0f});
  EXPECT_EQ(s().camera().yaw, yaw);
  const glm::vec3 p = player().global_position();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  EXPECT_LT(p.z, 16.0f);  // walked north as the unturned view looks
  ASSERT_TRUE(s().save_now());
  EXPECT_TRUE(Near(saved_pos(saved()), p, 1e-3f));
  h().look({100.0f, 0.0f});  // an ordinary drag still turns it
  h().frames(2);
  EXPECT_NEAR(s().camera().yaw, yaw - 100.0f * game::CameraRig::YAW_RATE, 1e-4f);
}

TEST_F(SessionFixture, SaveNowWritesTheRunningGame) {
  launch();
  new_game_and_settle();
  ASSERT_TRUE(h().walk_to(-3.0f, 15.0f, false));
  h().frames(1);
  ASSERT_TRUE(s().save_now());
  EXPECT_TRUE(Near(saved_pos(saved()), player().global_position(), 1e-3f));
}

}  // namespace
// A tap on the prompt's plate does what Interact does, and nothing while a dialog is open.
TEST_F(SessionFixture, TappingThePromptInteracts) {
  launch();
  new_game_and_settle();
  player().teleport({33.0f, 0.05f, 0.0f}, 0.0f);
  ASSERT_TRUE(h().walk_to(36.2f, 0.0f, false));  // facing the shut east gate, in reach
  h().frames(2);
  ASSERT_EQ(hud().prompt_text(), "[ افتح ]");
  h().state();
  auto* plate =
      dynamic_cast<eng::ui::Control*>(hud().find_child("root")->find_child("prompt_plate"));
  ASSERT_NE(plate, nullptr);
  ASSERT_TRUE(plate->visible_in_tree());
  const glm::vec2 at(plate->global_rect().center().x, plate->global_rect().center().y);
  const glm::vec3 stood = player().global_position();

  h().tap(at);
  eng::Json st = h().state();
  ASSERT_FALSE(st["hud"]["toasts"].empty());
  EXPECT_EQ(st["hud"]["toasts"].back(), "الباب مقفول. تحتاج المفتاح الأثري من الكهف.");
  EXPECT_EQ(st["sounds"].back()["name"], "wrong");
  EXPECT_LT(glm::distance(player().global_position(), stood), 0.05f) << "no look drag, no step";

  ASSERT_TRUE(h().press("إيقاف"));
  EXPECT_FALSE(plate->visible_in_tree());
  const std::size_t toasts = h().state()["hud"]["toasts"].size();
  h().tap(at);
  st = h().state();
  EXPECT_EQ(st["hud"]["toasts"].size(), toasts);
  EXPECT_TRUE(st["sounds"].empty()) << st["sounds"].dump();
}

}  // namespace session_test

namespace session_test {

// A one-shot action done leaves no prompt behind: the key taken, a seal set on its seat, a door
// opened.
TEST_F(SessionFixture, ThePromptOfADoneActionGoes) {
  launch();
  new_game_and_settle();
  h().teleport({0.0f, 0.3f, -50.2f}, 3.14159265f);  // before the key, facing it
  h().frames(20);
  ASSERT_EQ(hud().prompt_text(), "[ خذ المفتاح ]");
  ASSERT_TRUE(h().press("تفاعل"));
  ASSERT_TRUE(h().press(DONE));
  h().frames(5);
  EXPECT_EQ(hud().prompt_text(), "");

  // The east gate opened with the key: no «افتح» before it any more.
  player().teleport({33.0f, 0.05f, 0.0f}, 0.0f);
  h().frames(60);  // the gate slides down
  ASSERT_TRUE(h().walk_to(36.2f, 0.0f, false));
  h().frames(2);
  EXPECT_EQ(hud().prompt_text(), "");

  state().add_item("seal_a", "ختم الشمس");
  h().teleport({-33.4f, 0.3f, 3.0f}, 3.14159265f);  // before the first seat
  h().frames(20);
  ASSERT_EQ(hud().prompt_text(), "[ ضع الختم ]");
  ASSERT_TRUE(h().press("تفاعل"));
  h().frames(2);
  EXPECT_EQ(hud().prompt_text(), "") << "the seat is taken";
}

}  // namespace session_test
