#pragma once
// Older names for the simulator helper in tests/sim_run.h, kept while tests move over:
//   runSim(args)                 -> runProgram(args) (args already carry --profile)
//                                   or runSimulator(args) for a fresh profile
//   simDumps(tag, args, &status) -> runSimulator(args) and its .dumps / .status
//   runCommand(cmd)              -> runProgram(args, env, program)
//   ProcessRun                   -> SimResult
#include <string>

#include "tests/sim_run.h"

namespace rwtest {

using ProcessRun = SimResult;

inline SimResult runSim(const std::string& args) { return runProgram(args); }

// `cmd` goes through the shell as written.
inline SimResult runCommand(const std::string& cmd) { return runProgram("", "", cmd); }

inline Dumps simDumps(const std::string& /*tag*/, const std::string& args, int* status = nullptr) {
  SimResult r = runSimulator(args);
  if (status) *status = r.status;
  return std::move(r.dumps);
}

}  // namespace rwtest
