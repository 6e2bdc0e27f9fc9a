#pragma once
// Script lines acted on: each is checked against the build before the first frame, then run
// against the world when its time comes.
#include <string>

#include "apps/runner/Runner.h"

namespace rw {
class Platform;
class World;
}  // namespace rw

namespace rw::runner {

// "file:line" of a script line, the prefix of every message about it.
std::string where(const ScriptAction& action);
// Throws UsageError naming the file and line when the line names an expression, component or
// method this build does not have, or an argument the method cannot take.
void checkAction(const ScriptAction& action);
// Runs one line at play time `t`. A target missing from the scene right now is skipped with a
// warning; a value that does not fit throws UsageError naming the file and line.
void runAction(World& world, Platform& platform, const ScriptAction& action, double t);

}  // namespace rw::runner
