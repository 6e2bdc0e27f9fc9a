#pragma once
// Content textures are PNG files under content/textures/. A texture path is relative to that
// folder, with or without the ".png": "Hud/Radar" and "Hud/Radar.png" name the same file.
#include <filesystem>
#include <string_view>

#include "engine/math/Types.h"

namespace rw {

// The file a texture path names, below contentRoot/textures.
std::filesystem::path textureFile(const std::filesystem::path& contentRoot,
                                  std::string_view texturePath);
// Width and height in pixels from the PNG header; (0, 0) for a missing or non-PNG file.
Vec2 pngSize(const std::filesystem::path& file);

}  // namespace rw
