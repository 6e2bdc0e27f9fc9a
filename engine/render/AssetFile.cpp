/*
 * Screens content paths and passes loader errors to the engine log.
 */
#include "engine/render/AssetFile.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/Content.h"

namespace rw::assets {

bool validAssetPath(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.front() == '\\') return false;
  // Compares whole path components, so "a..b" passes and "a/../b" is refused.
  for (const auto& part : std::filesystem::path(path))
    if (part == "..") return false;
  return true;
}

void logError(const std::string& message) { log::error("{}", message); }

}  // namespace rw::assets
