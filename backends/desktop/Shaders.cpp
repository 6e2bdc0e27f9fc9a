/*
 * Holds the GLSL text of the lit, depth, sky, sun, water and particle programs and joins it into
 * vertex and fragment source pairs. Nothing is compiled here: each function at the end
 * concatenates string pieces, and the order of the pieces matters, because GLSL needs helpers,
 * uniforms and #defines ahead of the code that uses them. The strings carry no #version line, so
 * one has to be put in front before compiling. The lit and water programs share one block of light
 * and fog code, while the sky, sun and particle shaders declare their own uniforms. Attribute
 * locations are fixed in the text, so vertex arrays must match them.
 */
#include "backends/desktop/Shaders.h"

namespace rw::desktop {

namespace {

// Light and fog uniforms and helpers, shared by the lit vertex shader and the water fragment
// shader. Flat-shaded geometry has one normal per face, so lighting per vertex is exact and
// leaves the software rasteriser only a shadow lookup and a blend per pixel.
const char* kLightingGlsl = R"(
uniform vec3 uSunDir;     // towards the sun, unit
uniform vec3 uSunColor;   // colour times intensity; black without a sun
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCamPos;
uniform vec4 uFog;  // start, end, density, mode (0 off, 1 linear, 2 exp, 3 exp2)
uniform vec3 uFogColor;
uniform int uPointCount;
uniform vec4 uPointPos[4];  // xyz, range
uniform vec3 uPointColor[4];

// Selects rather than branches: a software rasteriser runs every branch, and the two exponential
// modes then share one exp.
float fogAmount(float d) {
  float lin = clamp((d - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
  float x = uFog.z * d;
  float e = 1.0 - exp(-(uFog.w < 2.5 ? x : x * x));
  return uFog.w < 0.5 ? 0.0 : (uFog.w < 1.5 ? lin : e);
}

vec3 pointLights(vec3 world, vec3 n) {
  vec3 sum = vec3(0.0);
  for (int i = 0; i < uPointCount; ++i) {
    vec3 d = uPointPos[i].xyz - world;
    float dist = length(d);
    float range = uPointPos[i].w;
    if (dist < range) {
      float att = 1.0 - dist / range;
      sum += uPointColor[i] * max(dot(n, d / max(dist, 0.001)), 0.0) * att * att;
    }
  }
  return sum;
}
)";

// The model matrix, per instance (a constant attribute for single draws), shared by the lit and
// depth passes so both place an instance the same way.
const char* kInstanceAttribs = R"(
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
)";

// Splits the light in two so that the fragment shader can darken the sun's share alone: vLit keeps
// ambient and point light, vSun the rest. Ambient follows the normal's height: n.y = 1 takes
// uAmbientSky, n.y = 0 an even mix, n.y = -1 uAmbientGround. Unlit surfaces put everything in
// vLit, so a shadow can't touch them, but fog still does. The shadow position is pushed along the
// normal by uShadowOffset to keep a face from shadowing itself. It isn't divided by w, so
// uShadowVP must be an orthographic (affine) projection.
const char* kLitVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
// Normals use the model matrix's upper 3x3, so scaling should be uniform.
uniform mat4 uViewProj;
uniform mat4 uShadowVP;
uniform float uShadowOffset;
uniform vec4 uTint;
uniform float uUnlit;
uniform float uReceive;
uniform float uTwoSided;
// Colours come from each triangle's last vertex: faces are flat, and the terrain shares its
// grid vertices between triangles without smearing their colours.
flat out vec4 vLit;  // ambient-lit colour, alpha
flat out vec3 vSun;  // the sun's share, times the shadow per pixel
out vec4 vShadow;    // shadow map coordinates (z = 0 never shadows), fog amount
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 w = model * vec4(aPos, 1.0);
  vec3 n = normalize(mat3(model) * aNormal);
  vec4 albedo = aColor * uTint;
  float f = fogAmount(length(w.xyz - uCamPos));
  if (uUnlit > 0.5) {
    vLit = albedo;
    vSun = vec3(0.0);
  } else {
    float d = dot(n, uSunDir);
    float ndl = uTwoSided > 0.5 ? abs(d) : max(d, 0.0);
    vec3 amb = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    if (uPointCount > 0) amb += pointLights(w.xyz, n);
    vLit = vec4(albedo.rgb * amb, albedo.a);
    vSun = albedo.rgb * uSunColor * ndl;
  }
  vec3 s = (uShadowVP * vec4(w.xyz + n * uShadowOffset, 1.0)).xyz * 0.5 + 0.5;
  bool inside = s.x > 0.0 && s.x < 1.0 && s.y > 0.0 && s.y < 1.0 && s.z < 1.0;
  vShadow = vec4(inside && uReceive > 0.5 ? s : vec3(0.5, 0.5, 0.0), f);
  gl_Position = uViewProj * w;
}
)";

// SHADOWS is defined to 0 or 1 in front of this source (two programs).
const char* kLitFs = R"(
flat in vec4 vLit;
flat in vec3 vSun;
in vec4 vShadow;
out vec4 fragColor;
uniform sampler2DShadow uShadowMap;
uniform vec3 uFogColor;
uniform float uAdditive;
void main() {
#if SHADOWS
  // Beyond the shadow range z is 0: skip the lookup there.
  vec3 col = vLit.rgb + vSun;
  if (vShadow.z > 0.0) col = vLit.rgb + vSun * texture(uShadowMap, vShadow.xyz);
#else
  vec3 col = vLit.rgb + vSun;
#endif
  if (uAdditive > 0.5) {
    fragColor = vec4(col * (vLit.a * (1.0 - vShadow.w)), 1.0);
  } else {
    fragColor = vec4(mix(col, uFogColor, vShadow.w), vLit.a);
  }
}
)";

// Builds the matrix from the same four columns as kLitVs but needs only the position. For the
// shadow lookup in kLitVs to land on the right texel, uViewProj must be given here the matrix that
// kLitVs gets as uShadowVP.
const char* kDepthVs = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uViewProj;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  gl_Position = uViewProj * (model * vec4(aPos, 1.0));
}
)";

// The useful result is the depth the rasteriser writes; the colour is a constant. gl_FragDepth
// stays unwritten, so the driver can still test depth before running the shader.
const char* kDepthFs = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// A triangle over the whole viewport at the far plane; the world direction of each pixel comes
// from the inverse view-projection.
const char* kSkyVs = R"(
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
out vec3 vDir;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vec4 w = uInvViewProj * vec4(p, 1.0, 1.0);
  vDir = w.xyz / w.w - uCamPos;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The gradient sky as a dome of vertices around the camera at the far plane: the colours change
// slowly, so the rasteriser only interpolates them; the sun is a small glowing quad of its own.
const char* kSkyDomeVs = R"(
layout(location = 0) in vec3 aDir;  // unit, world
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform float uRadius;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uFogColor;
uniform float uFogMix;
out vec3 vColor;
void main() {
  vec3 d = aDir;
  vec3 col = d.y >= 0.0 ? mix(uHorizon, uTop, sqrt(d.y)) : mix(uHorizon, uBottom, sqrt(-d.y));
  float s = max(dot(d, uSunDir), 0.0);
  float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4;
  col += uSunColor * (s4 * 0.10 + s8 * 0.12);
  // The horizon melts into the fog, so far terrain fades into the sky rather than a wall.
  float h = clamp(1.0 - abs(d.y) * 4.5, 0.0, 1.0);
  vColor = mix(col, uFogColor, uFogMix * h * h);
  vec4 p = uViewProj * vec4(uCamPos + d * uRadius, 1.0);
  gl_Position = p.xyww;
}
)";

// All the work is done per vertex, so a change to the gradient belongs in kSkyDomeVs. Alpha is 1:
// the dome replaces what is behind it.
const char* kSkyDomeFs = R"(
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// The corner comes from gl_VertexID, so no vertex attributes are read. The offset is applied to
// the direction and normalised again, which keeps each vertex uRadius from the camera. With uSize
// = 0.1, a vertex at c = (1, 0) lies about 5.7 degrees from the sun's centre. p.xyww makes the
// depth after the divide exactly 1, the far plane, so against a depth buffer cleared to 1 the test
// must be GL_LEQUAL; GL_LESS would reject it.
const char* kSunVs = R"(
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform float uRadius;
uniform vec3 uSunDir;
uniform vec3 uRight;
uniform vec3 uUp;
uniform float uSize;  // half width of the quad, radians-ish
out vec2 vCorner;
void main() {
  vec2 c = vec2(float((gl_VertexID == 1 || gl_VertexID >= 4) ? 1 : 0),
                float((gl_VertexID == 2 || gl_VertexID == 4 || gl_VertexID == 5) ? 1 : 0)) * 2.0 - 1.0;
  vCorner = c;
  vec3 d = normalize(uSunDir + (uRight * c.x + uUp * c.y) * uSize);
  vec4 p = uViewProj * vec4(uCamPos + d * uRadius, 1.0);
  gl_Position = p.xyww;
}
)";

// The disc is solid up to r = 0.07 and gone by 0.085; the glow is 0.35 * (1 - r)^3, so 0.35 at the
// centre, about 0.044 at r = 0.5 and 0 from r = 1 on. Since the colour ends in black with alpha 1,
// it has to be added to the sky; ordinary alpha blending would paint black around the sun. At
// uFogMix = 1 the sun keeps half its brightness.
const char* kSunFs = R"(
in vec2 vCorner;
out vec4 fragColor;
uniform vec3 uSunColor;
uniform float uFogMix;
void main() {
  float r = length(vCorner);
  float disc = 1.0 - smoothstep(0.07, 0.085, r);
  float glow = max(1.0 - r, 0.0);
  glow *= glow * glow * 0.35;
  fragColor = vec4(uSunColor * (disc * 1.6 + glow) * (1.0 - uFogMix * 0.5), 1.0);
}
)";

// The cube lookup would accept any length, but the horizon band needs a unit direction for d.y to
// be the sine of the elevation. The band ends where abs(d.y) reaches 1 / 4.5, about 13 degrees; at
// d.y = 0.1, h is 0.55 and the fog's share 0.30 * uFogMix. kSkyDomeVs uses the same formula, so
// change both together to keep the horizons alike.
const char* kSkyCubeFs = R"(
in vec3 vDir;
out vec4 fragColor;
uniform samplerCube uCube;
uniform vec3 uFogColor;
uniform float uFogMix;
void main() {
  vec3 d = normalize(vDir);
  vec3 col = texture(uCube, d).rgb;
  float h = clamp(1.0 - abs(d.y) * 4.5, 0.0, 1.0);
  col = mix(col, uFogColor, uFogMix * h * h);
  fragColor = vec4(col, 1.0);
}
)";

// Two crossing travelling waves, the same as WaterSurface::heightAt, plus finer ripples in the
// normal only.
const char* kWaterVs = R"(
layout(location = 0) in vec2 aGrid;  // -0.5..0.5
uniform mat4 uModel;                 // position and yaw of the surface
uniform vec2 uSize;
uniform mat4 uViewProj;
// amplitude at the vertices, k = 2 pi / length, travel = speed * time, the distance from which
// tiles are drawn as quads
uniform vec4 uWave;
out vec3 vWorld;
out float vFog;  // per vertex: over one grid cell it hardly changes
void main() {
  vec4 w = uModel * vec4(aGrid.x * uSize.x, 0.0, aGrid.y * uSize.y, 1.0);
  float a = sin(uWave.y * (w.x + uWave.z)) + sin(uWave.y * (0.7 * w.z - 0.7 * w.x + uWave.z));
  // The waves leave the vertices before the quad tiles begin, so the two meet without cracks
  // (there the waves are below a pixel).
  float reach = clamp(4.0 * (uWave.w - length(w.xyz - uCamPos)) / max(uWave.w, 1.0), 0.0, 1.0);
  w.y += 0.5 * uWave.x * a * reach;
  vWorld = w.xyz;
  vFog = fogAmount(length(w.xyz - uCamPos));
  gl_Position = uViewProj * w;
}
)";

// TEXTURED, FLAT and PIXEL_FOG are defined to 0 or 1 in front of this source (six programs).
const char* kWaterFs = R"(
in vec3 vWorld;
in float vFog;
out vec4 fragColor;
uniform vec4 uWaterColor;
uniform vec4 uWaveN;  // amplitude for the normal, k, travel, time
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform float uUnlit;
uniform sampler2D uTex;
// cos(x) to within 0.001: two parabolas on the wrapped phase. A software rasteriser's cos is a
// long polynomial after range reduction, and the water runs three on most of the screen.
float waveCos(float x) {
  float t = fract(x * 0.15915494 + 0.75) * 2.0 - 1.0;
  float y = 4.0 * t * (1.0 - abs(t));
  return 0.225 * (y * abs(y) - y) + y;
}
void main() {
  vec3 toEye = uCamPos - vWorld;
  float dist = length(toEye);
  vec3 v = toEye / dist;
#if FLAT
  // Tiles so far away that every pixel on them covers a good part of a wavelength, where the
  // waves below have flattened out completely. They are one quad each: fog per pixel.
  vec3 n = vec3(0.0, 1.0, 0.0);
#else
  // Waves flatten where a pixel covers a good part of a wavelength: there they would only make
  // moire. The footprint is the pixel's size on the water (derivatives of the position).
  vec2 fw = fwidth(vWorld.xz);
  float footprint = max(fw.x, fw.y) * uWaveN.y * 0.159;  // pixel / wavelength
  float k = uWaveN.y, t = uWaveN.z;
  float a = 0.5 * uWaveN.x * k * (1.0 - smoothstep(0.06, 0.2, footprint));
  float c1 = waveCos(k * (vWorld.x + t));
  float c2 = waveCos(k * (0.7 * vWorld.z - 0.7 * vWorld.x + t));
  // Plus ripples much shorter than the swell, for the glitter.
  float r = 0.05 * (1.0 - smoothstep(0.06, 0.2, footprint * 4.7)) *
            waveCos(k * 4.7 * (vWorld.x * 0.8 + vWorld.z * 0.6) + uWaveN.w * 2.3);
  vec3 n = normalize(vec3(-(a * (c1 - 0.7 * c2) + r), 1.0, -(a * 0.7 * c2 - r)));
#endif
#if PIXEL_FOG
  float fog = fogAmount(dist);
#else
  float fog = vFog;
#endif
  vec4 base = uWaterColor;
#if TEXTURED
  base *= texture(uTex, vWorld.xz * 0.05 + vec2(uWaveN.w * 0.01, uWaveN.w * 0.007));
#endif
  vec3 col = base.rgb;
  float alpha = base.a;
  if (uUnlit < 0.5) {
    col *= mix(uAmbientGround, uAmbientSky, 0.8) + uSunColor * max(dot(n, uSunDir), 0.0);
    float e = 1.0 - max(dot(n, v), 0.0);
    float fres = e * e;
    fres *= fres;
    col = mix(col, mix(uSkyHorizon, uSkyTop, 0.35), fres * 0.65);
    float sp = max(dot(n, normalize(uSunDir + v)), 0.0);
    sp *= sp; sp *= sp; sp *= sp; sp *= sp; sp *= sp; sp *= sp; sp *= sp;  // ^128
    col += uSunColor * sp * 1.2;
    alpha = mix(alpha, 1.0, fres * 0.6);
  }
  fragColor = vec4(mix(col, uFogColor, fog), alpha);
}
)";

const char* kParticleVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aCorner;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec4 uFog;
out vec2 vCorner;
out vec4 vColor;
void main() {
  vCorner = aCorner;
  float d = length(aPos - uCamPos);
  float f = 0.0;
  if (uFog.w > 0.5) {
    if (uFog.w < 1.5) f = clamp((d - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    else f = 1.0 - exp(-uFog.z * d);
  }
  vColor = vec4(aColor.rgb, aColor.a * (1.0 - f));
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// r is the squared distance from the centre, so halfway out it is 0.25 and the falloff 0.5625. The
// discard is needed for more than speed: (1 - r)^2 grows again past the rim, and a corner at (1,
// 1), where r = 2, would be as bright as the centre. Colour is multiplied by alpha here and the
// output alpha is 1, which suits additive blending.
const char* kParticleFs = R"(
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float r = dot(vCorner, vCorner);
  if (r > 1.0) discard;
  float a = (1.0 - r) * (1.0 - r) * vColor.a;
  fragColor = vec4(vColor.rgb * a, 1.0);
}
)";

}  // namespace

// Both variants share one vertex source; only the SHADOWS line differs. Without shadows uShadowMap
// goes unused, so its uniform location may be -1, while vShadow is still needed for the fog in its
// w.
ShaderSources litShader(bool shadows) {
  return {std::string(kInstanceAttribs) + kLightingGlsl + kLitVs,
          std::string(shadows ? "#define SHADOWS 1\n" : "#define SHADOWS 0\n") + kLitFs};
}

// Reads locations 0 and 3 to 6 only, so meshes set up for the lit program can be drawn with it
// unchanged; their normals and colours are ignored.
ShaderSources depthShader() { return {std::string(kInstanceAttribs) + kDepthVs, kDepthFs}; }

// The gradient uses the square root of the height, so it changes fastest near the horizon: d.y =
// 0.25 is already halfway from uHorizon to uTop. Looking straight at the sun adds 0.22 of
// uSunColor.
ShaderSources skyDomeShader() { return {kSkyDomeVs, kSkyDomeFs}; }

// Has no vertex inputs, but a core profile still requires some vertex array to be bound for the
// draw.
ShaderSources sunShader() { return {kSunVs, kSunFs}; }

// kSkyVs turns vertex ids 0, 1 and 2 into (-1, -1), (3, -1) and (-1, 3), one triangle that covers
// the viewport after clipping. Draw exactly three vertices, with no attributes.
ShaderSources skyCubeShader() { return {kSkyVs, kSkyCubeFs}; }

// Grid tiles get FLAT 0 and PIXEL_FOG 0, Flat tiles get both as 1, and the remaining kind keeps
// its waves in the normal but takes fog per pixel, since one quad is too large to interpolate fog
// across. `quads` is therefore true for Flat as well. The vertex source is the same for all six
// programs; its waves fade over the last quarter before uWave.w: with 200 there, they are full up
// to 150 and gone at 200.
ShaderSources waterShader(bool textured, WaterTiles tiles) {
  const bool flat = tiles == WaterTiles::Flat, quads = tiles != WaterTiles::Grid;
  return {std::string(kLightingGlsl) + kWaterVs,
          std::string(textured ? "#define TEXTURED 1\n" : "#define TEXTURED 0\n") +
              (flat ? "#define FLAT 1\n" : "#define FLAT 0\n") +
              (quads ? "#define PIXEL_FOG 1\n" : "#define PIXEL_FOG 0\n") + kLightingGlsl +
              kWaterFs};
}

// Don't put kLightingGlsl in front of these: kParticleVs declares uCamPos and uFog itself, and the
// names would be defined twice.
ShaderSources particleShader() { return {kParticleVs, kParticleFs}; }

}  // namespace rw::desktop
