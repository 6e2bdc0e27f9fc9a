/*
 * Appends each reported service call, stamped with the current world's unscaled time or 0 without
 * a world, to one list that grows until clear().
 */
#include "engine/services/ServicesLog.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace rw {
namespace {
std::vector<ServiceCall>& calls() {
  static std::vector<ServiceCall> c;
  return c;
}
}  // namespace

void ServicesLog::record(std::string service, std::string call, nlohmann::json args) {
  double t = World::current() ? World::current()->time().unscaledTime() : 0;
  // Logged first, because the push below moves the arguments away.
  log::debug("service {}.{} {}", service, call, args.dump());
  calls().push_back({t, std::move(service), std::move(call), std::move(args)});
}

const std::vector<ServiceCall>& ServicesLog::entries() { return calls(); }
void ServicesLog::clear() { calls().clear(); }

}  // namespace rw
