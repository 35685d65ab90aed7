// The game program on the desktop: opens the window and runs frames until it closes.
#include "app/app.h"

int main(int, char**) {
  app::App app;
  if (!app.open()) return 1;
  while (app.frame()) {
  }
  return 0;
}
