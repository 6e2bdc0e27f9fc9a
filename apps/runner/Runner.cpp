#include "apps/runner/Runner.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <iostream>
#include <memory>
#include <optional>

#include "apps/runner/Bridges.h"
#include "apps/runner/Expr.h"
#include "apps/runner/JsonLine.h"
#include "engine/core/Globals.h"
#include "engine/core/Log.h"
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

std::string where(const ScriptAction& a) { return a.file + ":" + std::to_string(a.line); }

struct Watch {
  Expr expr;
  std::optional<Json> last;
  size_t servicesSeen = 0;
};

Json methodArg(const MethodInfo& m, const std::string& text, const std::string& at) {
  auto bad = [&](const char* what) -> Json {
    throw UsageError(at + ": " + m.name + " takes " + what + ", got \"" + text + "\"");
  };
  switch (m.arg) {
    case MethodInfo::Arg::None:
      if (!text.empty()) throw UsageError(at + ": " + m.name + " takes no argument");
      return nullptr;
    case MethodInfo::Arg::Int: {
      int n;
      auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
      if (ec != std::errc() || p != text.data() + text.size()) return bad("an integer");
      return n;
    }
    case MethodInfo::Arg::Float: {
      float f;
      auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), f);
      if (ec != std::errc() || p != text.data() + text.size()) return bad("a number");
      return f;
    }
    case MethodInfo::Arg::Bool:
      if (text == "true" || text == "1") return true;
      if (text == "false" || text == "0") return false;
      return bad("true or false");
    case MethodInfo::Arg::String:
      return text;
  }
  return nullptr;
}

// A dispatcher call such as the mission's numbered buttons: skipped with a note when the
// scene has no such controller.
void callDispatcher(World& world, const char* type, const Json& arg, const ScriptAction& a) {
  const TypeInfo* t = Registry::find(type);
  Component* c = t ? world.findComponent(*t) : nullptr;
  const MethodInfo* m = t ? t->method("OnBtnClick") : nullptr;
  if (!c || !m) {
    log::warn("{}: {} {}: no {} in this scene", where(a), a.verb, a.args.at(0), type);
    return;
  }
  m->call(c, arg);
}

struct CallTarget {
  std::string path;
  const TypeInfo* type;
  const MethodInfo* method;
};

CallTarget parseCall(const ScriptAction& a) {
  std::string spec = a.args.at(0);
  CallTarget ct{};
  if (size_t colon = spec.find(':'); colon != std::string::npos) {
    ct.path = spec.substr(0, colon);
    spec = spec.substr(colon + 1);
  }
  size_t dot = spec.find('.');
  std::string comp = spec.substr(0, dot), method = spec.substr(dot + 1);
  ct.type = Registry::find(comp);
  if (!ct.type) throw UsageError(where(a) + ": unknown component \"" + comp + "\"");
  ct.method = ct.type->method(method);
  if (!ct.method) throw UsageError(where(a) + ": " + comp + " has no method \"" + method + "\"");
  methodArg(*ct.method, a.args.size() > 1 ? a.args[1] : "", where(a));
  return ct;
}

float toFloat(const std::string& s) {
  float f = 0;
  std::from_chars(s.data(), s.data() + s.size(), f);
  return f;
}

}  // namespace

bool Platform::screenshot(World&, const std::string& file) {
  log::warn("screenshot {}: screenshots need the desktop build (rotorwing)", file);
  return false;
}

int run(const Options& o, Platform& platform) {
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

  World world;
  world.random().reseed(o.seed);
  Content& content = world.system<Content>();
  content.open(Content::defaultRoot());
  world.setSceneSource(&content);

  int first = 0;
  if (!o.scene.empty()) {
    int n;
    auto [p, ec] = std::from_chars(o.scene.data(), o.scene.data() + o.scene.size(), n);
    if (ec == std::errc() && p == o.scene.data() + o.scene.size()) {
      if (n < 0 || n >= content.sceneCount())
        throw UsageError("--scene " + o.scene + ": the build has scenes 0 to " +
                         std::to_string(content.sceneCount() - 1));
      first = n;
    } else {
      first = content.sceneIndex(o.scene);
      if (first < 0) throw UsageError("--scene: no scene named \"" + o.scene + "\"");
    }
  } else if (o.level) {
    if (content.sceneCount() <= kMissionScene)
      throw UsageError("--level: the build has no mission scene (build index " +
                       std::to_string(kMissionScene) + ")");
    first = kMissionScene;
  }
  checkAgainstContent(o, content.sceneCount());

  // Everything a script or option names is checked before the first frame.
  std::vector<Watch> watches;
  for (auto& w : o.watch) watches.push_back({Expr(w), std::nullopt, 0});
  std::vector<Expr> dumps;
  for (auto& d : o.dump) dumps.emplace_back(d);
  for (auto& a : o.script) {
    try {
      if (a.verb == "dump" || a.verb == "set") Expr e(a.args.at(0));
      if (a.verb == "call") parseCall(a);
    } catch (const UsageError& e) {
      std::string m = e.what();
      throw UsageError(m.rfind(a.file, 0) == 0 ? m : where(a) + ": " + m);
    }
  }

  // A window plays on the wall clock until closed; a replay (script or --fps) steps exactly.
  const bool wallClock = platform.realTime() && o.script.empty() && !o.fpsGiven;
  double limit = 10;
  if (o.seconds)
    limit = *o.seconds;
  else if (platform.realTime())
    limit = INFINITY;
  else if (!o.until.empty())
    limit = kUntilCap;
  else if (!o.script.empty())
    limit = std::max(limit, o.script.back().t + 1);

  platform.open(world);
  setScreenSize(world, 1280, 720);
  world.loadSceneNow(first);
  if (o.bot && !Automation::bot(true)) log::warn("--bot: this build has no autopilot yet");

  const double fixedDt = 1.0 / o.fps;
  int64_t frames = 0;
  double clock = 0;  // seconds of play so far, as "t" reports it
  size_t next = 0, nextShot = 0;
  auto shots = o.screenshots;
  std::sort(shots.begin(), shots.end());
  std::vector<double> frameUs;
  auto now = [&] { return roundTime(wallClock ? clock : static_cast<double>(frames) / o.fps); };

  auto emitWatches = [&] {
    for (auto& w : watches) {
      if (w.expr.isServices()) {
        auto& entries = ServicesLog::entries();
        for (; w.servicesSeen < entries.size(); ++w.servicesSeen) {
          auto& c = entries[w.servicesSeen];
          printLine(
              {{"t", roundTime(c.t)}, {"service", c.service}, {"call", c.call}, {"args", c.args}});
        }
        continue;
      }
      Json v = w.expr.eval(world);
      if (!w.last || *w.last != v) {
        printLine({{"t", now()}, {"expr", w.expr.text()}, {"value", v}});
        w.last = v;
      }
    }
  };

  auto runAction = [&](const ScriptAction& a) {
    const std::string at = where(a);
    try {
      if (a.verb == "button") {
        callDispatcher(world, "GameManager", std::stoi(a.args[0]), a);
      } else if (a.verb == "menu") {
        callDispatcher(world, "MainMenuManagerNew", a.args[0], a);
      } else if (a.verb == "click") {
        std::string error;
        if (!clickWidget(world, a.args[0], &error))
          log::warn("{}: click {}: {}", at, a.args[0], error);
      } else if (a.verb == "key") {
        feedKey(world, a.args[0], a.args[1] == "down");
      } else if (a.verb == "touch") {
        feedTouch(world, std::stoi(a.args[0]), Vec2(toFloat(a.args[1]), toFloat(a.args[2])),
                  a.args[3]);
      } else if (a.verb == "tilt") {
        feedTilt(world, Vec3(toFloat(a.args[0]), toFloat(a.args[1]), toFloat(a.args[2])));
      } else if (a.verb == "call") {
        CallTarget ct = parseCall(a);
        Component* c = nullptr;
        if (!ct.path.empty()) {
          Object* obj = world.objectAtPath(ct.path);
          c = obj ? obj->getComponent(*ct.type) : nullptr;
        } else {
          c = world.findComponent(*ct.type);
        }
        if (!c) {
          log::warn("{}: call {}: no such component in the scene now", at, a.args[0]);
          return;
        }
        ct.method->call(c, methodArg(*ct.method, a.args.size() > 1 ? a.args[1] : "", at));
      } else if (a.verb == "set") {
        Expr(a.args[0]).set(world, a.args[1]);
      } else if (a.verb == "dump") {
        Expr e(a.args[0]);
        printLine({{"t", now()}, {"expr", e.text()}, {"value", e.eval(world)}});
      } else if (a.verb == "pause" || a.verb == "resume") {
        world.applicationPause(a.verb == "pause");
      } else if (a.verb == "bot") {
        if (!Automation::bot(a.args[0] == "on"))
          log::warn("{}: bot: this build has no autopilot yet", at);
      } else if (a.verb == "screenshot") {
        platform.screenshot(world, a.args[0]);
      }
    } catch (const UsageError& e) {
      std::string m = e.what();
      throw UsageError(m.rfind(a.file, 0) == 0 ? m : at + ": " + m);
    }
  };

  emitWatches();
  const auto wallStart = std::chrono::steady_clock::now();
  std::string result = "none";
  for (;;) {
    while (next < o.script.size() && o.script[next].t <= now() + 1e-9) runAction(o.script[next++]);
    while (nextShot < shots.size() && shots[nextShot].first <= now() + 1e-9)
      platform.screenshot(world, shots[nextShot++].second);
    if (now() >= limit - 1e-9) break;
    if (!platform.pump(world)) break;
    auto t0 = std::chrono::steady_clock::now();
    double dt = fixedDt;
    if (wallClock) {
      static auto last = t0;
      // A stall (a debugger, a dragged window) counts as one long frame, capped.
      dt = std::min(0.1, std::chrono::duration<double>(t0 - last).count());
      if (frames == 0) dt = fixedDt;
      last = t0;
    }
    world.frame(dt);
    clock += dt;
    if (o.bench)
      frameUs.push_back(
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    platform.present(world);
    ++frames;
    emitWatches();
    Json r = Automation::read("result");
    if (r.is_string()) result = r.get<std::string>();
    if ((o.until == "complete" && result == "complete") ||
        (o.until == "fail" && result == "fail") ||
        (o.until == "end" && (result == "complete" || result == "fail")) ||
        (o.untilScene >= 0 && world.activeSceneIndex() == o.untilScene))
      break;
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

  for (auto& d : dumps) printLine({{"t", now()}, {"expr", d.text()}, {"value", d.eval(world)}});

  if (o.json || o.bench) {
    const double game = wallClock ? clock : static_cast<double>(frames) / o.fps;
    Json level = ProcessValues::get("SelectedLevel");
    Fields f{{"result", result},
             {"scene", world.activeSceneIndex()},
             {"level", level.is_null() ? Json(0) : level},
             {"game_seconds", roundTime(game)},
             {"frames", frames},
             {"wall_seconds", std::round(wall * 1e4) / 1e4},
             {"sim_speed", wall > 0 ? std::round(game / wall * 10) / 10 : 0.0}};
    if (o.bench && !frameUs.empty()) {
      std::vector<double> s = frameUs;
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
    printLine(f);
  }
  world.applicationQuit();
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
