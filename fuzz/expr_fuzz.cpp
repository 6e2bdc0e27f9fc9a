// Any text as an automation expression, and any text as a `set` value: a clear UsageError or a
// parsed expression, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "apps/runner/Expr.h"
#include "apps/runner/Runner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    rw::runner::Expr e(text);
  } catch (const rw::runner::UsageError&) {
  }
  try {
    rw::runner::Expr::parseValue(text);
  } catch (const rw::runner::UsageError&) {
  }
  return 0;
}
