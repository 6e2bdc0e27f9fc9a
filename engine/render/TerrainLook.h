#pragma once
// How a terrain is coloured: a named palette from content/tables/terrain_palettes.json, chosen
// by a TerrainLook component beside the terrain's collider. Purely visual: nothing that moves
// or collides reads it. A terrain without a look is a meadow.
//
//   { "ice_shelf": { "lush": "#e8eff5", "dry": "#cfe0ee", ..., "snowLine": 0.5 }, ... }
//
// Ground is shaded by height and slope: seabed under the water, shore at the waterline, patches
// of lush and dry ground (darker specks), rock on steep faces, snow on high gentle ground.
// Optional extras: a patchwork of fields on gentle ground and layered bands in the rock.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/scene/ContentJson.h"

namespace rw {

struct TerrainPalette {
  RW_STRUCT(TerrainPalette)
  std::string name;  // its key in the table; empty for the built-in meadow
  Color seabed{0.55f, 0.50f, 0.36f, 1};
  Color shore{0.84f, 0.76f, 0.54f, 1};
  Color lush{0.33f, 0.52f, 0.22f, 1};
  Color dry{0.55f, 0.58f, 0.28f, 1};
  Color dark{0.25f, 0.41f, 0.19f, 1};
  Color rock{0.48f, 0.45f, 0.41f, 1};
  Color snow{0.92f, 0.93f, 0.95f, 1};
  float patchSize = 70;     // metres across a lush or dry patch
  float detailSize = 23;    // metres across a dark speck
  float dryShare = 0.45f;   // about how much of the ground is dry, 0..1
  float darkShare = 0.35f;  // about how much is dark specks, 0..1
  // Snow covers gentle ground above this fraction of the field's height range (above 1: none),
  // on fields at least snowMinRange metres high.
  float snowLine = 0.78f;
  float snowMinRange = 30;
  // Slopes steeper than this (surface normal's up component) start to show rock.
  float rockUpness = 0.86f;
  // Fields: square plots of fieldSize metres (0: none), each one of fieldColors, on gentle
  // ground above the shore.
  float fieldSize = 0;
  std::vector<Color> fieldColors;
  // Strata: rock in horizontal bands of strataHeight metres (0: plain), cycling strataColors.
  float strataHeight = 0;
  std::vector<Color> strataColors;

  static void describe(TypeBuilder<TerrainPalette>& t) {
    t.field("seabed", &TerrainPalette::seabed)
        .field("shore", &TerrainPalette::shore)
        .field("lush", &TerrainPalette::lush)
        .field("dry", &TerrainPalette::dry)
        .field("dark", &TerrainPalette::dark)
        .field("rock", &TerrainPalette::rock)
        .field("snow", &TerrainPalette::snow)
        .field("patchSize", &TerrainPalette::patchSize)
        .field("detailSize", &TerrainPalette::detailSize)
        .field("dryShare", &TerrainPalette::dryShare)
        .field("darkShare", &TerrainPalette::darkShare)
        .field("snowLine", &TerrainPalette::snowLine)
        .field("snowMinRange", &TerrainPalette::snowMinRange)
        .field("rockUpness", &TerrainPalette::rockUpness)
        .field("fieldSize", &TerrainPalette::fieldSize)
        .field("fieldColors", &TerrainPalette::fieldColors)
        .field("strataHeight", &TerrainPalette::strataHeight)
        .field("strataColors", &TerrainPalette::strataColors);
  }
};

class TerrainPalettes {
 public:
  // The palette of that name. Throws ContentError: a bad table names its file and line, an
  // unknown name lists the known ones.
  static std::shared_ptr<const TerrainPalette> load(const std::string& name);
  // Every name in the table, sorted; throws ContentError on a bad table.
  static std::vector<std::string> names();
  // Parses a whole table; throws ContentError naming the file and line.
  static std::vector<TerrainPalette> parse(const ContentDoc& doc);
  // The look of a terrain that names none.
  static const TerrainPalette& meadow();
  static void clearCache();
};

// A palette field by name; reading content checks the name at once, so an unknown palette
// stops the scene with its file and line.
class TerrainPaletteRef {
 public:
  TerrainPaletteRef() = default;
  explicit TerrainPaletteRef(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  bool empty() const { return name_.empty(); }
  // Null when empty or unknown (logged once).
  const TerrainPalette* get() const;
  bool operator==(const TerrainPaletteRef& o) const { return name_ == o.name_; }

 private:
  std::string name_;
  mutable std::shared_ptr<const TerrainPalette> cached_;
  mutable bool resolved_ = false;
};

template <>
struct FieldCodec<TerrainPaletteRef> {
  static void read(const Json& v, TerrainPaletteRef& out, ReadContext& ctx);
  static Json write(const TerrainPaletteRef& v) { return v.empty() ? Json() : Json(v.name()); }
};

// Beside a TerrainCollider: the palette its ground is drawn in.
class TerrainLook : public Component {
  RW_COMPONENT(TerrainLook)
 public:
  TerrainPaletteRef palette;
  // A terrain under others (the sea floor and pads shared by every level) takes the palette of
  // the active terrain that is not shared, so it matches the level it lies under.
  bool shared = false;
  // The named palette, else the meadow.
  const TerrainPalette& resolved() const;
  // What to draw with, given lead: the palette of the active unshared look, or null.
  const TerrainPalette& drawnWith(const TerrainPalette* lead) const;

  static void describe(TypeBuilder<TerrainLook>& t) {
    t.field("palette", &TerrainLook::palette).field("shared", &TerrainLook::shared);
  }
};

}  // namespace rw
