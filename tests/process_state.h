#pragma once
// Process-wide state outlives a World: hand-off values and the game's other registered counters,
// the singletons' weak instances, the settings store, the platform services and their log, the
// screen and device settings. Every fixture that builds a World derives from WorldTest, so each
// test starts from the state of a fresh process and leaves that state behind.
#include <gtest/gtest.h>

namespace rwtest {

// Puts every piece of process-wide state back as the process started. The start values are
// taken before the first test runs.
void resetProcessState();

class WorldTest : public ::testing::Test {
 protected:
  WorldTest() { resetProcessState(); }
  // Runs after the derived fixture's members (its World among them) are gone.
  ~WorldTest() override { resetProcessState(); }
};

}  // namespace rwtest
