#pragma once
// GLSL sources of the scene renderer's programs, written once for GL 3.3 core and GLES 3.0
// (compileProgram() puts the version line in front).
#include <string>

namespace rw::desktop {

// Point lights the lit and water programs take (the size of their uniform arrays).
constexpr int kMaxPointLights = 4;

struct ShaderSources {
  std::string vertex, fragment;
};

// Models and terrain: per-vertex light and fog, with or without the shadow map lookup.
ShaderSources litShader(bool shadows);
// The sun's shadow map: depth only, instanced like the lit pass.
ShaderSources depthShader();
// The gradient sky as a dome around the camera, and the sun's glowing quad on it.
ShaderSources skyDomeShader();
ShaderSources sunShader();
// A cube map sky over the whole viewport.
ShaderSources skyCubeShader();
// How a water program takes its tiles: the grid with waves in the vertices, one quad a tile with
// waves per pixel only, or one flat quad a tile past where the waves are gone.
enum class WaterTiles { Grid, Quad, Flat };
ShaderSources waterShader(bool textured, WaterTiles tiles);
ShaderSources particleShader();

}  // namespace rw::desktop
