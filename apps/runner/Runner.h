#pragma once
// The automation contract shared by rotorwing-sim and the desktop build: command line, script
// lines, expressions and JSON output. Exit status: 0 ran; 2 bad arguments, script or content;
// 1 internal error.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace rw {
class Platform;
}

namespace rw::runner {

struct ScriptAction {
  double t = 0;
  std::string verb;
  std::vector<std::string> args;  // split as the verb needs; the last one may hold spaces
  std::string file;
  int line = 0;
};

struct Options {
  std::string profile;  // empty: the default folder
  std::string scene;    // index or name; empty: 0 (or the mission scene with --level)
  std::optional<int> level, heli;
  std::optional<float> difficulty;
  std::vector<std::pair<std::string, std::string>> handoffs, prefs;
  std::vector<ScriptAction> script;
  bool bot = false;
  std::optional<double> seconds;
  std::string until;  // complete|fail|end|scene:N
  int untilScene = -1;
  int fps = 60;
  bool fpsGiven = false;
  uint64_t seed = 1;
  std::vector<std::string> watch, dump;
  bool json = false, bench = false, help = false;
  std::vector<std::pair<double, std::string>> screenshots;  // desktop only
};

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string usage(const std::string& program);
// Throws UsageError (exit 2) with a message naming the option, file and line.
Options parseOptions(int argc, char** argv);
std::vector<ScriptAction> parseScript(const std::string& text, const std::string& file);
// The checks that need the content's build order (--until scene:N); throws UsageError.
void checkAgainstContent(const Options& options, int sceneCount);

// Set-up, frames until a stop condition, then the dumps and the summary.
int run(const Options& options, Platform& platform);
// parseOptions + run with the exit codes of the contract.
int main(int argc, char** argv, Platform& platform);

}  // namespace rw::runner
