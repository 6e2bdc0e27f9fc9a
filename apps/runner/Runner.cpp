#include "apps/runner/Runner.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <iostream>
#include <optional>

#include "apps/runner/Actions.h"
#include "apps/runner/Expr.h"
#include "apps/runner/JsonLine.h"
#include "engine/core/Globals.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/World.h"
#include "engine/scene/Content.h"
#include "engine/services/ServicesLog.h"
#include "engine/store/Prefs.h"

namespace rw::runner {

using Json = nlohmann::json;

namespace {

constexpr int kMissionScene = 2;  // build index of the mission scene
constexpr double kUntilCap = 1800;
constexpr size_t kMessageLimit = 2000;  // bytes of an error message shown

using Clock = std::chrono::steady_clock;
// Taken while the program's statics are built, so start-up figures include the content's
// opening and the first scene's build.
const Clock::time_point kProcessStart = Clock::now();

double msBetween(Clock::time_point a, Clock::time_point b) {
  return std::round(std::chrono::duration<double, std::milli>(b - a).count() * 10) / 10;
}

// SIGINT and SIGTERM end the run at the next frame like its own stop: the dumps, the summary
// and the settings store are written as usual.
volatile std::sig_atomic_t stopSignal = 0;
extern "C" void onStopSignal(int sig) { stopSignal = sig; }

struct Watch {
  Expr expr;
  std::optional<Json> last;
  size_t servicesSeen = 0;
};

// The settings store and the hand-off values come first: the world's first scene reads them.
void prepareProcess(const Options& o) {
  setPrefs(SettingsStore::open(o.profile.empty() ? SettingsStore::defaultFolder()
                                                 : std::filesystem::path(o.profile)));
  for (auto& [k, v] : o.prefs) writePref(k, v);
  if (!o.prefs.empty()) prefs().save();

  auto handoff = [](const std::string& name, const std::string& v) {
    if (!ProcessValues::has(name))
      throw UsageError("--handoff: unknown hand-off value \"" + name + "\"");
    if (!ProcessValues::set(name, v))
      throw UsageError("--handoff " + name + ": \"" + v + "\" does not fit its type");
  };
  if (o.level) handoff("SelectedLevel", std::to_string(*o.level));
  if (o.heli) handoff("currentSelectedheli", std::to_string(*o.heli));
  if (o.difficulty) handoff("LevelDifficulty", fmt::format("{}", *o.difficulty));
  for (auto& [k, v] : o.handoffs) handoff(k, v);
}

int firstScene(const Options& o, const Content& content) {
  if (o.scene.empty()) {
    if (!o.level) return 0;
    if (content.sceneCount() <= kMissionScene)
      throw UsageError("--level: the build has no mission scene (build index " +
                       std::to_string(kMissionScene) + ")");
    return kMissionScene;
  }
  int n;
  auto [p, ec] = std::from_chars(o.scene.data(), o.scene.data() + o.scene.size(), n);
  if (ec != std::errc() || p != o.scene.data() + o.scene.size()) {
    const int named = content.sceneIndex(o.scene);
    if (named < 0) throw UsageError("--scene: no scene named \"" + o.scene + "\"");
    return named;
  }
  if (n < 0 || n >= content.sceneCount())
    throw UsageError("--scene " + o.scene + ": the build has scenes 0 to " +
                     std::to_string(content.sceneCount() - 1));
  return n;
}

// The bench figures of the summary: per-frame cost in microseconds and the world's size.
void addBenchFields(Fields& f, std::vector<double> s, World& world) {
  std::sort(s.begin(), s.end());
  double sum = 0;
  for (double x : s) sum += x;
  auto pct = [&](double p) {
    return std::round(s[std::min(s.size() - 1, static_cast<size_t>(p * s.size()))] * 10) / 10;
  };
  size_t objects = 0;
  world.forEachObject([&](Object&) { ++objects; });
  f.push_back({"frame_us_mean", std::round(sum / s.size() * 10) / 10});
  f.push_back({"frame_us_p50", pct(0.5)});
  f.push_back({"frame_us_p99", pct(0.99)});
  f.push_back({"frame_us_max", std::round(s.back() * 10) / 10});
  f.push_back({"objects", objects});
}

// One run of the contract: set up a world on a platform, play frames until a stop condition,
// then print what was asked for.
class Session {
 public:
  Session(const Options& o, Platform& platform) : o_(o), platform_(platform) {}

  // Everything a script or option names is checked before the platform opens.
  void setUp() {
    world_.reseedRandom(o_.seed);
    Content& content = world_.system<Content>();
    content.open(Content::defaultRoot());
    // Stepped runs reload scenes (the tutorial skip loads the mission twice); a window keeps
    // its memory instead.
    content.keepParsedScenes(!platform_.realTime());
    world_.setSceneSource(&content);
    const int first = firstScene(o_, content);
    checkAgainstContent(o_, content.sceneCount());

    for (auto& w : o_.watch) watches_.push_back({Expr(w), std::nullopt, 0});
    for (auto& d : o_.dump) dumps_.emplace_back(d);
    for (auto& a : o_.script) checkAction(a);

    // A window plays on the wall clock until closed; a replay (script or --fps) steps exactly.
    wallClock_ = platform_.realTime() && o_.script.empty() && !o_.fpsGiven;
    if (o_.seconds)
      limit_ = *o_.seconds;
    else if (platform_.realTime())
      limit_ = INFINITY;
    else if (!o_.until.empty())
      limit_ = kUntilCap;
    else if (!o_.script.empty())
      limit_ = std::max(limit_, o_.script.back().t + 1);
    shots_ = o_.screenshots;
    std::sort(shots_.begin(), shots_.end());

    platform_.open(world_);
    loadStart_ = Clock::now();
    world_.loadSceneNow(first);
    loadPending_ = true;
    if (o_.bot && !Automation::bot(true)) log::warn("--bot: this build has no autopilot yet");
  }

  void loop() {
    emitWatches();
    const auto wallStart = Clock::now();
    for (;;) {
      while (nextAction_ < o_.script.size() && o_.script[nextAction_].t <= now() + 1e-9)
        runAction(world_, platform_, o_.script[nextAction_++], now());
      while (nextShot_ < shots_.size() && shots_[nextShot_].first <= now() + 1e-9)
        platform_.screenshot(world_, shots_[nextShot_++].second);
      if (now() >= limit_ - 1e-9) break;
      if (!platform_.pump(world_)) break;
      frame();
      emitWatches();
      Json r = Automation::read("result");
      if (r.is_string()) result_ = r.get<std::string>();
      if (stopReached()) break;
      if (stopSignal) {
        log::warn("stopped by signal {} at {} s", static_cast<int>(stopSignal), now());
        break;
      }
    }
    wall_ = std::chrono::duration<double>(Clock::now() - wallStart).count();
  }

  void report() {
    for (auto& d : dumps_) printLine({{"t", now()}, {"expr", d.text()}, {"value", d.eval(world_)}});
    if (o_.json || o_.bench) {
      const double game = played();
      Json level = ProcessValues::get("SelectedLevel");
      Fields f{{"result", result_},
               {"scene", world_.activeSceneIndex()},
               {"level", level.is_null() ? Json(0) : level},
               {"game_seconds", roundTime(game)},
               {"frames", frames_},
               {"wall_seconds", std::round(wall_ * 1e4) / 1e4},
               {"sim_speed", wall_ > 0 ? std::round(game / wall_ * 10) / 10 : 0.0}};
      if (o_.bench && !frameUs_.empty()) {
        addBenchFields(f, frameUs_, world_);
        f.push_back({"scene_loads", sceneLoads_});
      }
      printLine(f);
    }
    world_.applicationQuit();
    prefs().save();
  }

 private:
  // Seconds of play so far: frames / fps when stepping exactly, else the wall clock's sum.
  double played() const { return wallClock_ ? clock_ : static_cast<double>(frames_) / o_.fps; }
  // As "t" reports it.
  double now() const { return roundTime(played()); }

  void frame() {
    const auto t0 = Clock::now();
    double dt = 1.0 / o_.fps;
    if (wallClock_) {
      // A stall (a debugger, a dragged window) counts as one long frame, capped.
      if (frames_ > 0) dt = std::min(0.1, std::chrono::duration<double>(t0 - lastFrame_).count());
      lastFrame_ = t0;
    }
    const int sceneBefore = world_.activeSceneIndex();
    world_.frame(dt);
    clock_ += dt;
    if (o_.bench)
      frameUs_.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    platform_.present(world_);
    ++frames_;
    if (world_.activeSceneIndex() != sceneBefore) {  // loaded at the start of this frame
      loadStart_ = t0;
      loadPending_ = true;
    }
    if (loadPending_ && o_.bench) {
      // From the load's start to the new scene's first frame on screen.
      const auto end = Clock::now();
      sceneLoads_.push_back({{"scene", world_.activeSceneIndex()},
                             {"ms", msBetween(loadStart_, end)},
                             {"since_start_ms", msBetween(kProcessStart, end)}});
    }
    loadPending_ = false;
  }

  void emitWatches() {
    for (auto& w : watches_) {
      if (w.expr.isServices()) {
        auto& entries = ServicesLog::entries();
        for (; w.servicesSeen < entries.size(); ++w.servicesSeen) {
          auto& c = entries[w.servicesSeen];
          printLine(
              {{"t", roundTime(c.t)}, {"service", c.service}, {"call", c.call}, {"args", c.args}});
        }
        continue;
      }
      Json v = w.expr.eval(world_);
      if (!w.last || *w.last != v) {
        printLine({{"t", now()}, {"expr", w.expr.text()}, {"value", v}});
        w.last = v;
      }
    }
  }

  bool stopReached() const {
    const std::string& u = o_.until;
    return (u == "complete" && result_ == "complete") || (u == "fail" && result_ == "fail") ||
           (u == "end" && (result_ == "complete" || result_ == "fail")) ||
           (o_.untilScene >= 0 && world_.activeSceneIndex() == o_.untilScene);
  }

  const Options& o_;
  Platform& platform_;
  World world_;
  std::vector<Watch> watches_;
  std::vector<Expr> dumps_;
  std::vector<std::pair<double, std::string>> shots_;
  bool wallClock_ = false;
  double limit_ = 10;  // seconds of play
  int64_t frames_ = 0;
  double clock_ = 0;
  Clock::time_point lastFrame_;
  size_t nextAction_ = 0, nextShot_ = 0;
  std::vector<double> frameUs_;
  Clock::time_point loadStart_;
  bool loadPending_ = false;
  Json sceneLoads_ = Json::array();
  std::string result_ = "none";
  double wall_ = 0;
};

}  // namespace

int run(const Options& o, Platform& platform) {
  std::signal(SIGINT, onStopSignal);
  std::signal(SIGTERM, onStopSignal);
  prepareProcess(o);
  Session session(o, platform);
  session.setUp();
  session.loop();
  session.report();
  return 0;
}

int main(int argc, char** argv, Platform& platform) {
  std::string program =
      argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "rotorwing-sim";
  try {
    Options o = parseOptions(argc, argv);
    if (o.help) {
      std::cout << usage(program);
      return 0;
    }
    return run(o, platform);
  } catch (const UsageError& e) {
    std::cerr << program << ": " << printable(e.what(), kMessageLimit) << "\n";
    return 2;
  } catch (const ContentError& e) {
    std::cerr << program << ": " << printable(e.what(), kMessageLimit) << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << program << ": internal error: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace rw::runner
