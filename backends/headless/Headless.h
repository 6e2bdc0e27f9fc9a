#pragma once
// The null platform: no window, no sound card. Screen size is fixed, audio advances with game
// time without output, input comes only from scripts. Tests, bots and the simulator use it.
namespace rw {
class World;
}

namespace rw::headless {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 720;

void install(World& world);

}  // namespace rw::headless
