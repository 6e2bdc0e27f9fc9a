/*
 * Turns palette names into palettes and decides which one a terrain is drawn with. The table file
 * is parsed and checked as a whole, then kept in a cache that load(), names() and the field codec
 * share. Reading content checks a name strictly and fails, while TerrainPaletteRef::get() logs the
 * error and yields null. TerrainLook then falls back to the meadow, so drawing always has a
 * palette.
 */
#include "engine/render/TerrainLook.h"

#include <algorithm>

#include "engine/render/AssetFile.h"
#include "engine/scene/Content.h"

namespace rw {

namespace {

constexpr const char* kTableDisplay = "content/tables/terrain_palettes.json";

using Table = std::vector<TerrainPalette>;

assets::AssetCache<Table>& cache() {
  static assets::AssetCache<Table> c;
  return c;
}

std::shared_ptr<const Table> table() {
  // The root is looked up on each call, so the file follows the current world.
  const auto file = Content::rootOf(World::current()) / "tables" / "terrain_palettes.json";
  return cache().load(file.string(),
                      [&] { return TerrainPalettes::parse(loadContentFile(file, kTableDisplay)); });
}

const TerrainPalette* findIn(const Table& t, const std::string& name) {
  for (const TerrainPalette& p : t)
    if (p.name == name) return &p;
  return nullptr;
}

// Builds its list through names(), which needs a table that loads; callers reach this only after
// loading it themselves.
std::string unknown(const std::string& name) {
  std::string known;
  for (const std::string& n : TerrainPalettes::names()) known += (known.empty() ? "" : ", ") + n;
  return "no terrain palette \"" + name + "\" (known: " + known + ")";
}

}  // namespace

std::vector<TerrainPalette> TerrainPalettes::parse(const ContentDoc& doc) {
  if (!doc.root.is_object()) contentFail(doc, lineOf(doc.root), "expected an object of palettes");
  assets::DocContext ctx(doc);
  Table out;
  forEachMember(doc.root, [&](const std::string& name, const Json& value) {
    TerrainPalette p;
    p.name = name;
    // Set before the fields are read, so a codec failure points at this palette's key.
    ctx.line = lineOf(doc.root, name);
    readStructFields(FieldCodec<TerrainPalette>::info(), &p, value, ctx);
    if (p.patchSize <= 0 || p.detailSize <= 0)
      contentFail(doc, lineOf(doc.root, name),
                  "palette \"" + name + "\": patchSize and detailSize must be above 0");
    // A size above 0 turns the feature on, and it then needs at least one colour to pick from. The
    // default 0 passes without colours. Strata follow the same rule.
    if (p.fieldSize > 0 && p.fieldColors.empty())
      contentFail(doc, lineOf(doc.root, name),
                  "palette \"" + name + "\": fieldSize needs fieldColors");
    if (p.strataHeight > 0 && p.strataColors.empty())
      contentFail(doc, lineOf(doc.root, name),
                  "palette \"" + name + "\": strataHeight needs strataColors");
    out.push_back(std::move(p));
  });
  if (out.empty()) contentFail(doc, lineOf(doc.root), "no palettes");
  return out;
}

std::shared_ptr<const TerrainPalette> TerrainPalettes::load(const std::string& name) {
  const std::shared_ptr<const Table> t = table();
  // The returned pointer shares ownership of the whole table, so a palette in use survives
  // clearCache().
  if (const TerrainPalette* p = findIn(*t, name)) return {t, p};
  throw ContentError(kTableDisplay, 0, unknown(name));
}

std::vector<std::string> TerrainPalettes::names() {
  std::vector<std::string> out;
  for (const TerrainPalette& p : *table()) out.push_back(p.name);
  std::sort(out.begin(), out.end());
  return out;
}

const TerrainPalette& TerrainPalettes::meadow() {
  // The default member values are the meadow's colours.
  static const TerrainPalette m;
  return m;
}

void TerrainPalettes::clearCache() { cache().clear(); }

const TerrainPalette* TerrainPaletteRef::get() const {
  if (!resolved_) {
    // Marked before the attempt, so a bad name is logged once and not tried again by this ref.
    resolved_ = true;
    if (!name_.empty()) {
      try {
        cached_ = TerrainPalettes::load(name_);
      } catch (const ContentError& e) {
        assets::logError(e.what());
      }
    }
  }
  return cached_.get();
}

void FieldCodec<TerrainPaletteRef>::read(const Json& v, TerrainPaletteRef& out, ReadContext& ctx) {
  if (v.is_null()) {
    out = TerrainPaletteRef();
    return;
  }
  if (!v.is_string()) codecFail(ctx, "a terrain palette name", v);
  out = TerrainPaletteRef(v.get<std::string>());
  if (out.empty()) return;
  std::shared_ptr<const Table> t;
  try {
    // A broken table is reported through ctx, which adds the place that asked for the palette to
    // the table's own message.
    t = table();
  } catch (const ContentError& e) {
    ctx.fail(e.what());
  }
  if (!findIn(*t, out.name())) ctx.fail(unknown(out.name()));
}

const TerrainPalette& TerrainLook::resolved() const {
  const TerrainPalette* p = palette.get();
  return p ? *p : TerrainPalettes::meadow();
}

const TerrainPalette& TerrainLook::drawnWith(const TerrainPalette* lead) const {
  // A shared look with no lead falls back to its own palette.
  return shared && lead ? *lead : resolved();
}

}  // namespace rw
