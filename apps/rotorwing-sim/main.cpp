// Headless simulator: the game with null video and audio, driven by options and scripts.
#include "apps/runner/Runner.h"

int main(int argc, char** argv) {
  rw::runner::Platform headless;
  return rw::runner::main(argc, argv, headless);
}
