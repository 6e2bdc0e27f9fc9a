// The simulator's command line and output are a contract for tools outside the code: these
// tests run the real binary as those tools do.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/paths.h"
#include "tests/sim_run.h"

namespace fs = std::filesystem;

namespace {

using SimRun = rwtest::SimResult;

class Sim : public ::testing::Test {
 protected:
  // Runs of one test share its profile.
  SimRun runSim(const std::string& args) const {
    // With a profile set, runSimulator neither clears the folder before the run nor removes it
    // afterwards, so a later run finds what an earlier one saved.
    rwtest::SimOptions o;
    o.profile = profile.path();
    return rwtest::runSimulator(args, o);
  }
  // The reference points into `r`, so the result must outlive its use; a test that writes `auto l
  // = lines(r)` takes a copy.
  static const std::vector<std::string>& lines(const SimRun& r) { return r.lines; }
  rwtest::TempDir profile{"sim"};
};

TEST_F(Sim, PrefWrittenOnceIsReadBackByTheNextRun) {
  SimRun a = runSim(
      "--pref dollor=5000 --pref lrsens=1.15 --pref name=s:Ace --dump pref:dollor "
      "--dump pref:lrsens --dump pref:name --seconds 0.5");
  ASSERT_EQ(a.status, 0);
  auto la = lines(a);
  ASSERT_EQ(la.size(), 3u) << a.out;
  EXPECT_EQ(la[0], R"({"t": 0.5, "expr": "pref:dollor", "value": 5000})");
  EXPECT_EQ(la[1], R"({"t": 0.5, "expr": "pref:lrsens", "value": 1.15})");
  EXPECT_EQ(la[2], R"({"t": 0.5, "expr": "pref:name", "value": "Ace"})");
  // No --pref here, so 5000 has to come from the profile the first run saved; a key that was not
  // written dumps as null.
  SimRun b = runSim("--dump pref:dollor --dump pref:unset --seconds 0.5");
  ASSERT_EQ(b.status, 0);
  auto lb = lines(b);
  ASSERT_EQ(lb.size(), 2u);
  EXPECT_EQ(lb[0], la[0]);
  EXPECT_EQ(lb[1], R"({"t": 0.5, "expr": "pref:unset", "value": null})");
}

TEST_F(Sim, ExitStatusForBadInput) {
  // The temporary stream closes at the end of the statement, so the file is complete before a run
  // opens it. The first two lines are valid, which leaves the unknown action `jump` to cause the
  // refusal.
  std::ofstream(profile / "bad.script") << "# comment\n0.5 dump state\n1 jump\n";
  struct Case {
    std::string args;
    int status;
  };
  const Case cases[] = {
      {"--help", 0},
      {"--seconds 0", 0},
      {"--frobnicate", 2},
      {"--fps 0", 2},
      {"--seconds soon", 2},
      {"--until forever", 2},
      {"--scene 99", 2},
      {"--scene nowhere", 2},
      {"--handoff Nope=1", 2},
      {"--handoff SelectedLevel=abc", 2},
      {"--pref x=1.2.3", 2},
      {"--dump Unknown.field", 2},
      {"--scene demo --dump DemoSpinner.NoSuchField --seconds 0", 2},
      {"--script " + (profile / "bad.script").string(), 2},
      {"--script " + (profile / "missing.script").string(), 2},
  };
  for (auto& c : cases) EXPECT_EQ(runSim(c.args).status, c.status) << c.args;
}

// Bad values from a command line or a script line stop the run before it starts: exit 2 and a
// message that names the option, or the file and line.
TEST_F(Sim, OutOfRangeAndNonFiniteInputIsRejected) {
  struct Case {
    std::string args;  // or, with a leading "line:", the second line of a script
    std::string says;
  };
  const Case cases[] = {
      {"--seconds 1e12", "--seconds expects 0 to 86400"},
      {"--seconds inf", "--seconds expects"},
      {"--until scene:99", "--until scene:99: the build has scenes 0 to"},
      {"--difficulty inf", "--difficulty expects a positive finite number"},
      {"--difficulty nan", "--difficulty expects a positive finite number"},
      {"--handoff LevelDifficulty=-inf", "is not a finite number"},
      {"--pref lrsens=nan", "is not a finite number"},
      {"--screenshot-at inf shot.png", "--screenshot-at"},
      {"--script " + profile.str(), ":0: is a folder, not a script"},
      {"line:1 button -5", ":2: button number must be a whole number from 0 to 99"},
      {"line:1 button 2147483647", ":2: button number"},
      {"line:1 key NOSUCHKEY down", ":2: unknown key \"NOSUCHKEY\""},
      {"line:1 tilt nan inf -inf", ":2: tilt needs three finite numbers"},
      {"line:1 tilt 1e38 1e39 0", ":2: tilt needs three finite numbers, got \"1e39\""},
      {"line:1 touch 0 inf 5 began", ":2: touch position must be two finite numbers"},
      {"line:1 set ValuesSettingScript.PlayerHealth 1e39",
       ":2: set ValuesSettingScript.PlayerHealth: 1e+39 is out"},
      {"line:1 set ValuesSettingScript.PlayerHealth nan",
       ":2: set ValuesSettingScript.PlayerHealth: nan is not"},
      {"line:1 set pref:lrsens -inf", ":2: set pref:lrsens: -inf is not a finite number"},
      {"line:1 call DemoSpinner.Reset inf", ":2: \"inf\" is not a finite number"},
  };
  for (const Case& c : cases) {
    std::string args = c.args;
    // `rfind` from position 0 is a prefix test, and `substr(5)` drops "line:". The tested line
    // follows a valid one, hence ":2:" in the expected messages.
    if (args.rfind("line:", 0) == 0) {
      std::ofstream(profile / "case.script") << "0 dump state\n" << args.substr(5) << "\n";
      args = "--script " + (profile / "case.script").string();
    }
    // A case that is wrongly accepted still ends at once. Where the case has its own bad
    // --seconds, the valid one after it must not hide it.
    const SimRun r = runSim(args + " --seconds 0");
    EXPECT_EQ(r.status, 2) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
    // In the script cases the valid first line would print a dump at time 0, so empty output shows
    // that the later line was checked before any was played.
    EXPECT_TRUE(r.out.empty()) << c.args << ": nothing runs";
  }
}

TEST_F(Sim, MessagesShowBadBytesEscapedAndLongValuesCut) {
  // 8 << 20 is 8388608, the byte count the shortened message must give.
  const std::string huge(8 << 20, 'A');
  // The zero byte is streamed as a char because a string literal passed to << ends at its first
  // zero.
  std::ofstream(profile / "binary.script", std::ios::binary)
      << "0 dump state\n0 jump\x01\x1b[2J" << '\0' << "\xff\n";
  std::ofstream(profile / "huge.script") << "0 " << huge << "\n";
  const SimRun bin = runSim("--script " + (profile / "binary.script").string());
  EXPECT_EQ(bin.status, 2);
  EXPECT_NE(bin.err.find(R"(:2: unknown action "jump\x01\x1b[2J\x00\xff")"), std::string::npos)
      << bin.err;
  const SimRun big = runSim("--script " + (profile / "huge.script").string());
  EXPECT_EQ(big.status, 2);
  EXPECT_NE(big.err.find(":1: unknown action \"AAAA"), std::string::npos);
  EXPECT_NE(big.err.find("... (8388608 bytes)"), std::string::npos);
  EXPECT_LT(big.err.size(), 2500u);
}

// SIGINT or SIGTERM mid-run: the summary line is printed, the settings written so far are saved
// and the run exits 0, as at its own end.
TEST_F(Sim, StopSignalsPrintTheSummaryAndSaveTheSettings) {
  // Both rounds share the profile, so each saves its own value, 700 plus the signal number (715
  // for SIGTERM and 702 for SIGINT on Linux); a leftover from the first can't pass the second.
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    const fs::path script = profile.path() / "set.script";
    std::ofstream(script) << "0.1 set pref:dollor " << 700 + sig << "\n";
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const std::string sim = rwtest::simPath(), prof = profile.path().string();
    // runSim returns after the run has ended and gives no process id to signal, so the program is
    // forked by hand.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      dup2(out[1], 1);
      close(out[0]);
      execl(sim.c_str(), sim.c_str(), "--profile", prof.c_str(), "--script", script.c_str(),
            "--seconds", "86400", "--json", static_cast<char*>(nullptr));
      // Reached when execl fails; _exit keeps the child from going on as a second test process.
      _exit(127);
    }
    // While the parent holds a write end, the read loop below can't reach end of file.
    close(out[1]);
    // The first line (a watch would do too) is not needed: wait until it has played a while.
    usleep(1500 * 1000);
    kill(pid, sig);
    std::string text;
    char buf[4096];
    // Reading to the end comes before waitpid, since a child blocked on a full pipe would not
    // exit.
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;)
      text.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by the signal";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The last '{' starts the summary as long as that object has no nested one.
    const nlohmann::json summary = nlohmann::json::parse(text.substr(text.rfind('{')));
    // Each default fails its own check, so a missing field can't pass: 0.0 is not above 0.1 and
    // 1e9 is not below 86400.
    EXPECT_EQ(summary.value("result", ""), "none");
    EXPECT_GT(summary.value("game_seconds", 0.0), 0.1);
    EXPECT_LT(summary.value("game_seconds", 1e9), 86400);
    const SimRun after = runSim("--seconds 0 --dump pref:dollor");
    ASSERT_FALSE(lines(after).empty());
    EXPECT_EQ(nlohmann::json::parse(lines(after).back())["value"], 700 + sig);
  }
}

TEST_F(Sim, ScriptMayStartWithAByteOrderMark) {
  // The literal is split after the mark because a hex escape takes every hex digit that follows:
  // \xBF0 would be read as one escape.
  std::ofstream(profile / "bom.script") << "\xEF\xBB\xBF"
                                           "0.5 dump state\n0.5 key Space down\n";
  const SimRun r = runSim("--script " + (profile / "bom.script").string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.has(0.5, "state")) << r.out;
}

TEST_F(Sim, WatchPrintsChangesAndSummaryIsJson) {
  SimRun r = runSim("--scene demo --seconds 2 --watch DemoBeacon.Blinks --json");
  ASSERT_EQ(r.status, 0);
  auto l = lines(r);
  // Initial value, then one line per blink every 0.5 s from the first frame's start, then the
  // summary.
  ASSERT_EQ(l.size(), 1u + 3u + 1u) << r.out;
  EXPECT_EQ(l[0], R"({"t": 0, "expr": "DemoBeacon.Blinks", "value": 0})");
  // Frames are 1/60 s (120 in 2 s), so the blinks show at 31/60, 61/60 and 91/60; the next, at
  // 121/60, is past the end.
  EXPECT_EQ(l[1], R"({"t": 0.516667, "expr": "DemoBeacon.Blinks", "value": 1})");
  // Wall time and speed differ from run to run, so these two fields are matched by shape and the
  // others by value.
  std::regex summary(
      R"(\{"result": "none", "scene": 4, "level": 0, "game_seconds": 2, "frames": 120, "wall_seconds": [0-9.e-]+, "sim_speed": [0-9.e+]+\})");
  EXPECT_TRUE(std::regex_match(l.back(), summary)) << l.back();
}

TEST_F(Sim, ScriptSetsCallsAndDumpsAndRunsAreReproducible) {
  std::ofstream(profile / "s.script") << "0 set DemoSpinner.DegreesPerSecond 0\n"
                                         "0.5 call Beacon:DemoBeacon.Blink\n"
                                         "0.5 dump DemoBeacon.Blinks\n"
                                         "1 set Tower:DemoSpinner.DegreesPerSecond 90\n"
                                         "1 set handoff:SelectedLevel 4\n"
                                         "1 pause\n"
                                         "1 resume\n"
                                         "2 dump DemoSpinner.Angle\n"
                                         "2 dump handoff:SelectedLevel\n"
                                         "2 dump DemoBeacon.Light.active\n";
  std::string args = "--scene demo --script " + (profile / "s.script").string() +
                     " --seed 5 --dump tag:supplies.position";
  SimRun a = runSim(args);
  ASSERT_EQ(a.status, 0) << a.out;
  auto l = lines(a);
  ASSERT_EQ(l.size(), 5u) << a.out;
  // The scripted blink runs before the frame at 0.5 s; the beacon's own comes a frame later.
  EXPECT_EQ(l[0], R"({"t": 0.5, "expr": "DemoBeacon.Blinks", "value": 1})");
  // The spinner stands still for the first second, then turns at 90 degrees a second until 2 s;
  // the pause and resume at 1 s must cost no time. The tolerance covers rounding summed over the
  // frames.
  EXPECT_NEAR(nlohmann::json::parse(l[1])["value"].get<double>(), 90, 1e-3) << l[1];
  EXPECT_EQ(l[2], R"({"t": 2, "expr": "handoff:SelectedLevel", "value": 4})");
  EXPECT_EQ(l[3].rfind(R"({"t": 2, "expr": "DemoBeacon.Light.active", "value": )", 0), 0u) << l[3];
  SimRun b = runSim(args);
  // Equal text is possible because no --json summary, with its wall-clock fields, is asked for.
  EXPECT_EQ(a.out, b.out) << "same seed, same script, same output";
  SimRun c = runSim("--scene demo --script " + (profile / "s.script").string() +
                    " --seed 6 --dump tag:supplies.position");
  EXPECT_NE(lines(c).back(), l.back()) << "crates fall where the seed says";
}

}  // namespace

namespace {

TEST_F(Sim, ScriptInputReachesTheGameAndItsWidgets) {
  SimRun r =
      runSim("--scene demo --seconds 2 --script " + rwtest::fixturePath("demo_input.script"));
  ASSERT_EQ(r.status, 0);
  // The whole list is compared, so an extra, missing or reordered line fails too. Honks is still 1
  // at 1.4 s, so whatever input came after 1.2 s must not count as a second honk.
  const std::vector<std::string> expected = {
      R"({"t": 0.5, "expr": "DemoPilot.Throttle", "value": 1})",
      R"({"t": 0.7, "expr": "DemoPilot.Throttle", "value": 0})",
      R"({"t": 1.033333, "expr": "DemoPilot.Touches", "value": 1})",
      R"({"t": 1.2, "expr": "DemoPilot.Honks", "value": 1})",
      R"({"t": 1.2, "expr": "DemoPilot.LastTouch", "value": [1160, 120]})",
      R"({"t": 1.4, "expr": "DemoPilot.Honks", "value": 1})",
      R"({"t": 1.6, "expr": "DemoPilot.Honks", "value": 2})",
      R"({"t": 1.8, "expr": "DemoPilot.Tilt", "value": [0.5, 0, -0.8]})",
      R"({"t": 1.8, "expr": "ui:HUD/Horn/Label.text", "value": "HORN"})",
      R"({"t": 1.8, "expr": "ui:HUD/Horn.interactable", "value": true})",
  };
  EXPECT_EQ(lines(r), expected);
}

}  // namespace
