// The desktop game: the shared runner with a window, GPU rendering, sound and real input.
// Options of its own (taken out before the runner reads the rest):
//   --bench-render SECONDS   render the 60-unit benchmark scene (or, with --level, that mission),
//                            print one JSON line of timings
//   --audio-selftest         render a tone to the listener's right offline, print channel levels
//   --image-stats FILE [--region X Y W H]   pixel statistics of a PNG (tests)
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "apps/runner/Runner.h"
#include "backends/desktop/AlAudio.h"
#include "backends/desktop/DesktopPlatform.h"
#include "engine/math/MathUtil.h"

namespace {

// The whole text must be consumed: "5" passes, "5s" stops at the 's' and fails, and an empty text
// gives an error code. from_chars also refuses leading spaces and a '+'.
bool parseNumber(const char* text, double& out) {
  const char* end = text + std::strlen(text);
  auto [p, ec] = std::from_chars(text, end, out);
  return ec == std::errc() && p == end;
}

int usageError(const std::string& message) {
  std::cerr << "rotorwing: " << message << "\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Slot 0 holds a program name even when argc is 0, so the runner gets the usual argv shape. The
  // vector only borrows its pointers: whatever is pushed has to outlive the runner call.
  std::vector<char*> args{argc > 0 ? argv[0] : const_cast<char*>("rotorwing")};
  double benchSeconds = 0;
  bool audioTest = false, help = false, sceneGiven = false, levelGiven = false, replay = false;
  std::string statsFile;
  int region[4] = {0, 0, 0, 0};
  bool haveRegion = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--bench-render") {
      if (i + 1 >= argc || !parseNumber(argv[i + 1], benchSeconds) || benchSeconds <= 0)
        return usageError("--bench-render takes a number of seconds above 0");
      ++i;
    } else if (a == "--audio-selftest") {
      audioTest = true;
    } else if (a == "--image-stats") {
      if (i + 1 >= argc) return usageError("--image-stats takes a PNG file");
      statsFile = argv[++i];
    } else if (a == "--region") {
      // All four values must exist before one is read: with --region at argv[2] the last is
      // argv[6], so argc has to be at least 7.
      if (i + 4 >= argc) return usageError("--region takes X Y W H");
      for (int k = 0; k < 4; ++k) {
        double v = 0;
        if (!parseNumber(argv[i + 1 + k], v)) return usageError("--region takes X Y W H");
        region[k] = rw::math::saturatingCast<int>(v);
      }
      haveRegion = true;
      i += 4;
    } else {
      // These flags are only noted here; they are still passed on, because the runner handles
      // them.
      if (a == "--help" || a == "-h") help = true;
      if (a == "--scene") sceneGiven = true;
      if (a == "--level") levelGiven = true;
      if (a == "--script" || a == "--fps") replay = true;
      args.push_back(argv[i]);
    }
  }
  // Both tools return before a DesktopPlatform is constructed. If both are asked for, the audio
  // test wins.
  if (audioTest) return rw::desktop::audioSelfTest();
  if (!statsFile.empty())
    return rw::desktop::printImageStats(statsFile, haveRegion ? region : nullptr);

  // args keeps pointers into these buffers, so they live outside the block below; declared inside
  // it, they would dangle by the time the runner reads them. They are arrays because args holds
  // non-const char*.
  std::string seconds;
  char sceneFlag[] = "--scene", benchScene[] = "bench60", secondsFlag[] = "--seconds";
  if (benchSeconds > 0) {
    seconds = std::to_string(benchSeconds);
    if (!sceneGiven && !levelGiven) {
      args.push_back(sceneFlag);
      args.push_back(benchScene);
    }
    args.push_back(secondsFlag);
    args.push_back(seconds.data());
  }
  // Keeps the convention that argv[argc] is null, which is why the count passed below is size() -
  // 1.
  args.push_back(nullptr);

  rw::desktop::DesktopOptions options;
  options.benchSeconds = benchSeconds;
  // A script, a given --fps or a benchmark turns interactive ads off.
  options.interactiveAds = !replay && benchSeconds <= 0;
  rw::desktop::DesktopPlatform platform(options);
  const int rc = rw::runner::main(static_cast<int>(args.size()) - 1, args.data(), platform);
  if (help) {
    std::cout << "\nDesktop only:\n"
                 "  --bench-render SECONDS   render the 60-unit benchmark scene (with --level: "
                 "that mission;\n"
                 "                           add --bot for the autopilot) and print one JSON line "
                 "of frame times\n"
                 "  --audio-selftest         render a tone to the listener's right through the "
                 "loopback device\n"
                 "  --image-stats FILE [--region X Y W H]   pixel statistics of a PNG\n"
                 "Keys: F3 frame times, F11 fullscreen, F12 screenshot into the profile folder\n";
  }
  // The report is read after the runner has returned, and a failed run prints none.
  if (benchSeconds > 0 && rc == 0) std::printf("%s\n", platform.benchReport().c_str());
  return rc;
}
