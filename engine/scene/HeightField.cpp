/*
 * Builds a rectangular grid of terrain heights, either from a list of numbers or from layered
 * noise with flattened areas, and answers height and normal queries between the samples. load()
 * reads a content file through a cache, fromContent() turns its JSON into arguments for the
 * constructor or for generate(), and generate() itself ends in the constructor, so both routes
 * pass the same size and finiteness checks. Queries read the finished grid without changing it.
 * The field cache is the shared mutable state here, and its own mutex guards it.
 */
#include "engine/scene/HeightField.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <stdexcept>

#include "engine/math/MathUtil.h"
#include "engine/scene/Content.h"

namespace rw {

namespace {

// Integer hash (lowbias32) so generated terrain is identical on every platform and compiler.
uint32_t hash32(uint32_t x) {
  // Unsigned arithmetic wraps by definition, which keeps the result portable. Changing a shift or
  // multiplier reshapes every generated terrain.
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}

// Pseudo-random value for one lattice corner. The row is hashed with the seed before the column is
// mixed in, so (ix, iz) and (iz, ix) do not simply mirror each other. The unsigned casts give
// negative coordinates a defined wrap.
float lattice(int32_t ix, int32_t iz, uint32_t seed) {
  uint32_t h =
      hash32(static_cast<uint32_t>(ix) * 0x9e3779b1u ^ hash32(static_cast<uint32_t>(iz) + seed));
  // 24 bits are kept because a float holds every integer of that size exactly: 0 maps to -1 and
  // 0xffffff to 1.
  return static_cast<float>(h & 0xffffffu) / static_cast<float>(0xffffff) * 2.f - 1.f;
}

// Quintic ease with fade(0) = 0, fade(0.5) = 0.5 and fade(1) = 1. Its first and second derivatives
// are zero at both ends, so neighbouring noise cells join without a visible crease.
float fade(float t) { return t * t * t * (t * (t * 6.f - 15.f) + 10.f); }

// Value noise in [-1, 1] with one lattice cell per unit.
float valueNoise(float x, float z, uint32_t seed) {
  // floor() rather than truncation, so negative positions keep a fraction in 0..1: x = -0.25 gives
  // cell -1 and fraction 0.75.
  const float fx = std::floor(x), fz = std::floor(z);
  const int32_t ix = math::saturatingCast<int32_t>(fx), iz = math::saturatingCast<int32_t>(fz);
  const float tx = fade(x - fx), tz = fade(z - fz);
  const float a = lattice(ix, iz, seed), b = lattice(ix + 1, iz, seed);
  const float c = lattice(ix, iz + 1, seed), d = lattice(ix + 1, iz + 1, seed);
  // Blend along x on both rows, then along z. Each blend is a weighted average of corner values,
  // which is what keeps the noise within [-1, 1].
  const float ab = a + (b - a) * tx, cd = c + (d - c) * tx;
  return ab + (cd - ab) * tz;
}

// Distance from (x, z) to the segment a-b.
float segmentDistance(float x, float z, float ax, float az, float bx, float bz) {
  const float dx = bx - ax, dz = bz - az;
  const float len2 = dx * dx + dz * dz;
  // t is the projection onto the segment, clamped to its ends. For a = (0, 0), b = (10, 0) and the
  // point (13, 4), t = 1.3 becomes 1 and the distance is 5. A zero-length segment uses t = 0 and
  // measures to the point a.
  const float t = len2 > 0 ? std::clamp(((x - ax) * dx + (z - az) * dz) / len2, 0.f, 1.f) : 0.f;
  return std::hypot(x - (ax + t * dx), z - (az + t * dz));
}

// Two samples per side is the least that forms a cell, which heightAt() relies on when it picks
// samples - 2 as the last cell.
void checkGrid(int sx, int sz, float cell) {
  if (sx < 2 || sz < 2 || sx > HeightField::kMaxSamples || sz > HeightField::kMaxSamples)
    throw std::invalid_argument("height field needs 2.." +
                                std::to_string(HeightField::kMaxSamples) + " samples per side");
  // Written as !(cell > 0) so that NaN is rejected too; infinity needs the separate test.
  if (!(cell > 0) || !std::isfinite(cell))
    throw std::invalid_argument("height field cell size must be positive");
}

const nlohmann::json* member(const nlohmann::json& o, const char* key) {
  auto it = o.find(key);
  return it == o.end() ? nullptr : &*it;
}

// The default covers an absent key only; a present value of the wrong type still throws from
// asFloat().
float optFloat(const ContentDoc& doc, const nlohmann::json& o, const char* key, float def) {
  return member(o, key) ? asFloat(doc, o, key) : def;
}

}  // namespace

HeightField::HeightField(int samplesX, int samplesZ, float cellSize, std::vector<float> heights)
    : samplesX_(samplesX), samplesZ_(samplesZ), cellSize_(cellSize), heights_(std::move(heights)) {
  checkGrid(samplesX, samplesZ, cellSize);
  // Reads the member, not the parameter, which has already been moved from.
  if (heights_.size() != static_cast<size_t>(samplesX) * static_cast<size_t>(samplesZ))
    throw std::invalid_argument("height field needs samplesX * samplesZ heights");
  // Must precede computeRange(), since NaN has no place in the ordering that minmax_element needs.
  for (float h : heights_)
    if (!std::isfinite(h)) throw std::invalid_argument("height field heights must be finite");
  computeRange();
}

void HeightField::computeRange() {
  auto [lo, hi] = std::minmax_element(heights_.begin(), heights_.end());
  min_ = heights_.empty() ? 0 : *lo;
  max_ = heights_.empty() ? 0 : *hi;
}

HeightField HeightField::generate(int samplesX, int samplesZ, float cellSize, const Generator& g) {
  // Checked here as well as in the constructor because the sizes drive the allocation below.
  checkGrid(samplesX, samplesZ, cellSize);
  const int octaves = std::clamp(g.octaves, 1, 12);
  // norm is the largest magnitude the octave sum can reach. With persistence 0.5 and 4 octaves it
  // is 1 + 0.5 + 0.25 + 0.125 = 1.875, and dividing by it keeps the noise within base +-
  // amplitude. fabs covers a negative persistence.
  float norm = 0, amp = 1;
  for (int o = 0; o < octaves; ++o, amp *= g.persistence) norm += std::fabs(amp);
  // A wavelength of zero or less gives frequency 0, so all samples read the same noise point and
  // the ground is level before flats.
  const float baseFreq = g.wavelength > 0 ? 1.f / g.wavelength : 0.f;
  std::vector<float> h(static_cast<size_t>(samplesX) * samplesZ);
  for (int iz = 0; iz < samplesZ; ++iz) {
    for (int ix = 0; ix < samplesX; ++ix) {
      const float x = ix * cellSize, z = iz * cellSize;
      float sum = 0, a = 1, f = baseFreq;
      for (int o = 0; o < octaves; ++o) {
        // The seed is added to the lattice row, so this offset makes each octave read rows 1013
        // further on instead of repeating the same pattern.
        sum += a * valueNoise(x * f, z * f, g.seed + static_cast<uint32_t>(o) * 1013u);
        a *= g.persistence;
        f *= g.lacunarity;
      }
      float v = g.base + g.amplitude * (norm > 0 ? sum / norm : 0.f);
      for (const Flat& fl : g.flats) {
        const float d = fl.band ? segmentDistance(x, z, fl.x, fl.z, fl.x2, fl.z2)
                                : std::hypot(x - fl.x, z - fl.z);
        if (d <= fl.radius) {
          v = fl.height;
        } else if (fl.falloff > 0 && d < fl.radius + fl.falloff) {
          // t runs from 0 at the radius to 1 at the end of the falloff. With radius 40, falloff 60
          // and d = 70, t is 0.5, so height 5 against noise 25 gives 15. v already includes
          // earlier flats, so list order matters.
          const float t = fade((d - fl.radius) / fl.falloff);
          v = fl.height + (v - fl.height) * t;
        }
      }
      h[static_cast<size_t>(iz) * samplesX + ix] = v;
    }
  }
  return HeightField(samplesX, samplesZ, cellSize, std::move(h));
}

HeightField HeightField::fromContent(const ContentDoc& doc, const nlohmann::json& root) {
  if (!root.is_object()) contentFail(doc, lineOf(root), "expected a height field object");
  // Unknown keys are errors, so a misspelt name cannot quietly leave a default in place.
  forEachMember(root, [&](const std::string& key, const nlohmann::json&) {
    if (key != "samplesX" && key != "samplesZ" && key != "cellSize" && key != "heights" &&
        key != "generate")
      contentFail(doc, lineOf(root, key), "unknown key \"" + key + "\"");
  });
  const int sx = asInt(doc, root, "samplesX");
  const int sz = asInt(doc, root, "samplesZ");
  const float cell = asFloat(doc, root, "cellSize");
  // checkGrid() knows nothing of files; its message is rethrown here with the file and line.
  try {
    checkGrid(sx, sz, cell);
  } catch (const std::invalid_argument& e) {
    contentFail(doc, lineOf(root), e.what());
  }
  const nlohmann::json* heights = member(root, "heights");
  const nlohmann::json* gen = member(root, "generate");
  // Equal means both are present or both are missing, and either case is an error.
  if ((heights != nullptr) == (gen != nullptr))
    contentFail(doc, lineOf(root), "give exactly one of \"heights\" and \"generate\"");

  if (heights) {
    const int line = lineOf(root, "heights");
    if (!heights->is_array()) contentFail(doc, line, "\"heights\": expected a list of numbers");
    const size_t want = static_cast<size_t>(sx) * static_cast<size_t>(sz);
    if (heights->size() != want)
      contentFail(doc, line,
                  "\"heights\": expected " + std::to_string(want) +
                      " numbers (samplesX * samplesZ), got " + std::to_string(heights->size()));
    std::vector<float> h;
    h.reserve(want);
    for (size_t i = 0; i < heights->size(); ++i) {
      const auto& v = (*heights)[i];
      if (!v.is_number() || !std::isfinite(v.get<double>()))
        contentFail(doc, line,
                    "\"heights\"[" + std::to_string(i) + "]: expected a number, got " +
                        std::string(typeName(v)));
      h.push_back(v.get<float>());
    }
    return HeightField(sx, sz, cell, std::move(h));
  }

  if (!gen->is_object())
    contentFail(doc, lineOf(root, "generate"), "\"generate\": expected an object");
  Generator g;
  forEachMember(*gen, [&](const std::string& key, const nlohmann::json&) {
    static const char* known[] = {"seed",    "base",        "amplitude",  "wavelength",
                                  "octaves", "persistence", "lacunarity", "flats"};
    if (std::find_if(std::begin(known), std::end(known), [&](const char* k) { return key == k; }) ==
        std::end(known))
      contentFail(doc, lineOf(*gen, key), "unknown key \"" + key + "\"");
  });
  // A negative seed wraps to unsigned: -1 becomes 4294967295.
  if (member(*gen, "seed")) g.seed = static_cast<uint32_t>(asInt(doc, *gen, "seed"));
  g.base = optFloat(doc, *gen, "base", g.base);
  g.amplitude = optFloat(doc, *gen, "amplitude", g.amplitude);
  g.wavelength = optFloat(doc, *gen, "wavelength", g.wavelength);
  if (member(*gen, "octaves")) g.octaves = asInt(doc, *gen, "octaves");
  if (g.octaves < 1 || g.octaves > 12)
    contentFail(doc, lineOf(*gen, "octaves"), "\"octaves\": expected 1..12");
  if (!(g.wavelength > 0))
    contentFail(doc, lineOf(*gen, "wavelength"), "\"wavelength\": expected a positive number");
  g.persistence = optFloat(doc, *gen, "persistence", g.persistence);
  g.lacunarity = optFloat(doc, *gen, "lacunarity", g.lacunarity);
  if (const nlohmann::json* flats = member(*gen, "flats")) {
    if (!flats->is_array()) contentFail(doc, lineOf(*gen, "flats"), "\"flats\": expected a list");
    for (const auto& f : *flats) {
      if (!f.is_object())
        contentFail(doc, lineOf(*gen, "flats"), "\"flats\": each entry must be an object");
      forEachMember(f, [&](const std::string& key, const nlohmann::json&) {
        if (key != "x" && key != "z" && key != "x2" && key != "z2" && key != "radius" &&
            key != "falloff" && key != "height")
          contentFail(doc, lineOf(f, key), "unknown key \"" + key + "\"");
      });
      Flat fl;
      fl.x = asFloat(doc, f, "x");
      fl.z = asFloat(doc, f, "z");
      // One end coordinate is enough to make a band; the other defaults to the start. x = 100, z =
      // 0, z2 = 400 runs from (100, 0) to (100, 400).
      fl.band = member(f, "x2") || member(f, "z2");
      fl.x2 = optFloat(doc, f, "x2", fl.x);
      fl.z2 = optFloat(doc, f, "z2", fl.z);
      fl.radius = optFloat(doc, f, "radius", fl.radius);
      fl.falloff = optFloat(doc, f, "falloff", fl.falloff);
      fl.height = optFloat(doc, f, "height", fl.height);
      g.flats.push_back(fl);
    }
  }
  return generate(sx, sz, cell, g);
}

namespace {
struct Cache {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<const HeightField>> fields;
};
Cache& fieldCache() {
  static Cache c;
  return c;
}
}  // namespace

std::shared_ptr<const HeightField> HeightField::load(const std::string& contentPath,
                                                     const std::filesystem::path& root) {
  const std::filesystem::path base = root.empty() ? Content::defaultRoot() : root;
  const std::filesystem::path file = base / (contentPath + ".json");
  // Normalised so that "terrain/../terrain/a" and "terrain/a" share one cache entry.
  const std::string key = file.lexically_normal().string();
  {
    std::lock_guard lock(fieldCache().mutex);
    if (auto it = fieldCache().fields.find(key); it != fieldCache().fields.end()) return it->second;
  }
  // Reading and parsing happen outside the lock so other loads are not held up. A throw here
  // leaves nothing cached, so a later call tries again.
  ContentDoc doc = loadContentFile(file, Content::displayName(base, contentPath + ".json"));
  auto field = std::make_shared<const HeightField>(fromContent(doc, doc.root));
  std::lock_guard lock(fieldCache().mutex);
  // If another thread stored the same path meanwhile, emplace() keeps that entry and both callers
  // share it.
  return fieldCache().fields.emplace(key, std::move(field)).first->second;
}

// Holders of a shared_ptr keep their field; the next load() reads the file again.
void HeightField::clearCache() {
  std::lock_guard lock(fieldCache().mutex);
  fieldCache().fields.clear();
}

float HeightField::sample(int ix, int iz) const {
  if (heights_.empty()) return 0;
  ix = std::clamp(ix, 0, samplesX_ - 1);
  iz = std::clamp(iz, 0, samplesZ_ - 1);
  return heights_[static_cast<size_t>(iz) * samplesX_ + ix];
}

float HeightField::heightAt(float x, float z) const {
  if (heights_.empty()) return 0;
  const float gx = std::clamp(x / cellSize_, 0.f, static_cast<float>(samplesX_ - 1));
  const float gz = std::clamp(z / cellSize_, 0.f, static_cast<float>(samplesZ_ - 1));
  // At the far edge the last cell is used with fraction 1: with 3 samples and gx = 2, ix is 1 and
  // tx is 1, which yields sample 2.
  const int ix = std::min(math::saturatingCast<int>(gx), samplesX_ - 2);
  const int iz = std::min(math::saturatingCast<int>(gz), samplesZ_ - 2);
  const float tx = gx - ix, tz = gz - iz;
  const float a = sample(ix, iz), b = sample(ix + 1, iz);
  const float c = sample(ix, iz + 1), d = sample(ix + 1, iz + 1);
  const float ab = a + (b - a) * tx, cd = c + (d - c) * tx;
  return ab + (cd - ab) * tz;
}

// Takes the slope from heights half a cell to either side. A surface y = h(x, z) has normal
// (-dh/dx, 1, -dh/dz); the fixed 1 keeps it pointing up and its length above zero.
Vec3 HeightField::normalAt(float x, float z) const {
  const float e = cellSize_ * 0.5f;
  const float dx = (heightAt(x + e, z) - heightAt(x - e, z)) / (2 * e);
  const float dz = (heightAt(x, z + e) - heightAt(x, z - e)) / (2 * e);
  return glm::normalize(Vec3(-dx, 1.f, -dz));
}

}  // namespace rw
