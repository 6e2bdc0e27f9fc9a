#pragma once
// A terrain height grid. Samples sit on a regular grid in the terrain's local space: sample
// (ix, iz) is at x = ix * cellSize, z = iz * cellSize, so the local origin is the corner of
// sample (0, 0) and the grid spans [0, sizeX()] x [0, sizeZ()]. Heights are metres above local
// y = 0. Immutable once built, so one loaded field can be shared by a collider and a renderer.
//
// Content file (content/terrain/NAME.json, loaded by path "terrain/NAME"):
//   { "samplesX": 3, "samplesZ": 2, "cellSize": 10,
//     "heights": [0, 1, 2,  3, 4, 5] }            // samplesX per row, rows along +Z
// or generated (the same numbers for a given seed on every machine):
//   { "samplesX": 129, "samplesZ": 129, "cellSize": 8,
//     "generate": { "seed": 7, "base": 0, "amplitude": 30, "wavelength": 250,
//                   "octaves": 4, "persistence": 0.5, "lacunarity": 2,
//                   "flats": [ { "x": 512, "z": 512, "radius": 40, "falloff": 60, "height": 5 },
//                              { "x": 0, "z": 100, "x2": 900, "z2": 700, "radius": 30,
//                                "falloff": 90, "height": -3 } ] } }
// "heights" and "generate" may not both appear. Generated terrain is base + amplitude * a sum of
// value-noise octaves in [-1, 1]; each flat is a disc (local x, z, metres) pressed to `height`,
// blending back to the noise over `falloff` metres, for landing pads and bases. A flat with an
// end point (x2, z2) is a band along that segment instead: a river or valley floor pressed
// below the hills, or a ridge raised above the plain. Later flats win where they overlap.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Types.h"
#include "engine/scene/ContentJson.h"

namespace rw {

class HeightField {
 public:
  struct Flat {
    float x = 0, z = 0;  // local metres
    float radius = 10;   // fully flat inside
    float falloff = 20;  // blend width outside the radius
    float height = 0;    // metres
    bool band = false;   // a band from (x, z) to (x2, z2) instead of a disc
    float x2 = 0, z2 = 0;
  };
  struct Generator {
    uint32_t seed = 1;
    float base = 0;          // metres
    float amplitude = 20;    // metres; the noise sum stays within base +- amplitude
    float wavelength = 200;  // metres of the first octave
    int octaves = 4;
    float persistence = 0.5f;  // amplitude factor per octave
    float lacunarity = 2;      // frequency factor per octave
    std::vector<Flat> flats;
  };

  static constexpr int kMaxSamples = 4097;  // per side

  HeightField() = default;
  // heights.size() must be samplesX * samplesZ, both sides >= 2, cellSize > 0; otherwise
  // throws std::invalid_argument.
  HeightField(int samplesX, int samplesZ, float cellSize, std::vector<float> heights);
  static HeightField generate(int samplesX, int samplesZ, float cellSize, const Generator& gen);

  // Reads the format above from a parsed content file; throws ContentError at the bad line.
  static HeightField fromContent(const ContentDoc& doc, const nlohmann::json& root);
  // "terrain/level1" -> <root>/terrain/level1.json (root empty: Content::defaultRoot()).
  // Loaded once per path and shared; throws ContentError for a missing or bad file.
  static std::shared_ptr<const HeightField> load(const std::string& contentPath,
                                                 const std::filesystem::path& root = {});
  static void clearCache();

  bool empty() const { return heights_.empty(); }
  int samplesX() const { return samplesX_; }
  int samplesZ() const { return samplesZ_; }
  float cellSize() const { return cellSize_; }
  float sizeX() const { return (samplesX_ - 1) * cellSize_; }
  float sizeZ() const { return (samplesZ_ - 1) * cellSize_; }
  float minHeight() const { return min_; }
  float maxHeight() const { return max_; }
  // Row-major, samplesX per row, rows along +Z.
  const std::vector<float>& heights() const { return heights_; }
  // Indices are clamped to the grid.
  float sample(int ix, int iz) const;

  // Bilinear height at local (x, z) metres; points outside the grid take the nearest edge.
  // 0 for an empty field.
  float heightAt(float x, float z) const;
  // Upward unit normal of the bilinear surface at local (x, z).
  Vec3 normalAt(float x, float z) const;

 private:
  void computeRange();

  int samplesX_ = 0, samplesZ_ = 0;
  float cellSize_ = 1;
  float min_ = 0, max_ = 0;
  std::vector<float> heights_;
};

}  // namespace rw
