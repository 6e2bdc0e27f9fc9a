#pragma once
// Runs the simulator (or another tool built beside the tests) as a child process and splits its
// standard output into lines. ctest passes the simulator's path in RW_SIM; run by hand, the
// tools sit beside this test binary.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace rwtest {

inline std::filesystem::path besideTests(const char* name) {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / name;
}

inline std::string simPath() {
  if (const char* p = std::getenv("RW_SIM")) return p;
  return besideTests("rotorwing-sim").string();
}

struct ProcessRun {
  int status = -1;  // exit status, -1 when it did not exit normally
  std::string out;  // standard output
};

// `cmd` goes through the shell as written (add "2>/dev/null" to drop the logs).
inline ProcessRun runCommand(const std::string& cmd) {
  ProcessRun r;
  FILE* f = popen(cmd.c_str(), "r");
  if (!f) return r;
  std::array<char, 4096> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), f)) r.out.append(buf.data(), n);
  const int st = pclose(f);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

inline ProcessRun runSim(const std::string& args) {
  return runCommand(simPath() + " " + args + " 2>/dev/null");
}

inline std::vector<std::string> splitLines(const std::string& s) {
  std::vector<std::string> v;
  size_t a = 0;
  while (a < s.size()) {
    size_t b = s.find('\n', a);
    if (b == std::string::npos) b = s.size();
    v.push_back(s.substr(a, b - a));
    a = b + 1;
  }
  return v;
}

}  // namespace rwtest
