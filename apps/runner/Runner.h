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
class World;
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

// What a program adds to the runner: a window, a renderer. The headless one does nothing.
class Platform {
 public:
  virtual ~Platform() = default;
  virtual void open(World& world) { (void)world; }
  // Reads real input into the engine; false when the user closed the program.
  virtual bool pump(World& world) {
    (void)world;
    return true;
  }
  virtual void present(World& world) { (void)world; }
  // False (with a logged reason) where screenshots are not possible.
  virtual bool screenshot(World& world, const std::string& file);
  // Real-time programs wait for the display; the simulator runs flat out.
  virtual bool realTime() const { return false; }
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

int run(const Options& options, Platform& platform);
// parseOptions + run with the headless platform and the exit codes of the contract.
int main(int argc, char** argv, Platform& platform);

}  // namespace rw::runner
