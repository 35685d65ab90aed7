// The game program on the desktop: opens the window and runs frames until it closes.
#include "app/app.h"
#include "app/data_paths.h"

int main(int, char**) {
  if (!app::use_data_dir("qarmandis")) return 1;
  app::App app;
  if (!app.open()) return 1;
  while (app.frame()) {
  }
  return 0;
}
