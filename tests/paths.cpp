#include "tests/paths.h"

namespace rwtest {

std::string fixturePath(const std::string& name) {
  return (std::filesystem::path(RW_SOURCE_DIR) / "tests" / "fixtures" / name).string();
}

}  // namespace rwtest
