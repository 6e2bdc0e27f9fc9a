/*
 * Reads the helicopter catalogue from JSON, checks it and keeps it in memory, then answers what
 * upgrade level and value a helicopter has. load looks in the cache before it parses, and a broken
 * file raises a content error that tryLoad turns into a log line and null. Parsing enforces what
 * the lookups rely on: one track per helicopter for each property and at least one value per
 * track. The levels themselves live in the preferences, not in the catalogue.
 */
#include "game/frontend/HeliCatalogue.h"

#include <algorithm>
#include <map>

#include "engine/core/Log.h"
#include "engine/scene/Content.h"
#include "engine/scene/ContentJson.h"
#include "engine/store/Prefs.h"
#include "game/frontend/ProfileKeys.h"

// A level needs both a value and a price, so the shorter list decides: five values and four prices
// give 3. If either list is empty the answer is 0.
int HeliUpgradeTrack::lastLevel() const {
  const size_t n = std::min(values.size(), prices.size());
  return n == 0 ? 0 : static_cast<int>(n) - 1;
}

int HeliUpgradeTrack::clampLevel(int level) const { return std::clamp(level, 0, lastLevel()); }

// Null for a property or helicopter out of range, so callers can pass unchecked indices and test
// the result.
const HeliUpgradeTrack* HeliCatalogueData::track(int property, int heli) const {
  if (property < 0 || property >= kHeliUpgradeCount || heli < 0) return nullptr;
  const auto& helis = upgrades[property];
  return heli < static_cast<int>(helis.size()) ? &helis[heli] : nullptr;
}

namespace heli_catalogue {
namespace {

// Finds a required field and checks its type with the given test. It counts on contentFail not
// returning, as the iterator is dereferenced straight after the missing-field check.
const rw::Json& member(const rw::ContentDoc& doc, const rw::Json& o, const char* key,
                       bool (rw::Json::*is)() const, const char* what) {
  auto it = o.find(key);
  if (it == o.end())
    rw::contentFail(doc, rw::lineOf(o), std::string("missing \"") + key + "\" (" + what + ")");
  if (!((*it).*is)())
    rw::contentFail(doc, rw::lineOf(o, key),
                    std::string("\"") + key + "\": expected " + what + ", got " +
                        std::string(rw::typeName(*it)));
  return *it;
}

std::string stringOf(const rw::ContentDoc& doc, const rw::Json& o, const char* key) {
  return member(doc, o, key, &rw::Json::is_string, "a string").get<std::string>();
}

template <class T>
std::vector<T> numbers(const rw::ContentDoc& doc, const rw::Json& o, const char* key) {
  const rw::Json& a = member(doc, o, key, &rw::Json::is_array, "an array of numbers");
  std::vector<T> out;
  for (const rw::Json& v : a) {
    if (!v.is_number())
      rw::contentFail(doc, rw::lineOf(o, key), std::string("\"") + key + "\": expected numbers");
    out.push_back(v.get<T>());
  }
  return out;
}

std::shared_ptr<const HeliCatalogueData> parse(const rw::ContentDoc& doc) {
  const rw::Json& root = doc.root;
  if (!root.is_object()) rw::contentFail(doc, rw::lineOf(root), "expected an object");
  auto c = std::make_shared<HeliCatalogueData>();
  for (const rw::Json& h :
       member(doc, root, "helicopters", &rw::Json::is_array, "an array of helicopters")) {
    if (!h.is_object()) rw::contentFail(doc, rw::lineOf(root, "helicopters"), "expected objects");
    HeliCatalogueEntry e;
    e.HeliName = stringOf(doc, h, "HeliName");
    e.role = stringOf(doc, h, "role");
    e.HeliDetails = stringOf(doc, h, "HeliDetails");
    e.HeliLv = rw::asInt(doc, h, "HeliLv");
    e.HleiPrice = rw::asInt(doc, h, "HleiPrice");
    if (e.HleiPrice < 0) rw::contentFail(doc, rw::lineOf(h, "HleiPrice"), "price below 0");
    c->helicopters.push_back(std::move(e));
  }
  if (c->helicopters.empty())
    rw::contentFail(doc, rw::lineOf(root, "helicopters"), "no helicopters");
  const rw::Json& upgrades = member(doc, root, "upgrades", &rw::Json::is_object, "an object");
  // The position in heliUpgradeProperties is the property index throughout; storedLevel uses the
  // same list for its keys, so the two must stay in step.
  for (int p = 0; p < kHeliUpgradeCount; ++p) {
    const char* name = keys::heliUpgradeProperties[p];
    const rw::Json& prop = member(doc, upgrades, name, &rw::Json::is_object, "an object");
    c->units[p] = stringOf(doc, prop, "unit");
    c->missionFields[p] = stringOf(doc, prop, "mission");
    const rw::Json& helis = member(doc, prop, "helis", &rw::Json::is_array, "an array");
    // With equal counts, one helicopter index serves both the entries and every property's tracks.
    if (helis.size() != c->helicopters.size())
      rw::contentFail(doc, rw::lineOf(prop, "helis"),
                      std::string("\"") + name + "\": one track per helicopter (" +
                          std::to_string(c->helicopters.size()) + ")");
    for (const rw::Json& t : helis) {
      HeliUpgradeTrack track;
      track.values = numbers<float>(doc, t, "values");
      track.prices = numbers<int>(doc, t, "prices");
      // flownValue indexes values without a check of its own, so level 0 has to exist.
      if (track.values.empty())
        rw::contentFail(doc, rw::lineOf(t, "values"), std::string(name) + ": no values");
      for (int price : track.prices)
        if (price < 0) rw::contentFail(doc, rw::lineOf(t, "prices"), "price below 0");
      c->upgrades[p].push_back(std::move(track));
    }
  }
  return c;
}

// Holds shared ownership, so a catalogue once loaded stays for the life of the process and later
// edits to its file are not picked up.
std::map<std::string, std::shared_ptr<const HeliCatalogueData>>& cache() {
  static std::map<std::string, std::shared_ptr<const HeliCatalogueData>> c;
  return c;
}

}  // namespace

std::shared_ptr<const HeliCatalogueData> load(const std::string& path) {
  // The root is part of the cache key, so the same path under another content root is a separate
  // entry.
  const std::filesystem::path root = rw::Content::rootOf(rw::World::current()),
                              file = root / (path + ".json");
  if (auto it = cache().find(file.string()); it != cache().end()) return it->second;
  // A failed parse throws before anything is cached, so the next call reads the file again.
  auto c = parse(rw::loadContentFile(file, rw::Content::displayName(root, path + ".json")));
  cache()[file.string()] = c;
  return c;
}

std::shared_ptr<const HeliCatalogueData> tryLoad(const std::string& path) {
  try {
    return load(path);
  } catch (const rw::ContentError& e) {
    rw::log::error("catalogue: {}", e.what());
    return nullptr;
  }
}

int storedLevel(const HeliCatalogueData& c, int heli, int property) {
  const HeliUpgradeTrack* t = c.track(property, heli);
  if (!t) return 0;
  // Clamped on reading only; the preference is left alone. With a last level of 3, a stored 7
  // counts as 3.
  return t->clampLevel(
      rw::prefs().getInt(keys::heliUpgradeKey(heli, keys::heliUpgradeProperties[property])));
}

float flownValue(const HeliCatalogueData& c, int heli, int property, float fallback) {
  const HeliUpgradeTrack* t = c.track(property, heli);
  if (!t) return fallback;
  // The level is at most the last index of values, even where there are fewer prices. The fallback
  // serves only when there is no track.
  return t->values[storedLevel(c, heli, property)];
}

}  // namespace heli_catalogue
