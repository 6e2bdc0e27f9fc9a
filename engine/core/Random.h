#pragma once
// Deterministic random numbers (xoshiro128**). The World's instance is seeded once per run, so a
// run with the same seed and inputs replays exactly.
#include <cstdint>

#include "engine/math/Types.h"

namespace rw {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { reseed(seed); }
  void reseed(uint64_t seed);

  uint32_t next();
  float value();                      // [0, 1], both ends included
  float range(float min, float max);  // [min, max], both ends included
  int range(int min, int max);        // [min, max), min when max <= min
  Vec3 insideUnitSphere();
  Vec3 onUnitSphere();
  Vec2 insideUnitCircle();

 private:
  uint32_t s_[4];
};

}  // namespace rw
