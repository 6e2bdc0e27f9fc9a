#pragma once
// Every platform-service call (ads, analytics, purchases, games service, toasts, URLs) is
// recorded here, so tools can follow what the game asked of the platform (--watch services).
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace rw {

struct ServiceCall {
  double t = 0;  // unscaled seconds since start
  std::string service;
  std::string call;
  nlohmann::json args = nlohmann::json::array();
};

class ServicesLog {
 public:
  static void record(std::string service, std::string call,
                     nlohmann::json args = nlohmann::json::array());
  static const std::vector<ServiceCall>& entries();
  static void clear();
};

}  // namespace rw
