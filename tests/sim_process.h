#pragma once
// Runs the simulator (or another tool built beside the tests) as a child process and splits its
// standard output into lines. ctest passes the simulator's path in RW_SIM; run by hand, the
// tools sit beside this test binary.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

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

// Dumped and watched values of one run by (time in hundredths of a second, expression).
using Dumps = std::map<std::pair<long, std::string>, nlohmann::json>;
inline long centis(double t) { return std::lround(t * 100); }

// Runs the simulator on a fresh profile folder named after `tag` (removed afterwards) and keeps
// its dump lines; `status` gets the exit status.
inline Dumps simDumps(const std::string& tag, const std::string& args, int* status = nullptr) {
  const std::filesystem::path profile =
      std::filesystem::temp_directory_path() / ("rw_" + tag + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(profile);
  const ProcessRun r = runSim("--profile " + profile.string() + " " + args);
  std::filesystem::remove_all(profile);
  if (status) *status = r.status;
  Dumps d;
  for (const std::string& line : splitLines(r.out)) {
    if (line.find("\"expr\"") == std::string::npos) continue;
    const nlohmann::json j = nlohmann::json::parse(line);
    d[{centis(j["t"].get<double>()), j["expr"].get<std::string>()}] = j["value"];
  }
  return d;
}

}  // namespace rwtest
