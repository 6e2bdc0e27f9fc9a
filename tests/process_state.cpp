/*
 * Restores process-wide state from two sources: a text snapshot of the registered values, and
 * fixed settings for the rest. The snapshot is a function-local static filled on its first use, so
 * a global test environment forces that use before GoogleTest constructs a fixture; later resets
 * only read it.
 */
#include "tests/process_state.h"

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Device.h"
#include "engine/core/Globals.h"
#include "engine/render/Screen.h"
#include "engine/services/Services.h"
#include "engine/services/ServicesLog.h"
#include "engine/store/Prefs.h"
#include "game/bot/Autopilot.h"
#include "game/mission/ValuesSettingScript.h"
#include "game/mission/tutorial/GamePlayTutorial.h"
#include "game/player/ControllerHandler.h"
#include "game/player/Crosshair.h"
#include "game/player/HelicopterController.h"
#include "game/services/GameAnalytics.h"

namespace rwtest {
namespace {

// Every registered process value as text, as the process started.
const std::map<std::string, std::string>& startValues() {
  static const std::map<std::string, std::string> values = [] {
    std::map<std::string, std::string> v;
    for (const std::string& name : rw::ProcessValues::names()) {
      const nlohmann::json j = rw::ProcessValues::get(name);
      // Strings are kept bare, since dump() would add quotes to them; a number such as 3 becomes
      // the text 3.
      v[name] = j.is_string() ? j.get<std::string>() : j.dump();
    }
    return v;
  }();
  return values;
}

// Takes the start values before any test can change them.
class StartValues : public ::testing::Environment {
 public:
  void SetUp() override { startValues(); }
};
// The initialiser registers the environment before main runs, and GoogleTest then owns the object,
// so it must not be deleted here.
[[maybe_unused]] const auto* const kStartValues =
    ::testing::AddGlobalTestEnvironment(new StartValues);

}  // namespace

void resetProcessState() {
  for (const auto& [name, text] : startValues()) rw::ProcessValues::set(name, text);
  Autopilot::enabled = false;

  ValuesSettingScript::instance = nullptr;
  GamePlayTutorial::instance = nullptr;
  HelicopterController::instance = nullptr;
  ControllerHandler::instance = nullptr;
  Crosshair::instance = nullptr;
  GameAnalytics::instance = nullptr;

  rw::setPrefs(nullptr);  // a fresh memory-only store
  rw::Services::resetToLocal();
  rw::ServicesLog::clear();
  rw::UrlOpener::setLauncher({});

  // A size set by one test would otherwise shift the next one's pixels; the camera tests expect
  // the screen centre at 640, 360.
  rw::Screen::setSize(rw::Screen::kDefaultWidth, rw::Screen::kDefaultHeight);
  rw::Device::setSystemMemorySize(0);
  rw::Device::setSleepTimeout(rw::Device::kSleepSystemSetting);
  rw::Device::setOrientation(rw::ScreenOrientation::LandscapeLeft);
  rw::Device::setReachability(rw::NetworkReachability::ViaLocalAreaNetwork);
}

}  // namespace rwtest
