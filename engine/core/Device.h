#pragma once
// What the game may ask of the device it runs on. Process-wide, main thread only. Values the
// desktop cannot know (reachability) are settings the platform or a test sets.
#include <string>

namespace rw {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, Auto };
enum class NetworkReachability { NotReachable, ViaCarrierData, ViaLocalAreaNetwork };

class Device {
 public:
  static constexpr int kSleepNever = -1;
  static constexpr int kSleepSystemSetting = -2;
  static constexpr const char* kDefaultVersion = "1.0.0";

  // Physical memory in MB (MemTotal of /proc/meminfo on Linux). A value set with
  // setSystemMemorySize() wins until reset with 0, so tests can play a small device.
  static int systemMemorySize();
  static void setSystemMemorySize(int megabytes);

  // Seconds without input before the screen dims; kSleepNever keeps it on.
  static int sleepTimeout() { return sleepTimeout_; }
  static void setSleepTimeout(int seconds) { sleepTimeout_ = seconds; }

  static ScreenOrientation orientation() { return orientation_; }
  static void setOrientation(ScreenOrientation o) { orientation_ = o; }

  // The application's version string.
  static const std::string& version();
  static void setVersion(std::string v);

  // "Linux", "Windows", "macOS", "Android", "iOS" or "Unknown".
  static const char* platform();

  static NetworkReachability reachability() { return reachability_; }
  static void setReachability(NetworkReachability r) { reachability_ = r; }
  static bool internetReachable() { return reachability_ != NetworkReachability::NotReachable; }
  // The game asks to close (a quit button); the desktop's event pump ends the main loop.
  static void requestQuit() { quitRequested_ = true; }
  static bool quitRequested() { return quitRequested_; }
  static void setInternetReachable(bool reachable) {
    reachability_ =
        reachable ? NetworkReachability::ViaLocalAreaNetwork : NetworkReachability::NotReachable;
  }

 private:
  static inline int sleepTimeout_ = kSleepSystemSetting;
  static inline ScreenOrientation orientation_ = ScreenOrientation::LandscapeLeft;
  static inline NetworkReachability reachability_ = NetworkReachability::ViaLocalAreaNetwork;
  static inline int memoryOverride_ = 0;
  static inline bool quitRequested_ = false;
};

}  // namespace rw
