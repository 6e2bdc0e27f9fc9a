#pragma once
// The one way tests run the simulator (or the game binary with the same command line) and read
// its output. ctest passes the simulator's path in RW_SIM; run by hand, the programs sit beside
// this test binary. Arguments go through the shell as written, so a test may quote.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/paths.h"

namespace rwtest {

inline std::filesystem::path besideTests(const char* name) {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / name;
}

inline std::string simPath() {
  if (const char* p = std::getenv("RW_SIM")) return p;
  return besideTests("rotorwing-sim").string();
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

// Output times are printed to the frame; tests name them to the hundredth of a second.
inline long centis(double t) { return std::lround(t * 100); }

// Dumped and watched values by (time in hundredths of a second, expression).
using Dumps = std::map<std::pair<long, std::string>, nlohmann::json>;

struct Sample {
  double t;
  nlohmann::json value;
};

// One run's output, split by kind.
struct SimResult {
  int status = -1;                   // exit status; -1 when the program did not exit normally
  std::string out;                   // standard output as printed
  std::string err;                   // standard error (the logs)
  std::vector<std::string> lines;    // standard output by line, in order
  std::vector<nlohmann::json> json;  // the same lines parsed; null for one that is not JSON
  Dumps dumps;                       // every dump and watch line
  // The lines of each expression named by a --watch argument, in order.
  std::map<std::string, std::vector<Sample>> watches;
  std::vector<nlohmann::json> services;  // services log lines, in order
  nlohmann::json summary;                // the --json summary; null without one

  // The value of `expr` dumped or watched at `t`; null when there is none.
  const nlohmann::json& at(double t, const std::string& expr) const {
    static const nlohmann::json none;
    auto it = dumps.find({centis(t), expr});
    return it == dumps.end() ? none : it->second;
  }
  bool has(double t, const std::string& expr) const { return dumps.count({centis(t), expr}) != 0; }
  // Standard output lines for which `keep(line)` holds, in order.
  template <class Keep>
  std::vector<std::string> linesWhere(Keep keep) const {
    std::vector<std::string> v;
    for (const std::string& l : lines)
      if (keep(l)) v.push_back(l);
    return v;
  }
};

struct SimOptions {
  // The settings folder. Empty: a fresh one made for this run and removed afterwards.
  std::filesystem::path profile;
  std::string env;                // "NAME=VALUE ..." added to the run's environment
  std::filesystem::path program;  // empty: the simulator
  std::string script;             // script lines written to a file of the run's own (--script)
};

inline SimOptions onProfile(std::filesystem::path profile) {
  SimOptions o;
  o.profile = std::move(profile);
  return o;
}

inline SimOptions withScript(std::string lines) {
  SimOptions o;
  o.script = std::move(lines);
  return o;
}

namespace detail {

inline std::vector<std::string> watchedExprs(const std::string& args) {
  std::istringstream in(args);
  std::vector<std::string> v;
  for (std::string word, prev; in >> word; prev = word)
    if (prev == "--watch") v.push_back(word);
  return v;
}

inline void parse(SimResult& r, const std::string& args) {
  r.lines = splitLines(r.out);
  const std::vector<std::string> watched = watchedExprs(args);
  for (const std::string& line : r.lines) {
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded()) j = nullptr;
    r.json.push_back(j);
    if (!j.is_object()) continue;
    if (j.contains("expr")) {
      const double t = j["t"].get<double>();
      const std::string e = j["expr"].get<std::string>();
      r.dumps[{centis(t), e}] = j["value"];
      for (const std::string& w : watched)
        if (w == e) r.watches[e].push_back({t, j["value"]});
    } else if (j.contains("service")) {
      r.services.push_back(j);
    } else if (j.contains("result")) {
      r.summary = j;
    }
  }
}

}  // namespace detail

// Runs `program args` (the simulator when `program` is empty) with exactly these arguments.
inline SimResult runProgram(const std::string& args, const std::string& env = "",
                            const std::filesystem::path& program = {}) {
  SimResult r;
  const std::filesystem::path errFile = detail::scratch("stderr");
  const std::string cmd = (env.empty() ? "" : "env " + env + " ") +
                          (program.empty() ? simPath() : program.string()) + " " + args + " 2>" +
                          errFile.string();
  if (FILE* f = popen(cmd.c_str(), "r")) {
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), f)) r.out.append(buf.data(), n);
    const int st = pclose(f);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  {
    std::ifstream in(errFile);
    r.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::filesystem::remove(errFile);
  detail::parse(r, args);
  return r;
}

// Runs the simulator on the options' profile (by default a fresh one) and splits its output.
inline SimResult runSimulator(const std::string& args, const SimOptions& o = {}) {
  const bool fresh = o.profile.empty();
  const std::filesystem::path profile = fresh ? detail::scratch("profile") : o.profile;
  if (fresh) std::filesystem::remove_all(profile);
  std::string extra;
  const std::filesystem::path scriptFile = detail::scratch("script");
  if (!o.script.empty()) {
    std::ofstream(scriptFile) << o.script;
    extra = " --script " + scriptFile.string();
  }
  SimResult r = runProgram("--profile " + profile.string() + " " + args + extra, o.env, o.program);
  if (fresh) std::filesystem::remove_all(profile);
  std::filesystem::remove(scriptFile);
  return r;
}

}  // namespace rwtest
