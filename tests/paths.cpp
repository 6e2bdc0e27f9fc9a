/*
 * Turns the compile-time RW_SOURCE_DIR into the source root and the fixture paths below it.
 */
#include "tests/paths.h"

namespace rwtest {

std::filesystem::path sourceRoot() { return RW_SOURCE_DIR; }

std::string fixturePath(const std::string& name) {
  return (sourceRoot() / "tests" / "fixtures" / name).string();
}

}  // namespace rwtest
