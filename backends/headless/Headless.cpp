#include "backends/headless/Headless.h"

#include "engine/core/World.h"

namespace rw::headless {

void install(World& world) { (void)world; }

}  // namespace rw::headless
