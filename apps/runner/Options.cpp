/*
 * Turns the command line and the script text it names into a checked Options value. parseOptions()
 * walks argv once and, for each --script, hands the text to parseScript(), which makes one
 * ScriptAction per line that holds one. Both return their results by value and report bad input by
 * throwing UsageError, so a caller never receives half-read options. Names that only the content
 * can settle are left for later: checkAgainstContent() runs once the number of scenes is known.
 * Numbers in script lines are tested here but stay text in `args`.
 */
#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "apps/runner/Expr.h"
#include "apps/runner/JsonLine.h"
#include "apps/runner/Runner.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/ContentJson.h"

namespace rw::runner {

namespace {

// Longest run --seconds accepts: a day of game time.
constexpr double kMaxSeconds = 86400;
// Script button numbers: the mission's are 1 to 38; 0 and the rest up to 99 reach the
// dispatcher and do nothing there.
constexpr int kMaxButton = 99;

// A whole-string number; floating-point ones must be finite.
template <class T>
bool parseNum(const std::string& s, T& out) {
  // from_chars ignores the locale and takes neither leading blanks nor a '+', and a '-' fails for
  // unsigned types.
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // Both tests are needed: "12x" parses as 12 without an error and is caught only because `p`
  // stops before the end, while a value too large for T sets `ec`. `out` may already be written
  // when this returns false, so callers use it only on success.
  if (ec != std::errc() || p != s.data() + s.size()) return false;
  // from_chars accepts "inf" and "nan" for floating-point types.
  if constexpr (std::is_floating_point_v<T>) return std::isfinite(out);
  return true;
}

// The quotes make an empty value or a trailing blank visible in the message.
std::string shown(const std::string& s) { return "\"" + printable(s) + "\""; }

// Splits at the first '=', so "A=b=c" gives "A" and "b=c". An empty name is refused, while an
// empty value passes this split.
std::pair<std::string, std::string> splitAssign(const std::string& opt, const std::string& v) {
  size_t eq = v.find('=');
  if (eq == std::string::npos || eq == 0)
    throw UsageError(opt + " expects NAME=VALUE, got " + shown(v));
  std::string value = v.substr(eq + 1);
  if (spellsNonFinite(value))
    throw UsageError(opt + " " + shown(v.substr(0, eq)) + ": " + shown(value) +
                     " is not a finite number");
  return {v.substr(0, eq), std::move(value)};
}

// Splits at runs of white space; a blank line gives an empty vector. Arguments that may hold
// spaces are cut from the line with restAfter() instead, because the spacing is lost here.
std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> w;
  std::istringstream in(s);
  for (std::string x; in >> x;) w.push_back(x);
  return w;
}

// The text after the first n words, trimmed.
std::string restAfter(const std::string& line, int n) {
  // Each round skips blanks and then one word. With n = 2, "5 click  A  B " gives "A  B": the
  // inner blanks stay and the outer ones go. A line with no more than n words gives an empty
  // string.
  size_t i = 0;
  for (int k = 0; k < n; ++k) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
  }
  while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
  // The `e > i` bound keeps the length below from going negative when nothing is left.
  size_t e = line.size();
  while (e > i && std::isspace(static_cast<unsigned char>(line[e - 1]))) --e;
  return line.substr(i, e - i);
}

}  // namespace

// The default untilScene of -1 always passes. With 3 scenes, scene:2 is accepted and scene:3
// throws, as that scene could never become active and the run would only end at its time limit.
void checkAgainstContent(const Options& o, int sceneCount) {
  if (o.untilScene >= sceneCount)
    throw UsageError("--until scene:" + std::to_string(o.untilScene) +
                     ": the build has scenes 0 to " + std::to_string(sceneCount - 1));
}

// The limits, defaults and verbs in this text are typed by hand. A change to kMaxSeconds,
// kMaxButton, the defaults in Options or a branch of the parsers has to be repeated here.
std::string usage(const std::string& program) {
  return "usage: " + program + R"( [options]
Runs the game headless (or, in the desktop build, in its window) and reports on standard output,
one JSON object per line. Logs go to standard error.

  --profile DIR         settings store folder (default $XDG_DATA_HOME/rotorwing, else ~/.local/share/rotorwing)
  --scene INDEX|NAME    first scene (default 0)
  --level N             start the mission scene with hand-off SelectedLevel=N
  --heli N              hand-off currentSelectedheli
  --difficulty F        hand-off LevelDifficulty
  --handoff NAME=V      any hand-off value
  --pref KEY=V          write a settings key first (int, float if it has a '.', string as s:TEXT)
  --script FILE|-       timed actions, one per line (- reads standard input)
  --bot                 the autopilot plays through the player's own inputs
  --seconds S           stop after S seconds, at most 86400 (default 10, or 1 s after the
                        last script line; with --until, 1800)
  --until complete|fail|end|scene:N
                        stop when the mission completes, fails, either, or scene N is active
  --fps N               frames per game second (default 60)
  --seed N              random seed (default 1; runs are reproducible)
  --watch EXPR          JSON line whenever EXPR changes (repeatable)
  --dump EXPR           JSON line at the end (repeatable)
  --json                JSON summary at the end
  --bench               timing summary (per-frame cost, sim speed)
  --screenshot-at T FILE  write a PNG of the frame at T (desktop build only)
  --help                this text

Script lines: "T VERB ARGS", '#' starts a comment. T is unscaled seconds since start.
  T button N (0 to 99) | T menu STR | T click PATH | T key NAME down|up
  T touch FINGER X Y began|moved|stationary|ended|cancelled | T tilt X Y Z
  T call PATH:Component.Method [ARG] | T set EXPR VALUE | T dump EXPR
  T pause | T resume | T bot on|off | T screenshot FILE
EXPR: Component.field[.more], PATH:Component.field[.more], pref:KEY, handoff:NAME,
  ui:PATH.active|text|value|interactable|fill, tag:TAG.position|rotation|active, state, services,
  hash (hex digest of every active object's transform and described fields)
Numbers must be finite; key names are those of the engine's input (a-z, 0-9, space, f1...).

Exit status: 0 ran; 2 bad arguments, script or content; 1 internal error.
)";
}

// Checks each line fully, so a mistake in the last line stops the run before its first frame.
// `file` is used only for messages and is stored with each action.
std::vector<ScriptAction> parseScript(const std::string& text, const std::string& file) {
  std::vector<ScriptAction> out;
  // Editors on some systems start UTF-8 files with a byte-order mark.
  std::istringstream in(text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text);
  std::string raw;
  int lineNo = 0;
  // The '\r' of Windows line ends counts as white space in words() and restAfter(), so it does not
  // end up in an argument.
  while (std::getline(in, raw)) {
    // Counted before blank and comment lines are skipped, so the number matches what an editor
    // shows.
    ++lineNo;
    std::string line = raw;
    // The cut comes before any splitting and knows no quoting, so an argument cannot contain '#'.
    if (size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    auto w = words(line);
    if (w.empty()) continue;
    // Always throws; the code after each call relies on that and uses the parsed values without
    // another test.
    auto fail = [&](const std::string& m) -> void {
      throw UsageError(file + ":" + std::to_string(lineNo) + ": " + m);
    };
    ScriptAction a;
    a.file = file;
    a.line = lineNo;
    if (!parseNum(w[0], a.t) || !std::isfinite(a.t) || a.t < 0)
      fail("expected a time in seconds, got " + shown(w[0]));
    if (w.size() < 2) fail("missing action after the time");
    a.verb = w[1];
    // Refers into `a`, so it must not be used once `a` has been moved into `out`.
    const std::string& v = a.verb;
    // `n` counts the words after the time and the verb, hence the + 2.
    auto need = [&](size_t n, const char* form) {
      if (w.size() != n + 2) fail("expected \"T " + v + " " + form + "\"");
    };
    if (v == "button") {
      need(1, "N");
      int n;
      if (!parseNum(w[2], n) || n < 0 || n > kMaxButton)
        fail("button number must be a whole number from 0 to " + std::to_string(kMaxButton) +
             ", got " + shown(w[2]));
      a.args = {w[2]};
    } else if (v == "menu" || v == "click" || v == "dump" || v == "screenshot") {
      std::string rest = restAfter(line, 2);
      if (rest.empty())
        fail("expected \"T " + v + " " +
             (v == "menu"    ? "STR"
              : v == "dump"  ? "EXPR"
              : v == "click" ? "PATH"
                             : "FILE") +
             "\"");
      a.args = {rest};
    } else if (v == "key") {
      if (w.size() < 4 || (w.back() != "down" && w.back() != "up"))
        fail("expected \"T key NAME down|up\"");
      // Key names may contain spaces, so the name is whatever stands before the last word: "3 key
      // left shift down" leaves "left shift " after the last word is cut, and the loop trims the
      // blank.
      std::string rest = restAfter(line, 2);
      std::string name = rest.substr(0, rest.size() - w.back().size());
      while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back())))
        name.pop_back();
      if (!isKnownKeyName(name)) fail("unknown key " + shown(name));
      a.args = {name, w.back()};
    } else if (v == "touch") {
      need(4, "FINGER X Y began|moved|stationary|ended|cancelled");
      int finger;
      float x, y;
      if (!parseNum(w[2], finger)) fail("finger must be an integer");
      if (!parseNum(w[3], x) || !parseNum(w[4], y))
        fail("touch position must be two finite numbers (pixels)");
      static const char* phases[] = {"began", "moved", "stationary", "ended", "cancelled"};
      bool ok = false;
      for (auto* p : phases) ok |= w[5] == p;
      if (!ok) fail("touch phase must be began, moved, stationary, ended or cancelled");
      a.args = {w[2], w[3], w[4], w[5]};
    } else if (v == "tilt") {
      need(3, "X Y Z");
      float f;
      for (int i = 2; i < 5; ++i)
        if (!parseNum(w[i], f)) fail("tilt needs three finite numbers, got " + shown(w[i]));
      a.args = {w[2], w[3], w[4]};
    } else if (v == "call") {
      if (w.size() < 3) fail("expected \"T call PATH:Component.Method [ARG]\"");
      // Only the presence of a '.' is tested here; the target itself needs a world to be looked
      // up.
      if (w[2].find('.') == std::string::npos)
        fail("expected Component.Method, got " + shown(w[2]));
      a.args = {w[2]};
      std::string rest = restAfter(line, 3);
      if (spellsNonFinite(rest)) fail(shown(rest) + " is not a finite number");
      // `args` has one entry without an ARG and two with one, so an absent argument differs from a
      // given one.
      if (!rest.empty()) a.args.push_back(rest);
    } else if (v == "set") {
      if (w.size() < 4) fail("expected \"T set EXPR VALUE\"");
      a.args = {w[2], restAfter(line, 3)};
      try {
        // Called only for its exception: the value is dropped, and an error is thrown again with
        // the script's name and line in front.
        Expr::parseValue(a.args[1]);
      } catch (const UsageError& e) {
        fail(std::string("set ") + printable(w[2]) + ": " + e.what());
      }
    } else if (v == "pause" || v == "resume") {
      need(0, "");
    } else if (v == "bot") {
      if (w.size() != 3 || (w[2] != "on" && w[2] != "off")) fail("expected \"T bot on|off\"");
      a.args = {w[2]};
    } else {
      fail("unknown action " + shown(v));
    }
    out.push_back(std::move(a));
  }
  // The run loop walks the script with a single index and takes the last entry's time for its
  // default limit, so the order must be by time. A stable sort keeps lines with equal times in
  // written order.
  std::stable_sort(out.begin(), out.end(),
                   [](const ScriptAction& a, const ScriptAction& b) { return a.t < b.t; });
  return out;
}

Options parseOptions(int argc, char** argv) {
  Options o;
  // Advances the caller's `i`, so the loop does not read the value as an option. The next argument
  // is taken whatever it looks like, which lets "-" and negative numbers reach the checks of each
  // option.
  auto value = [&](int& i, const std::string& opt) -> std::string {
    if (i + 1 >= argc) throw UsageError(opt + " needs a value");
    return argv[++i];
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--profile") {
      o.profile = value(i, a);
    } else if (a == "--scene") {
      o.scene = value(i, a);
    } else if (a == "--level") {
      int n;
      std::string v = value(i, a);
      if (!parseNum(v, n) || n < 1)
        throw UsageError("--level expects a level number from 1, got " + shown(v));
      o.level = n;
    } else if (a == "--heli") {
      int n;
      std::string v = value(i, a);
      if (!parseNum(v, n) || n < 0)
        throw UsageError("--heli expects a helicopter index, got " + shown(v));
      o.heli = n;
    } else if (a == "--difficulty") {
      float f;
      std::string v = value(i, a);
      if (!parseNum(v, f) || !(f > 0))
        throw UsageError("--difficulty expects a positive finite number, got " + shown(v));
      o.difficulty = f;
    } else if (a == "--handoff") {
      o.handoffs.push_back(splitAssign(a, value(i, a)));
    } else if (a == "--pref") {
      o.prefs.push_back(splitAssign(a, value(i, a)));
    } else if (a == "--script") {
      std::string file = value(i, a);
      std::string text;
      if (file == "-") {
        std::ostringstream s;
        s << std::cin.rdbuf();
        text = s.str();
      } else {
        std::error_code ec;
        // The error_code form does not throw; a path that does not exist gives false and is
        // reported by the read below.
        if (std::filesystem::is_directory(file, ec))
          throw UsageError(printable(file, 400) + ":0: is a folder, not a script");
        if (!readWholeFile(file, text))
          throw UsageError(printable(file, 400) + ":0: cannot read script");
      }
      auto actions = parseScript(text, file == "-" ? "<stdin>" : printable(file, 400));
      o.script.insert(o.script.end(), actions.begin(), actions.end());
      // --script may be repeated. Each script is sorted already, but the joined list is not; at
      // equal times the actions of the earlier option come first.
      std::stable_sort(o.script.begin(), o.script.end(),
                       [](auto& x, auto& y) { return x.t < y.t; });
    } else if (a == "--bot") {
      o.bot = true;
    } else if (a == "--seconds") {
      double s;
      std::string v = value(i, a);
      // Zero is allowed: actions due at 0 still run and the loop then ends before its first frame.
      // The message uses fmt because std::to_string would print 86400.000000.
      if (!parseNum(v, s) || s < 0 || s > kMaxSeconds)
        throw UsageError("--seconds expects 0 to " + fmt::format("{}", kMaxSeconds) +
                         " seconds, got " + shown(v));
      o.seconds = s;
    } else if (a == "--until") {
      std::string v = value(i, a);
      // Skips the six characters of "scene:", so "scene:3" sets untilScene to 3. The text is kept
      // in `until` as well, since a non-empty `until` selects the longer default time limit.
      if (v.rfind("scene:", 0) == 0) {
        int n;
        if (!parseNum(v.substr(6), n) || n < 0)
          throw UsageError("--until scene:N expects a build index");
        o.untilScene = n;
      } else if (v != "complete" && v != "fail" && v != "end") {
        throw UsageError("--until expects complete, fail, end or scene:N, got " + shown(v));
      }
      o.until = v;
    } else if (a == "--fps") {
      int n;
      std::string v = value(i, a);
      // The lower bound matters because the frame step is 1 / fps.
      if (!parseNum(v, n) || n < 1 || n > 10000)
        throw UsageError("--fps expects 1 to 10000, got " + shown(v));
      o.fps = n;
      // Kept apart from the value: even --fps 60, the default rate, makes a window step exactly
      // instead of following the wall clock.
      o.fpsGiven = true;
    } else if (a == "--seed") {
      uint64_t n;
      std::string v = value(i, a);
      if (!parseNum(v, n)) throw UsageError("--seed expects a whole number, got " + shown(v));
      o.seed = n;
    } else if (a == "--watch") {
      o.watch.push_back(value(i, a));
    } else if (a == "--dump") {
      o.dump.push_back(value(i, a));
    } else if (a == "--json") {
      o.json = true;
    } else if (a == "--bench") {
      o.bench = true;
    } else if (a == "--screenshot-at") {
      double t;
      std::string v = value(i, a);
      if (!parseNum(v, t) || t < 0) throw UsageError("--screenshot-at expects T FILE");
      // Takes a second value, so this option uses up two arguments, first the time and then the
      // file.
      o.screenshots.emplace_back(t, value(i, a));
    } else {
      throw UsageError("unknown option " + shown(a) + " (see --help)");
    }
  }
  return o;
}

}  // namespace rw::runner
