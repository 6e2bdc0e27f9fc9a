// Headless simulator: the game on the null platform, driven by options and scripts.
#include "apps/runner/Runner.h"
#include "backends/headless/Headless.h"

int main(int argc, char** argv) {
  rw::headless::HeadlessPlatform platform;
  return rw::runner::main(argc, argv, platform);
}
