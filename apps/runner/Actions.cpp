/*
 * Checks and runs single script lines, picking the work by the line's verb. checkAction needs no
 * world: it builds the expression or call target just for the errors that raises. runAction parses
 * the line again when it is due and looks its target up in the live scene. Both work inside
 * atLine, which makes a UsageError start with the script's file and line. runAction indexes the
 * arguments without counting them, so a line must already carry as many as its verb needs.
 */
#include "apps/runner/Actions.h"

#include <charconv>

#include "apps/runner/Bridges.h"
#include "apps/runner/Expr.h"
#include "apps/runner/JsonLine.h"
#include "engine/core/Globals.h"
#include "engine/core/Log.h"
#include "engine/core/Platform.h"
#include "engine/core/World.h"

namespace rw::runner {

using Json = nlohmann::json;

namespace {

// Converts a script argument to the JSON value handed to the method, or throws UsageError. Callers
// pass "" for an absent argument, which suits None and String and is refused for Int, Float and
// Bool.
Json methodArg(const MethodInfo& m, const std::string& text, const std::string& at) {
  // Declared to return Json although it always throws, so that a case can write "return bad(...)".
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
      // Both tests are needed: "12x" parses as 12 without an error code but stops short of the
      // end, while 99999999999 reaches the end with a range error.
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
  // An unregistered type, a type without the method and an absent component all end in the same
  // warning, and the script goes on.
  const TypeInfo* t = Registry::find(type);
  Component* c = t ? world.findComponent(*t) : nullptr;
  const MethodInfo* m = t ? t->method("OnBtnClick") : nullptr;
  if (!c || !m) {
    log::warn("{}: {} {}: no {} in this scene", where(a), a.verb, a.args.at(0), type);
    return;
  }
  m->call(c, arg);
}

// The result of parsing a call line. An empty path means the component is looked up by type in the
// whole scene.
struct CallTarget {
  std::string path;
  const TypeInfo* type;
  const MethodInfo* method;
};

CallTarget parseCall(const ScriptAction& a) {
  std::string spec = a.args.at(0);
  CallTarget ct{};
  // The first colon ends the object path and the next dot ends the component:
  // "Hangar/Door:Lift.Open" gives path "Hangar/Door", component "Lift" and method "Open".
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
  // The converted value is dropped; this runs for its exceptions, so checkAction finds a bad
  // argument before the call is ever made.
  methodArg(*ct.method, a.args.size() > 1 ? a.args[1] : "", where(a));
  return ct;
}

// Raises no error, unlike methodArg: text that does not start with a number gives 0, and what
// follows a number is ignored, so "12px" gives 12.
float toFloat(const std::string& s) {
  float f = 0;
  std::from_chars(s.data(), s.data() + s.size(), f);
  return f;
}

void call(World& world, const ScriptAction& a) {
  const std::string at = where(a);
  CallTarget ct = parseCall(a);
  Component* c = nullptr;
  // The lookup happens at each call because objects come and go. A path restricts it to that one
  // object, with no search elsewhere when the component is not there.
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
}

// Messages about a script line start with its file and line, whoever raised them.
template <class F>
void atLine(const ScriptAction& a, F&& f) {
  try {
    f();
  } catch (const UsageError& e) {
    std::string m = e.what();
    // rfind with position 0 is a starts-with test. Messages from parseCall already carry the file
    // and line and pass unchanged; those from Expr get the prefix here.
    throw UsageError(m.rfind(a.file, 0) == 0 ? m : where(a) + ": " + m);
  }
}

}  // namespace

std::string where(const ScriptAction& a) { return a.file + ":" + std::to_string(a.line); }

void checkAction(const ScriptAction& a) {
  atLine(a, [&] {
    // The object is discarded at once; its constructor does the checking.
    if (a.verb == "dump" || a.verb == "set") Expr e(a.args.at(0));
    if (a.verb == "call") parseCall(a);
  });
}

void runAction(World& world, Platform& platform, const ScriptAction& a, double t) {
  atLine(a, [&] {
    if (a.verb == "button") {
      callDispatcher(world, "GameManager", std::stoi(a.args[0]), a);
    } else if (a.verb == "menu") {
      callDispatcher(world, "MainMenuManagerNew", a.args[0], a);
    } else if (a.verb == "click") {
      std::string error;
      if (!clickWidget(world, a.args[0], &error))
        log::warn("{}: click {}: {}", where(a), a.args[0], error);
    } else if (a.verb == "key") {
      feedKey(world, a.args[0], a.args[1] == "down");
    } else if (a.verb == "touch") {
      feedTouch(world, std::stoi(a.args[0]), Vec2(toFloat(a.args[1]), toFloat(a.args[2])),
                a.args[3]);
    } else if (a.verb == "tilt") {
      feedTilt(world, Vec3(toFloat(a.args[0]), toFloat(a.args[1]), toFloat(a.args[2])));
    } else if (a.verb == "call") {
      call(world, a);
    } else if (a.verb == "set") {
      Expr(a.args[0]).set(world, a.args[1]);
    } else if (a.verb == "dump") {
      Expr e(a.args[0]);
      printLine({{"t", t}, {"expr", e.text()}, {"value", e.eval(world)}});
    } else if (a.verb == "pause" || a.verb == "resume") {
      world.applicationPause(a.verb == "pause");
    } else if (a.verb == "bot") {
      if (!Automation::bot(a.args[0] == "on"))
        log::warn("{}: bot: this build has no autopilot yet", where(a));
    } else if (a.verb == "screenshot") {
      platform.screenshot(world, a.args[0]);
    }
  });
}

}  // namespace rw::runner
