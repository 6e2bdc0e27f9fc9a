// Any bytes as a script file: actions with their file:line, or a UsageError, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "apps/runner/Runner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    rw::runner::parseScript(std::string(reinterpret_cast<const char*>(data), size), "fuzz.script");
  } catch (const rw::runner::UsageError&) {
  }
  return 0;
}
