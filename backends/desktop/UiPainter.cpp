/*
 * Paints a frame's interface into an ImGui draw list: world overlays and the radar, widgets,
 * toasts, adverts and the purchase dialog, each layer over the one before. draw() is the entry and
 * stores the content root the texture lookups need; init() has to load the fonts before it, since
 * font() relies on the regular face having a size. Text goes through drawText(), and most filled
 * shapes through roundedRect() or drawFilled(). Widget rectangles have their origin at the bottom
 * left while ImGui's y runs down, so they are flipped on the way. The advert and dialog painters
 * also record where their buttons landed, and releaseAt() tests a release against the dialog's
 * last drawn buttons.
 */
#include "backends/desktop/UiPainter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ext/RadarMarker.h"
#include "engine/math/MathUtil.h"
#include "engine/render/Camera.h"
#include "engine/scene/Content.h"
#include "engine/services/LocalServices.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Texture.h"
#include "engine/ui/Widgets.h"

namespace rw::desktop {

namespace {

constexpr const char* kFontDir = "/usr/share/fonts/truetype/dejavu/";
// The index is 1 for bold plus 2 for italic, the same sum font() computes, so the order must not
// change.
constexpr const char* kFaceFiles[4] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf",
                                       "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"};

// Channels are clamped and rounded to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128. The extra
// alpha multiplies the colour's own before the clamp.
ImU32 col32(Color c, float alpha = 1) {
  auto b = [](float v) {
    return math::saturatingCast<int>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
  };
  return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a * alpha));
}

Color mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
// Alpha stays as it is, so a darkened shadow or lip is as opaque as the face it belongs to.
Color shade(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// The GL texture name itself is carried in the handle; it is a number widened to pointer size, not
// an address to follow.
ImTextureID texId(const GlTexture& t) {
  return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(t.id));
}

// Where a ray from p (inside or on the unit square) leaves it.
Vec2 exitPoint(Vec2 p, Vec2 d) {
  // Each axis gives the distance to the side the ray is heading for, and the nearest one wins.
  // From (0.5, 0.5) along (1, 0) only x counts: t = 0.5, so the exit is (1, 0.5). Components
  // within 1e-6 of zero are skipped to keep the divisions sound.
  float t = 1e9f;
  if (d.x > 1e-6f) t = std::min(t, (1 - p.x) / d.x);
  if (d.x < -1e-6f) t = std::min(t, -p.x / d.x);
  if (d.y > 1e-6f) t = std::min(t, (1 - p.y) / d.y);
  if (d.y < -1e-6f) t = std::min(t, -p.y / d.y);
  // For a start on the border, rounding can make t slightly negative; the clamp keeps the point
  // from moving backwards.
  return p + d * std::max(t, 0.f);
}

// Pivot, start direction and sweep of a radial fill, in unit-square coordinates with y up.
struct Radial {
  Vec2 pivot;
  Vec2 start;
  // The size of a full fill, without a sign; drawFilled() applies the direction.
  float sweep;  // degrees
};

Radial radialOf(Image::FillMethod m, int origin, bool clockwise) {
  // Wraps any origin into 0 to 3, negatives included: -1 gives (-1 + 4) % 4 = 3, so the tables
  // below are not read out of range.
  origin = ((origin % 4) + 4) % 4;
  switch (m) {
    case Image::FillMethod::Radial90: {
      // Corners run bottom left, top left, top right, bottom right. From the bottom left a
      // clockwise fill starts upwards and ends to the right; the other direction swaps the two
      // edges.
      const Vec2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
      // Clockwise starts along the edge that runs counter-clockwise from the corner.
      const Vec2 cw[4] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
      const Vec2 ccw[4] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
      return {corners[origin], clockwise ? cw[origin] : ccw[origin], 90};
    }
    case Image::FillMethod::Radial180: {
      // The pivot is the middle of a side: bottom, left, top, right. The half turn begins along
      // that side, so the opposite fill direction simply starts from the negated vector.
      const Vec2 pivots[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
      const Vec2 cw[4] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}};
      return {pivots[origin], clockwise ? cw[origin] : -cw[origin], 180};
    }
    // Full turn around the centre, starting at the bottom, left, top or right. The start is the
    // same for both directions. Horizontal and vertical fills are handled in drawFilled() before
    // this is called.
    default: {
      const Vec2 starts[4] = {{0, -1}, {-1, 0}, {0, 1}, {1, 0}};
      return {{0.5f, 0.5f}, starts[origin], 360};
    }
  }
}

// Looks at the object itself and up to `levels` parents, so levels = 2 examines at most three
// objects. A disabled component does not end the search; a null object gives null.
template <class T>
const T* componentUp(const Object* o, int levels) {
  for (int i = 0; o && i <= levels; ++i, o = o->parent())
    if (const T* c = o->getComponent<T>(); c && c->enabled()) return c;
  return nullptr;
}

// A rounded rectangle, filled and anti-aliased as ImGui fills it, with the inside cut into a
// cross and four corner fans instead of one fan from the first corner. The fan's long slivers
// each pay a software rasteriser for every block they cross; the cross covers the same pixels
// with six big triangles.
void roundedRect(ImDrawList* dl, ImVec2 a, ImVec2 b, ImU32 col, float rounding) {
  // With next to no rounding there are no corner arcs to rearrange, and an invisible colour has
  // nothing to draw, so ImGui's own call is enough.
  if (rounding <= 0.5f || (col & IM_COL32_A_MASK) == 0) {
    dl->AddRectFilled(a, b, col, rounding);
    return;
  }
  dl->PathRect(a, b, rounding);
  const int n = dl->_Path.Size;
  // Kept as an offset, not a pointer: the fill below can grow the index buffer and move its
  // storage.
  const int firstIdx = dl->IdxBuffer.Size;
  const unsigned base = dl->_VtxCurrentIdx;
  dl->AddConvexPolyFilled(dl->_Path.Data, n, col);
  // Four arcs of k points each, from the left side's top end clockwise; the anti-aliased fill
  // writes a fan over the inner vertices (point i at base + 2 i) followed by the fringe.
  const int k = n / 4;
  // A fan over n points has n - 2 triangles. The fringe adds six indices per edge, so 16 points
  // make 42 + 96 = 138 indices, the total tested below.
  const int fill = (n - 2) * 3;
  const ImVec2* pt = dl->_Path.Data;
  auto near = [](float x, float y) { return std::abs(x - y) < 0.01f; };
  // The cross needs straight sides: neighbouring arcs must end and begin at the same height along
  // the top and bottom, and at the same x along the right and left. At least two points per arc
  // are needed to tell an arc's ends apart.
  const bool shaped = n % 4 == 0 && k >= 2 && near(pt[k - 1].y, pt[k].y) &&
                      near(pt[2 * k - 1].x, pt[2 * k].x) && near(pt[3 * k - 1].y, pt[3 * k].y) &&
                      near(pt[4 * k - 1].x, pt[0].x);
  ImDrawIdx* idx = dl->IdxBuffer.Data + firstIdx;
  // Indices are rewritten only if ImGui produced the expected layout. Otherwise, for example with
  // anti-aliased fill switched off and so no fringe, its own fan stays in place and still draws
  // the shape.
  const bool fan = dl->IdxBuffer.Size - firstIdx == fill + n * 6 &&
                   dl->_VtxCurrentIdx - base == static_cast<unsigned>(2 * n) && idx[0] == base &&
                   idx[1] == base + 2 && idx[2] == base + 4;
  if (shaped && fan) {
    // Inner vertices sit at even offsets because the anti-aliased fill writes an inner and an
    // outer vertex for each outline point.
    auto v = [&](int i) { return static_cast<ImDrawIdx>(base + 2 * i); };
    auto tri = [&](int i, int j, int l) {
      *idx++ = v(i);
      *idx++ = v(j);
      *idx++ = v(l);
    };
    // First and last point of each arc. The cross takes 6 triangles and the corners 4 (k - 2),
    // together 4k - 2 = n - 2, exactly what the fan held. With k = 4 that is 6 + 8 = 14, so the
    // overwrite ends where the fringe indices begin.
    const int tl0 = 0, tl1 = k - 1, tr0 = k, tr1 = 2 * k - 1, br0 = 2 * k, br1 = 3 * k - 1,
              bl0 = 3 * k, bl1 = 4 * k - 1;
    tri(tl1, tr0, br1);  // the middle, top to bottom
    tri(tl1, br1, bl0);
    tri(tl0, tl1, bl0);  // the left band
    tri(tl0, bl0, bl1);
    tri(tr0, tr1, br0);  // the right band
    tri(tr0, br0, br1);
    // Each corner is a small fan around its arc's first point. With k = 2 the loop adds nothing,
    // as the cross already reaches both points.
    for (int c = 0; c < 4; ++c)
      for (int i = c * k + 1; i + 1 < (c + 1) * k; ++i) tri(c * k, i, i + 1);
  }
  // AddConvexPolyFilled() reads the path without clearing it; left in place, these points would
  // join the next path drawn on this list.
  dl->_Path.Size = 0;
}

// Geometric mean of the width and height ratios against 1280 x 720. 2560 x 1440 gives 2, while
// 2560 x 720 gives 2^0.5, about 1.41, so a wide screen enlarges things less than its width
// suggests. Both sizes must be above zero.
float canvasLikeScale(Vec2 screen) {
  return std::exp2((std::log2(screen.x / 1280.f) + std::log2(screen.y / 720.f)) * 0.5f);
}

}  // namespace

// [SECTION] Fonts

void UiPainter::init() {
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  // Sizes are listed in ascending order because font() takes the first one large enough. Regular
  // and bold get three sizes, the two oblique faces one.
  const float big[] = {17, 34, 68};
  const float small[] = {34};
  for (int f = 0; f < 4; ++f) {
    const std::string file = std::string(kFontDir) + kFaceFiles[f];
    if (!std::filesystem::exists(file)) {
      log::warn("font {} missing; using the built-in font", file);
      continue;
    }
    const float* sizes = f < 2 ? big : small;
    const int count = f < 2 ? 3 : 1;
    for (int i = 0; i < count; ++i) {
      ImFontConfig cfg;
      // Only the smallest size is oversampled across; the larger ones have enough pixels of their
      // own and would cost atlas space.
      cfg.OversampleH = sizes[i] < 30 ? 2 : 1;
      cfg.OversampleV = 1;
      cfg.PixelSnapH = true;
      ImFont* font = io.Fonts->AddFontFromFileTTF(file.c_str(), sizes[i], &cfg,
                                                  io.Fonts->GetGlyphRangesDefault());
      if (font) faces_[f].sizes.push_back({sizes[i], font});
    }
  }
  // Guarantees that the regular face has at least one size. font() ends its fallbacks there and
  // calls back() on the list, which must not be empty.
  if (faces_[0].sizes.empty()) faces_[0].sizes.push_back({13, io.Fonts->AddFontDefault()});
}

ImFont* UiPainter::font(bool bold, bool italic, float px) const {
  int f = (bold ? 1 : 0) + (italic ? 2 : 0);
  // A missing bold oblique falls back to bold, a missing oblique to regular, and a missing bold
  // then to regular as well.
  if (faces_[f].sizes.empty()) f = bold ? 1 : 0;
  if (faces_[f].sizes.empty()) f = 0;
  const auto& s = faces_[f].sizes;
  // Accepts a size down to 85% of the request, preferring slight enlargement to a strong
  // reduction. 19 px needs 16.15 and gets 17; 24 px needs 20.4 and gets 34; 100 px needs 85, finds
  // none and stretches the largest.
  for (const auto& [size, font] : s)
    if (size >= px * 0.85f) return font;
  return s.back().second;
}

// [SECTION] Text

void UiPainter::drawText(ImDrawList* dl, const std::vector<TextRun>& runs, ImVec2 p0, ImVec2 p1,
                         float px, float runScale, TextAnchor align, bool wrap, float lineSpacing) {
  // A stretch of one run that is either all spaces or has none. b and e point into the run's own
  // text, so the runs must stay alive and unchanged until the pieces are drawn.
  struct Piece {
    ImFont* font;
    float size;
    ImU32 col;
    const char* b;
    const char* e;
    float w;
    bool space;
  };
  struct Line {
    std::vector<Piece> pieces;
    float width = 0, height = 0, ascent = 0;
  };
  std::vector<Line> lines(1);
  const float maxW = p1.x - p0.x;
  // Trailing spaces are removed along with their width; otherwise centred and right-aligned lines
  // would sit too far left.
  auto finish = [&](Line& l) {
    while (!l.pieces.empty() && l.pieces.back().space) {
      l.width -= l.pieces.back().w;
      l.pieces.pop_back();
    }
  };
  for (const TextRun& run : runs) {
    // A run without a size of its own takes the caller's pixel size. An explicit size is in the
    // text's units and needs runScale to become pixels.
    const float size = run.size > 0 ? run.size * runScale : px;
    if (size < 1) continue;
    ImFont* f = font(run.bold, run.italic, size);
    const ImU32 col = col32(run.color);
    const char* s = run.text.c_str();
    const char* end = s + run.text.size();
    while (s < end) {
      if (*s == '\n') {
        Line& l = lines.back();
        // A blank line has no pieces to give it a height, so it takes that of the run holding the
        // newline.
        if (l.height == 0) l.height = size;
        finish(l);
        lines.emplace_back();
        ++s;
        continue;
      }
      // Splits at the change between spaces and other characters. Working on bytes is fine for
      // UTF-8, where neither a space nor a newline occurs inside a longer character.
      const bool space = *s == ' ';
      const char* e = s;
      while (e < end && *e != '\n' && (*e == ' ') == space) ++e;
      const float w = f->CalcTextSizeA(size, FLT_MAX, 0, s, e).x;
      Line* l = &lines.back();
      // Breaks only before a word and only if the line already holds something, so a word wider
      // than the box stays whole and overflows instead of producing empty lines. Half a pixel of
      // slack absorbs rounding in the measured widths.
      if (wrap && !space && !l->pieces.empty() && l->width + w > maxW + 0.5f) {
        finish(*l);
        lines.emplace_back();
        l = &lines.back();
      }
      // With wrapping on, spaces at the start of any line after the first are dropped. The first
      // line keeps its indentation.
      if (!(space && l->pieces.empty() && lines.size() > 1 && wrap)) {
        l->pieces.push_back({f, size, col, s, e, w, space});
        l->width += w;
        l->height = std::max(l->height, size);
        // Ascent is stored for the size the font was rasterised at, so it is scaled to the drawn
        // size. The line's largest ascent sets the shared baseline.
        l->ascent = std::max(l->ascent, f->Ascent * size / f->FontSize);
      }
      s = e;
    }
  }
  finish(lines.back());
  float total = 0;
  for (Line& l : lines) {
    // Text that left this line without any pieces still takes up a line of the default size.
    if (l.height == 0) l.height = px;
    // 20 px text at spacing 1 gets a line of 23.2 px. The floor of 0.1 keeps a zero or negative
    // spacing from collapsing the lines and from dividing by zero below.
    l.height *= 1.16f * std::max(lineSpacing, 0.1f);
    total += l.height;
  }
  // Anchors count row by row through a 3 x 3 grid: value 4 gives column 1 and row 1, centred both
  // ways.
  const int a = static_cast<int>(align);
  const int col = a % 3, row = a / 3;  // 0 left/upper .. 2 right/lower
  float y = p0.y;
  // Text taller than the box gives a start above p0.y, so it overflows equally at top and bottom.
  if (row == 1) y = (p0.y + p1.y - total) * 0.5f;
  if (row == 2) y = p1.y - total;
  for (const Line& l : lines) {
    float x = p0.x;
    if (col == 1) x = (p0.x + p1.x - l.width) * 0.5f;
    if (col == 2) x = p1.x - l.width;
    // Undoes the line factor to find the bare text height and puts half of the extra above it: for
    // 23.2 and 20 that is 1.6 px.
    const float lineTop = y + (l.height - l.height / 1.16f / std::max(lineSpacing, 0.1f)) * 0.5f;
    for (const Piece& p : l.pieces) {
      if (!p.space) {
        // A smaller piece is lowered by the difference in ascent, so mixed sizes stand on one
        // baseline. Positions are rounded to whole pixels for sharp glyphs, while x itself adds up
        // unrounded so errors don't build up along the line.
        const float asc = p.font->Ascent * p.size / p.font->FontSize;
        dl->AddText(p.font, p.size, ImVec2(std::round(x), std::round(lineTop + l.ascent - asc)),
                    p.col, p.b, p.e);
      }
      x += p.w;
    }
    y += l.height;
  }
}

// [SECTION] Images

void UiPainter::drawFilled(ImDrawList* dl, ImVec2 p0, ImVec2 p1, ImU32 col, const Image& image,
                           ImTextureID tex) {
  // The fill is cut as a polygon in the unit square, and positions and uvs both come from the same
  // points. A partial fill therefore crops the picture instead of squeezing it.
  const float f = std::clamp(image.fillAmount, 0.f, 1.f);
  if (f <= 0) return;
  std::vector<Vec2> poly;  // unit square, y up; a fan around poly[0] for radial fills
  bool fan = false;
  using M = Image::FillMethod;
  if (f >= 1) {
    poly = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  } else if (image.fillMethod == M::Horizontal) {
    // Origin 1 fills from the far side: an amount of 0.25 covers 0.75 to 1, while other origins
    // cover 0 to 0.25.
    const float a = image.fillOrigin == 1 ? 1 - f : 0, b = image.fillOrigin == 1 ? 1 : f;
    poly = {{a, 0}, {a, 1}, {b, 1}, {b, 0}};
  } else if (image.fillMethod == M::Vertical) {
    const float a = image.fillOrigin == 1 ? 1 - f : 0, b = image.fillOrigin == 1 ? 1 : f;
    poly = {{0, a}, {0, b}, {1, b}, {1, a}};
  } else {
    const Radial r = radialOf(image.fillMethod, image.fillOrigin, image.fillClockwise);
    // With y up, angles grow counter-clockwise, so a clockwise fill walks them downwards.
    const float dirSign = image.fillClockwise ? -1.f : 1.f;
    const float a0 = std::atan2(r.start.y, r.start.x);
    const float sweep = r.sweep * f * std::numbers::pi_v<float> / 180;
    // The sweep's two ends plus every corner inside it: then each edge of the fan is straight.
    std::vector<float> at = {0, sweep};
    // Half of a clockwise full-turn fill from the bottom sweeps 180 degrees over the left side.
    // The corners (0, 0) at 45 and (0, 1) at 135 degrees lie inside it, giving the outline (0.5,
    // 0), (0, 0), (0, 1), (0.5, 1) around the centre.
    for (Vec2 c : {Vec2(0, 0), Vec2(0, 1), Vec2(1, 1), Vec2(1, 0)}) {
      const Vec2 d = c - r.pivot;
      // In a quarter fill one corner is the pivot itself and has no direction from it.
      if (glm::length(d) < 1e-4f) continue;
      float off = (std::atan2(d.y, d.x) - a0) * dirSign;
      const float tau = 2 * std::numbers::pi_v<float>;
      // fmod keeps the sign of its input, so a turn is added and the remainder taken again: -90
      // degrees becomes 270.
      off = std::fmod(std::fmod(off, tau) + tau, tau);
      // Corners that coincide with either end of the sweep are left out, as they would only add
      // triangles of no area.
      if (off > 1e-4f && off < sweep - 1e-4f) at.push_back(off);
    }
    // The fan needs its points in sweep order; out of order, the triangles would overlap and leave
    // gaps.
    std::sort(at.begin(), at.end());
    // The pivot goes first because triangulation fans out from the first point. That also keeps
    // sweeps over 180 degrees right, where the shape is no longer convex.
    poly.push_back(r.pivot);
    for (float s : at) {
      const float ang = a0 + dirSign * s;
      poly.push_back(exitPoint(r.pivot, Vec2(std::cos(ang), std::sin(ang))));
    }
    fan = true;
  }
  const Vec4 uvr = image.uvRect;
  // Untextured shapes still sample the font atlas, so they use its white pixel to show the plain
  // colour.
  const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
  if (tex) dl->PushTextureID(tex);
  const int n = static_cast<int>(poly.size());
  const int tris = n - 2;
  // The early return must pop the texture too, or later shapes would be drawn with it.
  if (tris <= 0) {
    if (tex) dl->PopTextureID();
    return;
  }
  const unsigned base = dl->_VtxCurrentIdx;
  // The reserved counts must match the writes below exactly: n vertices and three indices for each
  // of the n - 2 triangles.
  dl->PrimReserve(tris * 3, n);
  for (const Vec2& u : poly) {
    // Flips y: u.y = 1 lands on p0.y, the top edge on screen.
    const ImVec2 pos(p0.x + u.x * (p1.x - p0.x), p1.y - u.y * (p1.y - p0.y));
    // Widget uvs have v up; rows of the loaded image run down.
    const ImVec2 uv = tex ? ImVec2(uvr.x + u.x * uvr.z, 1 - (uvr.y + u.y * uvr.w)) : white;
    dl->PrimWriteVtx(pos, uv, col);
  }
  (void)fan;  // quads and fans both triangulate from the first point
  // Four points give the triangles 0 1 2 and 0 2 3.
  for (int i = 1; i + 1 < n; ++i) {
    dl->PrimWriteIdx(static_cast<ImDrawIdx>(base));
    dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
    dl->PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 1));
  }
  if (tex) dl->PopTextureID();
}

void UiPainter::drawImage(ImDrawList* dl, const UiDrawItem& item, float screenH) {
  const Image& image = *item.image;
  if (item.color.a <= 0.002f) return;
  // The widget's top edge, y + h from the bottom, becomes the smaller screen y.
  ImVec2 p0(item.rect.x, screenH - (item.rect.y + item.rect.h));
  ImVec2 p1(item.rect.x + item.rect.w, screenH - item.rect.y);
  if (p1.x - p0.x < 0.5f || p1.y - p0.y < 0.5f) return;
  const ImU32 col = col32(item.color);
  // A sprite set on the draw item takes precedence over the image's own.
  const std::string& sprite = item.sprite ? *item.sprite : image.sprite;
  const float s = item.scale;
  const float w = p1.x - p0.x, h = p1.y - p0.y, m = std::min(w, h);

  if (!sprite.empty() && textures_.exists(root_, sprite)) {
    const GlTexture& t = textures_.get(root_, sprite);
    // A file that exists but yields no texture falls through to the drawn shapes below.
    if (t.id) {
      if (image.preserveAspect && t.width > 0 && t.height > 0) {
        const float ta = static_cast<float>(t.width) / t.height;
        // Shrinks the longer direction and centres the result. A square texture in a 200 x 100 box
        // gets nw = 100 and starts 50 px in. The fill amount then applies to this fitted
        // rectangle.
        if (w / h > ta) {
          const float nw = h * ta;
          p0.x += (w - nw) * 0.5f;
          p1.x = p0.x + nw;
        } else {
          const float nh = w / ta;
          p0.y += (h - nh) * 0.5f;
          p1.y = p0.y + nh;
        }
      }
      drawFilled(dl, p0, p1, col, image, texId(t));
      return;
    }
  }
  const bool partial = image.fillAmount < 1;
  const Object* o = item.object;
  // Plain images that belong to sliders and toggles get the shapes of a phone game HUD: pill
  // tracks, a round handle with a drop shadow, rounded check boxes with a tick.
  if (!partial && sprite.empty()) {
    // The slider may be the image's own object or up to three parents above. Its handle is
    // recognised by object; the other plain images under it are treated as track parts and become
    // pills, rounded by half their shorter side.
    if (const Slider* sl = componentUp<Slider>(o, 3)) {
      const UiRect* handle = sl->handleRect.get();
      if (handle && &handle->object() == o) {
        const ImVec2 c((p0.x + p1.x) * 0.5f, (p0.y + p1.y) * 0.5f);
        const float r = m * 0.5f;
        dl->AddCircleFilled(ImVec2(c.x, c.y + 2.5f * s), r, IM_COL32(0, 0, 0, 70));
        dl->AddCircleFilled(c, r, col);
        dl->AddCircle(c, r - 1.0f * s, col32(shade(item.color, 0.78f)), 0, 2.0f * s);
        dl->AddCircleFilled(ImVec2(c.x, c.y - r * 0.18f), r * 0.42f,
                            col32(Color{1, 1, 1, 0.25f * item.color.a}));
        return;
      }
      roundedRect(dl, p0, p1, col, m * 0.5f);
      return;
    }
    if (const Toggle* tg = componentUp<Toggle>(o, 2)) {
      const Image* graphic = tg->graphic.get();
      // The tick is the toggle's graphic and the box its target image. Other images under a
      // toggle, such as a backdrop, match neither and go on to the checks below.
      if (graphic && &graphic->object() == o) {
        // Left end, low point and right end of the tick as fractions of the box, with y running
        // down.
        const ImVec2 pts[3] = {ImVec2(p0.x + w * 0.22f, p0.y + h * 0.52f),
                               ImVec2(p0.x + w * 0.42f, p0.y + h * 0.72f),
                               ImVec2(p0.x + w * 0.80f, p0.y + h * 0.30f)};
        dl->AddPolyline(pts, 3, col, 0, std::max(2.f, m * 0.14f));
        return;
      }
      if (tg->targetImage() == &image) {
        roundedRect(dl, p0, p1, col, m * 0.24f);
        return;
      }
    }
    // Unlike sliders and toggles, the button must be on the image's own object, so icons and
    // panels inside a button are not drawn as keys.
    if (const Button* b = o->getComponent<Button>(); b && b->targetImage() == &image) {
      // A raised key: a darker lip under a rounded face.
      const float r = std::min(m * 0.22f, 16 * s);
      // The lip lies under the whole face and would show through a faint one, so it is left out at
      // half opacity or less.
      if (item.color.a > 0.5f) {
        roundedRect(dl, ImVec2(p0.x, p0.y + 3 * s), ImVec2(p1.x, p1.y + 3 * s),
                    col32(shade(item.color, 0.62f)), r);
      }
      roundedRect(dl, p0, p1, col, r);
      return;
    }
    dl->AddRectFilled(p0, p1, col);
    return;
  }
  if (!sprite.empty() && !partial) {
    // Art that is not there yet: a tinted rounded shape in its place.
    roundedRect(dl, p0, p1, col, std::min(m * 0.2f, 14 * s));
    return;
  }
  // Partial fills without a usable texture end here, so a progress bar keeps its fill shape in
  // plain colour.
  drawFilled(dl, p0, p1, col, image, ImTextureID{});
}

// [SECTION] Overlay, radar, toasts

void UiPainter::drawOverlay(World& world, ImDrawList* dl) {
  const Overlay* ov = world.findSystem<Overlay>();
  if (!ov) return;
  // Markers and bars first, then the decluttered labels over them: one unit's arrow never hides
  // another's distance.
  std::vector<OverlayCommand> cmds = ov->layout();
  // The partition is stable, so both groups keep the order layout() gave them. Labels without a
  // backing stay in the first group with the markers.
  std::stable_partition(cmds.begin(), cmds.end(), [](const OverlayCommand& c) {
    return c.kind != OverlayCommand::Kind::Label || !c.style.backing;
  });
  for (const OverlayCommand& c : cmds) {
    // Overlay rectangles are used without a flip, unlike those of widgets: their y already runs
    // down.
    const ImVec2 p0(c.rect.x, c.rect.y), p1(c.rect.x + c.rect.w, c.rect.y + c.rect.h);
    switch (c.kind) {
      case OverlayCommand::Kind::Box:
        dl->AddRectFilled(p0, p1, col32(mul(c.color, c.tint)));
        break;
      case OverlayCommand::Kind::Texture: {
        const GlTexture& t = textures_.get(root_, c.texture);
        if (t.id) dl->AddImage(texId(t), p0, p1, ImVec2(0, 0), ImVec2(1, 1), col32(c.tint));
        break;
      }
      case OverlayCommand::Kind::Label: {
        TextRun run;
        run.text = c.text;
        run.color = mul(c.style.color, c.tint);
        run.bold = c.style.bold;
        if (c.style.backing) {
          // The backing follows labelBox(), while the text below is aligned within the command's
          // full rectangle. The tint's alpha fades the backing along with the text.
          const Rect b = Overlay::labelBox(c);
          roundedRect(dl, ImVec2(b.x, b.y), ImVec2(b.x + b.w, b.y + b.h),
                      col32(Color{0.04f, 0.05f, 0.07f, 0.62f}, c.tint.a), b.h * 0.3f);
        }
        drawText(dl, {run}, p0, p1, static_cast<float>(c.style.fontSize), 1, c.style.alignment,
                 c.style.wordWrap, 1);
        break;
      }
    }
  }
}

void UiPainter::drawRadar(World& world, ImDrawList* dl, Vec2 screen) {
  (void)world;
  const RadarDisplay* display = RadarDisplay::current();
  if (!display) return;
  const Camera* cam = Camera::main();
  if (!cam) return;
  const Rect box = screenRectOf(display->object(), screen);  // origin bottom-left
  const float r = std::min(box.w, box.h) * 0.5f;
  // Too small to read, and the line widths and dots below all scale with this radius.
  if (r < 4) return;
  const auto markers = RadarMarker::visibleMarkers();
  // Line widths and dot sizes are given for a radius of 78 px, where s is 1.
  const float s = r / 78;
  const ImVec2 c(box.x + box.w * 0.5f, screen.y - (box.y + box.h * 0.5f));
  // The fallback also keeps a zero or negative range out of the division below.
  const float range = display->range > 0 ? display->range : 300;
  dl->AddCircleFilled(c, r, IM_COL32(18, 40, 30, 190), 48);
  dl->AddCircle(c, r, IM_COL32(150, 230, 170, 200), 48, 2.5f * s);
  dl->AddCircle(c, r * 0.5f, IM_COL32(150, 230, 170, 70), 40, 1.2f * s);
  dl->AddLine(ImVec2(c.x - r, c.y), ImVec2(c.x + r, c.y), IM_COL32(150, 230, 170, 50), 1.f * s);
  dl->AddLine(ImVec2(c.x, c.y - r), ImVec2(c.x, c.y + r), IM_COL32(150, 230, 170, 50), 1.f * s);
  const Vec3 eye = cam->transform().position();
  // Flattened to the ground plane so that pitch doesn't shorten distances ahead. A camera looking
  // straight up or down leaves nothing to normalise, hence the fixed heading.
  Vec3 f = cam->transform().forward();
  f.y = 0;
  if (glm::length(f) < 1e-4f) f = Vec3(0, 0, 1);
  f = glm::normalize(f);
  // A heading of (0, 0, 1) gives (1, 0, 0).
  const Vec3 rt(f.z, 0, -f.x);  // right of the heading, left-handed
  // Dots are a few pixels across: plain polygons without the anti-aliased fringe keep dozens of
  // markers cheap.
  const ImDrawListFlags savedFlags = dl->Flags;
  dl->Flags &= ~ImDrawListFlags_AntiAliasedFill;
  for (const RadarMarker::View& m : markers) {
    const Vec3 d = m.position - eye;
    // x is the distance to the right of the view and y the distance ahead, so the radar turns with
    // the camera and height is ignored.
    Vec2 p(glm::dot(d, rt), glm::dot(d, f));
    // The 6-unit margin keeps dots inside the ring. With r = 78 and a range of 300, a marker 150
    // ahead lands 72 / 300 * 150 = 36 px above the centre.
    p *= (r - 6 * s) / range;
    bool rim = false;
    // Markers out of range stay on the rim in their true direction, drawn fainter to tell them
    // from near ones. The limit is above zero, so the vector being normalised is too.
    if (glm::length(p) > r - 6 * s) {
      p = glm::normalize(p) * (r - 6 * s);
      rim = true;
    }
    const ImVec2 at(c.x + p.x, c.y - p.y);
    const float size = std::max(2.f, m.size * 0.5f * s);
    const Color col = m.color;
    if (!m.marker->icon.empty() && textures_.exists(root_, m.marker->icon)) {
      const GlTexture& t = textures_.get(root_, m.marker->icon);
      if (t.id) {
        dl->AddImage(texId(t), ImVec2(at.x - size, at.y - size), ImVec2(at.x + size, at.y + size),
                     ImVec2(0, 0), ImVec2(1, 1), col32(col, rim ? 0.6f : 1));
        continue;
      }
    }
    dl->AddCircleFilled(at, size, col32(col, rim ? 0.55f : 1), 10);
  }
  // The draw list is shared with the layers that follow, and roundedRect() expects the
  // anti-aliased layout, so the flags must be put back.
  dl->Flags = savedFlags;
  // The viewer: a small arrow pointing up the radar.
  const float a = 7 * s;
  dl->AddTriangleFilled(ImVec2(c.x, c.y - a), ImVec2(c.x - a * 0.7f, c.y + a * 0.7f),
                        ImVec2(c.x + a * 0.7f, c.y + a * 0.7f), IM_COL32(255, 255, 255, 230));
}

void UiPainter::drawToasts(ImDrawList* dl, Vec2 screen, double now) {
  (void)now;
  const LocalToasts* model = localToasts();
  if (!model || model->toasts().empty()) return;
  const float s = canvasLikeScale(screen);
  const float px = 22 * s;
  ImFont* f = font(false, false, px);
  float bottom = screen.y - 110 * s;
  // Newest at the bottom, older ones stacked above it.
  const auto& list = model->toasts();
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    const Toast& t = *it;
    // Opaque until 0.3 of its time remains, then fading: 0.15 left gives half alpha.
    const float alpha = std::clamp(t.remaining / 0.3f, 0.f, 1.f);
    const ImVec2 size = f->CalcTextSizeA(px, FLT_MAX, 0, t.text.c_str());
    const float padX = 26 * s, padY = 12 * s;
    // The width follows the text up to a limit that leaves 20 units free on either side of the
    // screen.
    const float w = std::min(size.x + padX * 2, screen.x - 40 * s), h = px * 1.2f + padY * 2;
    const ImVec2 p0((screen.x - w) * 0.5f, bottom - h), p1(p0.x + w, bottom);
    roundedRect(dl, ImVec2(p0.x, p0.y + 3 * s), ImVec2(p1.x, p1.y + 3 * s),
                IM_COL32(0, 0, 0, math::saturatingCast<uint8_t>(60 * alpha)), h * 0.5f);
    roundedRect(dl, p0, p1, IM_COL32(24, 28, 36, math::saturatingCast<uint8_t>(228 * alpha)),
                h * 0.5f);
    TextRun run;
    run.text = t.text;
    run.color = Color{1, 1, 1, alpha};
    drawText(dl, {run}, p0, p1, px, 1, TextAnchor::MiddleCenter, false, 1);
    bottom = p0.y - 10 * s;
    // Stops once the stack has climbed past 40% of the screen height from the top; the older
    // toasts are not drawn in this frame.
    if (bottom < screen.y * 0.4f) break;
  }
}

// The local store's purchase dialog: what is bought, its price, BUY and CANCEL. It takes every
// press while it is up, like a full-screen advert.
void UiPainter::drawPurchaseDialog(ImDrawList* dl, Vec2 screen) {
  // Cleared on each call, before the early return, so buttons of a dialog that has closed can't be
  // hit.
  dialogHit_ = DialogHit{};
  const LocalPurchases* store = localPurchases();
  const PurchaseDialog* d = store ? store->dialog() : nullptr;
  if (!d) return;
  const float s = canvasLikeScale(screen);
  dl->AddRectFilled(ImVec2(0, 0), ImVec2(screen.x, screen.y), IM_COL32(6, 9, 14, 200));
  const float cw = std::min(screen.x * 0.9f, 560 * s), ch = 330 * s;
  const ImVec2 c0((screen.x - cw) * 0.5f, (screen.y - ch) * 0.5f), c1(c0.x + cw, c0.y + ch);
  roundedRect(dl, ImVec2(c0.x, c0.y + 6 * s), ImVec2(c1.x, c1.y + 6 * s), IM_COL32(0, 0, 0, 90),
              16 * s);
  roundedRect(dl, c0, c1, IM_COL32(245, 246, 248, 255), 16 * s);
  dl->AddRectFilled(c0, ImVec2(c1.x, c0.y + 56 * s), IM_COL32(40, 48, 58, 255), 16 * s,
                    ImDrawFlags_RoundCornersTop);
  const auto line = [&](const std::string& text, Color color, bool bold, float y0, float y1,
                        float px) {
    // The size of 0 makes drawText() use the px passed beside it.
    TextRun run{text, color, bold, false, 0};
    drawText(dl, {run}, ImVec2(c0.x + 24 * s, y0), ImVec2(c1.x - 24 * s, y1), px, 1,
             TextAnchor::MiddleCenter, false, 1);
  };
  line("CONFIRM PURCHASE", Color{1, 1, 1, 1}, true, c0.y, c0.y + 56 * s, 20 * s);
  line(d->title, Color{0.1f, 0.12f, 0.15f, 1}, true, c0.y + 74 * s, c0.y + 120 * s, 30 * s);
  line(d->price, Color{0.12f, 0.45f, 0.16f, 1}, true, c0.y + 120 * s, c0.y + 166 * s, 30 * s);
  line("Product " + d->productId + "  -  local test store, nothing is charged",
       Color{0.35f, 0.38f, 0.42f, 1}, false, c0.y + 170 * s, c0.y + 200 * s, 15 * s);
  const float bw = 200 * s, bh = 64 * s, by = c1.y - bh - 24 * s, gap = 24 * s;
  // The two buttons mirror each other around the screen's centre with the gap between them: CANCEL
  // at k0 to k1, BUY at b0 to b1.
  const ImVec2 k0(screen.x * 0.5f - gap * 0.5f - bw, by), k1(k0.x + bw, by + bh);
  const ImVec2 b0(screen.x * 0.5f + gap * 0.5f, by), b1(b0.x + bw, by + bh);
  roundedRect(dl, k0, k1, IM_COL32(210, 214, 220, 255), 12 * s);
  roundedRect(dl, b0, b1, IM_COL32(46, 125, 50, 255), 12 * s);
  TextRun cancel{"CANCEL", Color{0.15f, 0.17f, 0.2f, 1}, true, false, 0};
  TextRun buy{"BUY", Color{1, 1, 1, 1}, true, false, 0};
  drawText(dl, {cancel}, k0, k1, 22 * s, 1, TextAnchor::MiddleCenter, false, 1);
  drawText(dl, {buy}, b0, b1, 22 * s, 1, TextAnchor::MiddleCenter, false, 1);
  // Stores the rectangles just drawn together with the dialog's id, so an answer goes to the
  // dialog the player saw.
  dialogHit_ = {d->id, ImVec4(b0.x, b0.y, b1.x, b1.y), ImVec4(k0.x, k0.y, k1.x, k1.y)};
  // drawAds() resets adHit_, so this must run after it, as draw() does; the other way round the
  // flag would be lost.
  adHit_.fullScreen = true;
}

// Takes the same pixel coordinates as the drawing, y down. Id 0 stands for no dialog on screen, so
// releases are ignored then. The gap between the buttons means one release can't give both
// answers.
void UiPainter::releaseAt(float x, float y) {
  LocalPurchases* store = localPurchases();
  if (!store || dialogHit_.id == 0) return;
  const auto inside = [&](const ImVec4& r) { return x >= r.x && x <= r.z && y >= r.y && y <= r.w; };
  if (inside(dialogHit_.buy)) store->answer(dialogHit_.id, LocalPurchases::Answer::Buy);
  if (inside(dialogHit_.cancel)) store->answer(dialogHit_.id, LocalPurchases::Answer::Cancel);
}

// House adverts from the local ad network's model: a banner at its anchor, and full-screen
// adverts with their countdown, then a close button.
void UiPainter::drawAds(World& world, ImDrawList* dl, Vec2 screen) {
  // Reset before the early return as well, so no advert's close button outlives it.
  adHit_ = AdHit{};
  const LocalAds* ads = localAds();
  if (!ads) return;
  const float s = canvasLikeScale(screen);
  const UiSystem* ui = world.findSystem<UiSystem>();
  const BannerSlot* slot = ui ? ui->bannerSlot() : nullptr;
  for (const AdOverlay& ad : ads->overlays()) {
    if (!ad.visible) continue;
    if (ad.kind == AdKind::Banner) {
      // A banner shows only in a slot: with none up the screen shows play, which it never covers.
      if (!slot) continue;
      // Sizes that are not set default to 320 x 50 units.
      float w = (ad.width > 0 ? ad.width : 320) * s, h = (ad.height > 0 ? ad.height : 50) * s;
      const bool top = ad.anchor.find("top") != std::string::npos;
      const bool left = ad.anchor.find("left") != std::string::npos;
      const bool right = ad.anchor.find("right") != std::string::npos;
      float x = left ? 0 : (right ? screen.x - w : (screen.x - w) * 0.5f);
      float y = top ? 0 : screen.y - h;
      if (slot) {
        // Fitted into the slot, centred, aspect kept.
        const Rect r = screenRectOf(slot->object(), screen);
        // The smaller ratio makes both directions fit, and it may enlarge as well: at scale 1, a
        // 320 x 50 banner in a 640 x 200 slot gets min(2, 4) = 2 and becomes 640 x 100.
        const float k = std::min(r.w / w, r.h / h);
        w *= k;
        h *= k;
        x = r.x + (r.w - w) * 0.5f;
        // The slot's rectangle has y up, so its top edge is flipped first; half of the spare
        // height then centres the banner.
        y = screen.y - (r.y + r.h) + (r.h - h) * 0.5f;
      }
      const float k = h / ((ad.height > 0 ? ad.height : 50) * s);  // the slot's shrink
      const ImVec2 p0(x, y), p1(x + w, y + h);
      dl->AddRectFilledMultiColor(p0, p1, IM_COL32(32, 60, 96, 245), IM_COL32(52, 96, 150, 245),
                                  IM_COL32(40, 78, 124, 245), IM_COL32(24, 44, 72, 245));
      // Badge and margins shrink with the banner but stop at half size, so the label stays
      // readable.
      const float u = s * std::max(k, 0.5f);
      const ImVec2 b0(p0.x + 6 * u, p0.y + 6 * u), b1(p0.x + 30 * u, p0.y + 20 * u);
      roundedRect(dl, b0, b1, IM_COL32(255, 200, 60, 255), 3 * u);
      TextRun badge{"AD", Color{0.1f, 0.1f, 0.1f, 1}, true, false, 0};
      drawText(dl, {badge}, b0, b1, 11 * u, 1, TextAnchor::MiddleCenter, false, 1);
      TextRun line{ad.testMode ? "Test advert: Rotorwing Pro"
                               : "Rotorwing Pro - every helicopter, no waiting",
                   Color{1, 1, 1, 1}, true, false, 0};
      // Wrapped and clipped to the banner: the text never runs past its edge.
      const ImVec2 t0(p0.x + 12 * u, p0.y + 24 * u), t1(p1.x - 12 * u, p1.y - 6 * u);
      dl->PushClipRect(p0, p1, true);
      // Capped at 40% of the text area's height: two wrapped lines then take 2 * 1.16 * 0.4, about
      // 93% of it.
      drawText(dl, {line}, t0, t1, std::min(18 * u, (t1.y - t0.y) * 0.4f), 1,
               TextAnchor::MiddleCenter, true, 1);
      dl->PopClipRect();
      continue;
    }
    // Full screen: a card over a dimmed game.
    dl->AddRectFilled(ImVec2(0, 0), ImVec2(screen.x, screen.y), IM_COL32(6, 9, 14, 225));
    const float cw = std::min(screen.x * 0.72f, 900 * s), ch = std::min(screen.y * 0.74f, 520 * s);
    const ImVec2 c0((screen.x - cw) * 0.5f, (screen.y - ch) * 0.5f), c1(c0.x + cw, c0.y + ch);
    roundedRect(dl, ImVec2(c0.x, c0.y + 6 * s), ImVec2(c1.x, c1.y + 6 * s), IM_COL32(0, 0, 0, 90),
                22 * s);
    roundedRect(dl, c0, c1, IM_COL32(34, 72, 118, 255), 22 * s);
    dl->AddRectFilled(ImVec2(c0.x, c0.y + ch * 0.55f), c1, IM_COL32(26, 52, 86, 255), 22 * s,
                      ImDrawFlags_RoundCornersBottom);
    const char* kind = ad.kind == AdKind::RewardedVideo ? "REWARDED VIDEO"
                       : ad.kind == AdKind::Video       ? "VIDEO"
                                                        : "ADVERT";
    TextRun tag{std::string(ad.testMode ? "TEST " : "") + kind, Color{1, 0.8f, 0.25f, 1}, true,
                false, 0};
    drawText(dl, {tag}, ImVec2(c0.x + 28 * s, c0.y + 20 * s), ImVec2(c1.x, c0.y + 50 * s), 16 * s,
             1, TextAnchor::UpperLeft, false, 1);
    TextRun title{"ROTORWING PRO", Color{1, 1, 1, 1}, true, false, 0};
    drawText(dl, {title}, ImVec2(c0.x, c0.y + ch * 0.18f), ImVec2(c1.x, c0.y + ch * 0.40f), 54 * s,
             1, TextAnchor::MiddleCenter, false, 1);
    TextRun sub{"Every helicopter unlocked. No waiting. Fly the whole campaign today.",
                Color{0.82f, 0.89f, 0.96f, 1}, false, false, 0};
    drawText(dl, {sub}, ImVec2(c0.x + 30 * s, c0.y + ch * 0.40f),
             ImVec2(c1.x - 30 * s, c0.y + ch * 0.52f), 20 * s, 1, TextAnchor::MiddleCenter, true,
             1);
    const ImVec2 b0(screen.x * 0.5f - 110 * s, c0.y + ch * 0.68f),
        b1(screen.x * 0.5f + 110 * s, b0.y + 58 * s);
    roundedRect(dl, ImVec2(b0.x, b0.y + 4 * s), ImVec2(b1.x, b1.y + 4 * s),
                IM_COL32(30, 110, 40, 255), 29 * s);
    roundedRect(dl, b0, b1, IM_COL32(70, 190, 80, 255), 29 * s);
    TextRun cta{"GET IT FREE", Color{1, 1, 1, 1}, true, false, 0};
    drawText(dl, {cta}, b0, b1, 22 * s, 1, TextAnchor::MiddleCenter, false, 1);
    // Countdown, then the close button, in the card's top-right corner.
    const float r = 22 * s;
    const ImVec2 cc(c1.x - 34 * s, c0.y + 34 * s);
    adHit_.id = ad.id;
    adHit_.fullScreen = true;
    // The close target is recorded only once the advert allows closing; until then the same corner
    // shows the countdown.
    if (ad.closeEnabled) {
      dl->AddCircleFilled(cc, r, IM_COL32(0, 0, 0, 150), 32);
      const float k = r * 0.42f;
      dl->AddLine(ImVec2(cc.x - k, cc.y - k), ImVec2(cc.x + k, cc.y + k),
                  IM_COL32(255, 255, 255, 255), 3 * s);
      dl->AddLine(ImVec2(cc.x - k, cc.y + k), ImVec2(cc.x + k, cc.y - k),
                  IM_COL32(255, 255, 255, 255), 3 * s);
      adHit_.closable = true;
      // A generous target, as on a phone.
      adHit_.close = ImVec4(cc.x - r * 1.6f, cc.y - r * 1.6f, cc.x + r * 1.6f, cc.y + r * 1.6f);
    } else {
      dl->AddCircleFilled(cc, r, IM_COL32(0, 0, 0, 110), 32);
      // The share of time left, so the ring shrinks: 5 of 20 gives a quarter circle. Without a
      // duration the ring is empty.
      const float frac = ad.duration > 0 ? std::clamp(ad.countdown / ad.duration, 0.f, 1.f) : 0.f;
      // With y down, -90 degrees points up and growing angles run clockwise, so the arc starts at
      // twelve o'clock.
      const float a0 = -std::numbers::pi_v<float> / 2;
      dl->PathArcTo(cc, r - 2 * s, a0, a0 + frac * 2 * std::numbers::pi_v<float>, 32);
      dl->PathStroke(IM_COL32(255, 200, 60, 255), 0, 3 * s);
      // Rounded up, so the last part of a second still reads 1 instead of 0.
      TextRun n{std::to_string(math::saturatingCast<int>(std::ceil(ad.countdown))),
                Color{1, 1, 1, 1}, true, false, 0};
      drawText(dl, {n}, ImVec2(cc.x - r, cc.y - r), ImVec2(cc.x + r, cc.y + r), 18 * s, 1,
               TextAnchor::MiddleCenter, false, 1);
    }
  }
}

void UiPainter::draw(World& world, ImDrawList* dl, Vec2 screen, double now) {
  // Set before any painting, because overlays, radar icons and images all look up their textures
  // under this root.
  root_ = Content::rootOf(&world);
  // Layers bottom to top: world overlays and the radar (hidden under a modal panel), widgets,
  // toasts, adverts.
  if (!modalPanelUp(world)) {
    drawOverlay(world, dl);
    drawRadar(world, dl, screen);
  }
  if (UiSystem* ui = world.findSystem<UiSystem>()) {
    ui->buildDrawList(items_);
    for (const UiDrawItem& item : items_) {
      if (item.kind == UiDrawItem::Kind::Image) {
        drawImage(dl, item, screen.y);
      } else if (item.text) {
        const Text& t = *item.text;
        const float px = t.fontSize * item.scale;
        if (px < 1 || item.color.a <= 0.002f) continue;
        // A copy, so the tint and style changes below don't touch the widget.
        std::vector<TextRun> runs = t.runs();
        // runs() carries the Text's own colour; the draw item's colour adds any tint.
        const Color tint{
            item.color.r / std::max(t.color.r, 1e-3f), item.color.g / std::max(t.color.g, 1e-3f),
            item.color.b / std::max(t.color.b, 1e-3f), item.color.a / std::max(t.color.a, 1e-3f)};
        // The tint is the item's colour divided by the text's own: a red of 0.25 against 0.5
        // halves the red of each run, including runs with their own colour. The floor of 1e-3
        // avoids dividing by zero.
        const bool tinted = !(item.color == t.color);
        const bool bold =
            t.fontStyle == Text::FontStyle::Bold || t.fontStyle == Text::FontStyle::BoldItalic;
        const bool italic =
            t.fontStyle == Text::FontStyle::Italic || t.fontStyle == Text::FontStyle::BoldItalic;
        // The widget's style is added to the run's own: markup can make part of a plain text bold,
        // but can't make part of a bold text plain.
        for (TextRun& r : runs) {
          if (tinted) r.color = mul(r.color, tint);
          r.bold = r.bold || bold;
          r.italic = r.italic || italic;
        }
        const Rect& rc = item.rect;
        drawText(dl, runs, ImVec2(rc.x, screen.y - (rc.y + rc.h)),
                 ImVec2(rc.x + rc.w, screen.y - rc.y), px, item.scale, t.alignment, true,
                 t.lineSpacing);
      }
    }
  }
  // The dialog comes last to cover everything else, and because it marks adHit_ after drawAds()
  // has reset it.
  drawToasts(dl, screen, now);
  drawAds(world, dl, screen);
  drawPurchaseDialog(dl, screen);
}

}  // namespace rw::desktop
