// Saving and loading a finished game: ten solved, seventeen long notes, five items.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_world.h"
#include "game/state/files.h"
#include "game/state/game.h"

namespace {

namespace fs = std::filesystem;

// A notebook body of about `chars` Arabic letters, with the markup steles use.
std::string arabic_body(std::size_t chars) {
  const std::string phrase =
      "[color=#d9b45a]•[/color] نقش قديم على الحجر يروي أن الأختام الثلاثة تفتح البوابة الغربية، ";
  std::string body;
  std::size_t letters = 0;
  while (letters < chars) {
    body += phrase;
    for (unsigned char c : phrase) letters += (c & 0xC0) != 0x80 ? 1 : 0;  // count code points
  }
  return body;
}

void fill_finished_game(game::Game& g) {
  const char* ids[] = {"plates", "push", "mirror", "dials", "numbers",
                       "disc",   "maze", "levers", "seals", "cave_key"};
  for (const char* id : ids) g.solve(id, std::string("لغز ") + id, 80);
  for (int i = 0; i < 17; ++i)
    g.add_note("دليل رقم " + std::to_string(i + 1), arabic_body(300 + std::size_t(i) * 18));
  g.add_item("bronze_key", "المفتاح البرونزي");
  g.add_item("seal_a", "ختم الشمس");
  g.add_item("seal_b", "ختم النجمة");
  g.add_item("seal_c", "ختم القمر");
  g.add_item("maze_relic", "خاتم قديم");
  g.set_flag("intro_seen", true);
  g.set_flag("ending_seen", false);
  g.player_pos = {-30.5f, 0.0f, 1.25f};
  g.player_yaw = -1.5707964f;
  g.set_area("بوابة الأختام");
  g.playtime = 2417.123456789;
}

// A finished game over a data dir under `base`: the system temp dir (a real disk, fsync and all),
// or /dev/shm to see the cost without the disk.
struct Bench : bench::GameServices {
  explicit Bench(const fs::path& base) : GameServices(base) { fill_finished_game(*game); }
};

fs::path base_dir(int which) {
  const fs::path shm = "/dev/shm";
  return which != 0 && fs::is_directory(shm) ? shm : fs::temp_directory_path();
}

void BM_SaveGame(benchmark::State& st) {
  Bench b(base_dir(int(st.range(0))));
  for (auto _ : st) {
    if (!b.game->save_game()) st.SkipWithError("save failed");
  }
  std::error_code ec;
  st.counters["bytes"] = double(fs::file_size(game::save_path(), ec));
}
BENCHMARK(BM_SaveGame)->Arg(0)->Arg(1)->ArgName("ramdisk")->Unit(benchmark::kMicrosecond);

void BM_LoadGame(benchmark::State& st) {
  Bench b(base_dir(int(st.range(0))));
  if (!b.game->save_game()) st.SkipWithError("save failed");
  for (auto _ : st) {
    if (!b.game->load_game()) st.SkipWithError("load failed");
  }
}
BENCHMARK(BM_LoadGame)->Arg(0)->Arg(1)->ArgName("ramdisk")->Unit(benchmark::kMicrosecond);

}  // namespace
