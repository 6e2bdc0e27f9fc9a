// The layers, checked from the source tree's includes: engine below game below the backends
// below the programs, and third-party headers kept behind the engine. A file that includes across
// a line the wrong way fails here with its file, line and the line it crossed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/paths.h"

namespace {

namespace fs = std::filesystem;

// None is the answer for an allowed include; each other value is one forbidden crossing.
enum class Rule { None, EngineUp, GameUp, GameThirdParty, BackendsUp, EngineHeaderExposes };

// The layer tests compare rules through these sentences, so no two rules may share one. The return
// after the switch serves values outside the enumerators.
const char* ruleText(Rule r) {
  switch (r) {
    case Rule::None:
      return "";
    case Rule::EngineUp:
      return "engine/ includes nothing of game/, backends/ or apps/";
    case Rule::GameUp:
      return "game/ includes nothing of backends/ or apps/";
    case Rule::GameThirdParty:
      return "game/ sees no SDL, GL, AL, Bullet, SQLite or ImGui header";
    case Rule::BackendsUp:
      return "backends/ include nothing of apps/";
    case Rule::EngineHeaderExposes:
      return "engine headers expose no Bullet or SQLite header";
  }
  return "";
}

// Without a slash, find gives npos and substr takes the whole string, so "SDL.h" is its own first
// part. The result is a view into the argument and must not outlive it.
std::string_view firstPart(std::string_view path) { return path.substr(0, path.find('/')); }
// substr stops at the end of s, so an s shorter than p simply compares unequal.
bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// The library a header belongs to, or "" for the tree's own and the standard library's.
std::string_view library(std::string_view inc) {
  const bool inFolder = inc.find('/') != std::string_view::npos;
  // Left empty for a bare header name. firstPart would return the name itself, and a file called
  // "BulletScript.h" would then pass for a Bullet folder below.
  const std::string_view dir = inFolder ? firstPart(inc) : std::string_view();
  // With no slash, rfind gives npos and adding 1 wraps to 0, so the whole string is the name.
  const std::string_view name = inc.substr(inc.rfind('/') + 1);
  if (dir == "SDL2" || (!inFolder && (name == "SDL.h" || startsWith(name, "SDL_")))) return "SDL";
  if (dir == "GL" || dir == "epoxy" || dir == "EGL" || dir == "KHR" || startsWith(dir, "GLES"))
    return "GL";
  if (dir == "AL") return "AL";
  // Prefixes are tested at the start of the path only: "game/player/BulletScript.h" has the folder
  // "game" and matches nothing here.
  if (startsWith(inc, "btBullet") || startsWith(dir, "Bullet") || startsWith(dir, "Linear") ||
      dir == "bullet")
    return "Bullet";
  if (!inFolder && (name == "sqlite3.h" || name == "sqlite3ext.h")) return "SQLite";
  if (startsWith(inc, "imgui")) return "ImGui";
  return "";
}

// `file` and `inc` are paths from the source root (`inc` as written when it is not in the tree).
Rule brokenRule(const std::string& file, const std::string& inc) {
  const std::string_view layer = firstPart(file), to = firstPart(inc);
  const bool intoTree = inc.find('/') != std::string::npos;
  // "game" counts as up as seen from engine/. For a file in game/ it is the file's own layer,
  // which the game branch has to exempt.
  const bool up = intoTree && (to == "game" || to == "backends" || to == "apps");
  const std::string_view lib = library(inc);
  if (layer == "engine") {
    if (up) return Rule::EngineUp;
    // Only headers are held to this: an engine .cpp may include Bullet or SQLite, since that does
    // not reach the files that include the engine's headers.
    if (file.ends_with(".h") && (lib == "Bullet" || lib == "SQLite"))
      return Rule::EngineHeaderExposes;
  } else if (layer == "game") {
    if (up && to != "game") return Rule::GameUp;
    if (!lib.empty()) return Rule::GameThirdParty;
  } else if (layer == "backends") {
    if (intoTree && to == "apps") return Rule::BackendsUp;
  }
  // Files in apps/ match no branch and end here: the top layer may include from all the others.
  return Rule::None;
}

struct Crossing {
  std::string file;
  int line;
  // The include as the source spells it, with its brackets or quotes; the rule is judged on the
  // resolved path, which can differ.
  std::string written;
  Rule rule;
};

// The crossings of one source file. A quoted include found beside the file is taken from there,
// so a relative path cannot hide which layer it reaches.
std::vector<Crossing> check(const fs::path& root, const std::string& file,
                            const std::string& text) {
  // Group 1 is the opening delimiter, group 2 the path. The anchor allows only blanks before the
  // "#", so an include behind "//" does not match. Static, so the pattern is compiled once.
  static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<Crossing> out;
  std::istringstream in(text);
  std::string line;
  // Carried from line to line, since a block comment can span many.
  bool inComment = false;
  for (int n = 1; std::getline(in, line); ++n) {
    // Remembers the state at the start of the line, because the scan below moves inComment on to
    // the state at its end. An include followed by a comment that opens on the same line must
    // still count.
    const bool started = inComment;
    for (size_t at = 0;;) {
      if (inComment) {
        const size_t end = line.find("*/", at);
        if (end == std::string::npos) break;
        inComment = false;
        at = end + 2;
        continue;
      }
      // A "/*" after "//" (a glob in a note, say) opens nothing.
      const size_t open = line.find("/*", at), rest = line.find("//", at);
      // npos is the largest size_t, so a line without "//" never satisfies rest < open.
      if (open == std::string::npos || rest < open) break;
      inComment = true;
      at = open + 2;
    }
    std::smatch m;
    // A line that began inside a comment is skipped whole, even if the comment closes on it.
    if (started || !std::regex_search(line, m, include)) continue;
    std::string inc = m[2].str();
    if (m[1] == "\"") {
      const fs::path beside = (root / file).parent_path() / inc;
      // Folds the dots away: "../../apps/runner/Runner.h" from backends/desktop becomes
      // "apps/runner/Runner.h". If nothing is found there, the path stays as written and is read
      // as one from the source root. The lookup uses the real tree, so the relative row in
      // EachCrossingIsCaught needs that header on disk.
      if (fs::exists(beside)) inc = beside.lexically_normal().lexically_relative(root).string();
    }
    if (Rule r = brokenRule(file, inc); r != Rule::None)
      out.push_back({file, n, m[1].str() + m[2].str() + (m[1] == "<" ? ">" : "\""), r});
  }
  return out;
}

// One "file:line: include: rule" line for each crossing, and an empty string for none.
// OnlyBlockCommentsHideIncludes compares this text exactly, so a change of format must be made
// there too.
std::string describe(const std::vector<Crossing>& cs) {
  std::string s;
  for (const Crossing& c : cs)
    s += c.file + ":" + std::to_string(c.line) + ": #include " + c.written + ": " +
         ruleText(c.rule) + "\n";
  return s;
}

TEST(Layers, SourceTreeIncludesPointDown) {
  const fs::path root = rwtest::sourceRoot();
  // Gathered over all four layers before the final check, so one run reports every crossing and
  // not just the first.
  std::vector<Crossing> found;
  for (const char* layer : {"engine", "game", "backends", "apps"}) {
    // A wrong root must stop the test here, before the directory iterator throws on the missing
    // folder.
    ASSERT_TRUE(fs::is_directory(root / layer)) << (root / layer) << " is missing";
    for (const auto& e : fs::recursive_directory_iterator(root / layer)) {
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".hpp" && ext != ".inl"))
        continue;
      std::ifstream f(e.path());
      std::stringstream text;
      text << f.rdbuf();
      // The path has to be relative to the root, because its first part is what names the layer.
      auto cs = check(root, e.path().lexically_relative(root).string(), text.str());
      found.insert(found.end(), cs.begin(), cs.end());
    }
  }
  EXPECT_TRUE(found.empty()) << describe(found);
}

// Each row passes through check() as a small source text, so the pattern, the lookup beside the
// file and the rules are tested together. The file named in a row is not opened; only its path
// matters.
TEST(Layers, EachCrossingIsCaught) {
  struct Case {
    const char* file;
    const char* line;
    Rule rule;
  };
  const Case cases[] = {
      {"engine/core/World.cpp", "#include \"game/mission/GameManager.h\"", Rule::EngineUp},
      {"engine/core/World.h", "#include \"backends/headless/Headless.h\"", Rule::EngineUp},
      {"engine/scene/Content.cpp", "#include \"apps/runner/Runner.h\"", Rule::EngineUp},
      {"engine/physics/PhysicsWorld.cpp", "#include <btBulletDynamicsCommon.h>", Rule::None},
      {"engine/store/SettingsStore.cpp", "#include <sqlite3.h>", Rule::None},
      {"engine/physics/PhysicsWorld.h", "#include <LinearMath/btVector3.h>",
       Rule::EngineHeaderExposes},
      {"engine/store/SettingsStore.h", "#include <sqlite3.h>", Rule::EngineHeaderExposes},
      {"engine/core/World.h", "#include \"engine/core/Object.h\"", Rule::None},
      {"game/units/Tank.cpp", "#include \"backends/desktop/SceneRenderer.h\"", Rule::GameUp},
      {"game/units/Tank.cpp", "#include \"apps/runner/Expr.h\"", Rule::GameUp},
      {"game/units/Tank.cpp", "#include <SDL.h>", Rule::GameThirdParty},
      {"game/units/Tank.cpp", "#include <SDL2/SDL_keycode.h>", Rule::GameThirdParty},
      {"game/units/Tank.cpp", "#include <SDL_events.h>", Rule::GameThirdParty},
      {"game/units/Tank.cpp", "#include <GL/gl.h>", Rule::GameThirdParty},
      {"game/units/Tank.cpp", "#include <epoxy/gl.h>", Rule::GameThirdParty},
      {"game/units/Tank.cpp", "#include <EGL/egl.h>", Rule::GameThirdParty},
      {"game/units/Tank.cpp", "#include <GLES3/gl3.h>", Rule::GameThirdParty},
      {"game/units/Tank.cpp", "#include <AL/al.h>", Rule::GameThirdParty},
      {"game/units/Tank.cpp", "#include <btBulletDynamicsCommon.h>", Rule::GameThirdParty},
      {"game/units/Tank.cpp", "#include <BulletCollision/btCollisionWorld.h>",
       Rule::GameThirdParty},
      {"game/units/Tank.cpp", "#include <LinearMath/btVector3.h>", Rule::GameThirdParty},
      {"game/units/Tank.cpp", "#include <bullet/btBulletCollisionCommon.h>", Rule::GameThirdParty},
      {"game/units/Tank.cpp", "#include <sqlite3.h>", Rule::GameThirdParty},
      {"game/units/Tank.cpp", "#include <imgui.h>", Rule::GameThirdParty},
      {"game/units/Tank.cpp", "#include \"imgui_internal.h\"", Rule::GameThirdParty},
      {"game/units/Tank.h", "  #  include <AL/alc.h>", Rule::GameThirdParty},
      // A game file named like a library is the game's own.
      {"game/units/Tank.cpp", "#include \"game/player/BulletScript.h\"", Rule::None},
      {"game/units/Tank.cpp", "#include <vector>", Rule::None},
      {"game/units/Tank.cpp", "// #include <SDL.h>", Rule::None},
      {"backends/desktop/UiPainter.cpp", "#include \"apps/runner/Runner.h\"", Rule::BackendsUp},
      // Resolved beside the file: the relative path reaches apps/.
      {"backends/desktop/UiPainter.cpp", "#include \"../../apps/runner/Runner.h\"",
       Rule::BackendsUp},
      {"backends/desktop/UiPainter.cpp", "#include <SDL.h>", Rule::None},
      {"backends/headless/Headless.cpp", "#include \"engine/core/World.h\"", Rule::None},
      {"apps/rotorwing/main.cpp", "#include \"backends/desktop/DesktopPlatform.h\"", Rule::None},
  };
  for (const Case& c : cases) {
    const auto cs = check(rwtest::sourceRoot(), c.file, std::string("// head\n") + c.line + "\n");
    const Rule got = cs.empty() ? Rule::None : cs[0].rule;
    // Comparing the sentences makes a failure print the rule in words. The std::string on one side
    // makes it a comparison of contents, not of pointers.
    EXPECT_EQ(ruleText(got), std::string(ruleText(c.rule))) << c.file << ": " << c.line;
    if (!cs.empty()) {
      EXPECT_EQ(cs[0].line, 2) << c.line;
    }
  }
}

TEST(Layers, OnlyBlockCommentsHideIncludes) {
  const std::string text =
      "/* an old note:\n#include <SDL.h>\n*/\n#include <vector> /* fine */\n#include <AL/al.h>\n"
      "// sources are game/*.cpp\n#include <imgui.h>\n";
  const auto cs = check(rwtest::sourceRoot(), "game/units/Tank.cpp", text);
  EXPECT_EQ(describe(cs),
            "game/units/Tank.cpp:5: #include <AL/al.h>: game/ sees no SDL, GL, AL, Bullet, SQLite "
            "or ImGui header\n"
            "game/units/Tank.cpp:7: #include <imgui.h>: game/ sees no SDL, GL, AL, Bullet, SQLite "
            "or ImGui header\n");
}

}  // namespace
