/*
 * Splits marked-up text into runs of one style each and reads the colour values used in the tags.
 * parseRichText() scans once from left to right, keeping the open tags in two stacks and two
 * counters; text is emitted in the style those give at that moment. A tag that cannot be applied
 * is left in the pending text, so it comes out literally with what follows it.
 */
#include "engine/ui/RichText.h"

#include <charconv>

namespace rw {

namespace {

// Handles ASCII letters only and does not depend on the locale.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = lower(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

struct NamedColor {
  const char* name;
  uint32_t rgb;
};
constexpr NamedColor kNames[] = {
    {"aqua", 0x00ffff},    {"black", 0x000000},    {"blue", 0x0000ff},      {"brown", 0xa52a2a},
    {"cyan", 0x00ffff},    {"darkblue", 0x0000a0}, {"fuchsia", 0xff00ff},   {"green", 0x008000},
    {"grey", 0x808080},    {"gray", 0x808080},     {"lightblue", 0xadd8e6}, {"lime", 0x00ff00},
    {"magenta", 0xff00ff}, {"maroon", 0x800000},   {"navy", 0x000080},      {"olive", 0x808000},
    {"orange", 0xffa500},  {"purple", 0x800080},   {"red", 0xff0000},       {"silver", 0xc0c0c0},
    {"teal", 0x008080},    {"white", 0xffffff},    {"yellow", 0xffff00},
};

struct Style {
  Color color;
  bool bold;
  bool italic;
  int size;
};

}  // namespace

// Writes *out only on success. "#ff8000" gives red 1, green 128 / 255 (about 0.5), blue 0 and
// alpha 1.
bool parseUiColor(std::string_view v, Color* out) {
  if (!v.empty() && v[0] == '#') {
    if (v.size() != 7 && v.size() != 9) return false;
    // Alpha starts at 1 because the six-digit form never reaches c[3].
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 1, k = 0; i < v.size(); i += 2, ++k) {
      int hi = hexDigit(v[i]), lo = hexDigit(v[i + 1]);
      if (hi < 0 || lo < 0) return false;
      c[k] = static_cast<float>(hi * 16 + lo) / 255.f;
    }
    *out = {c[0], c[1], c[2], c[3]};
    return true;
  }
  for (auto& n : kNames)
    if (equalsNoCase(v, n.name)) {
      *out = {static_cast<float>((n.rgb >> 16) & 0xff) / 255.f,
              static_cast<float>((n.rgb >> 8) & 0xff) / 255.f,
              static_cast<float>(n.rgb & 0xff) / 255.f, 1};
      return true;
    }
  return false;
}

std::vector<TextRun> parseRichText(std::string_view text, Color base, bool bold, bool italic) {
  std::vector<TextRun> runs;
  // Stacks, so that a closing tag brings back the enclosing colour or size; for bold and italic a
  // count of open tags is enough.
  std::vector<Color> colors;
  std::vector<int> sizes;
  int bolds = 0, italics = 0;
  auto style = [&]() {
    // Tags can add bold or italic but cannot switch off what the caller passed in.
    return Style{colors.empty() ? base : colors.back(), bold || bolds > 0, italic || italics > 0,
                 sizes.empty() ? 0 : sizes.back()};
  };
  auto emit = [&](std::string_view s) {
    if (s.empty()) return;
    Style st = style();
    // Rejected tags and tags that change nothing also cut the text. "a<x>b" is emitted as "a" and
    // "<x>b", which are joined here into one run.
    if (!runs.empty()) {
      TextRun& last = runs.back();
      if (last.color == st.color && last.bold == st.bold && last.italic == st.italic &&
          last.size == st.size) {
        last.text += s;
        return;
      }
    }
    runs.push_back({std::string(s), st.color, st.bold, st.italic, st.size});
  };
  // Applies one tag body (between < and >); false leaves it as literal text.
  auto apply = [&](std::string_view tag) {
    if (equalsNoCase(tag, "b")) return ++bolds, true;
    if (equalsNoCase(tag, "i")) return ++italics, true;
    if (equalsNoCase(tag, "/b")) return bolds > 0 ? (--bolds, true) : false;
    if (equalsNoCase(tag, "/i")) return italics > 0 ? (--italics, true) : false;
    if (equalsNoCase(tag, "/color")) return colors.empty() ? false : (colors.pop_back(), true);
    if (equalsNoCase(tag, "/size")) return sizes.empty() ? false : (sizes.pop_back(), true);
    size_t eq = tag.find('=');
    if (eq == std::string_view::npos) return false;
    std::string_view key = tag.substr(0, eq), value = tag.substr(eq + 1);
    // The length test stops a single quote mark from counting as both the opening and the closing
    // one.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    if (equalsNoCase(key, "color")) {
      Color c;
      if (!parseUiColor(value, &c)) return false;
      colors.push_back(c);
      return true;
    }
    if (equalsNoCase(key, "size")) {
      int n = 0;
      auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
      // The whole value must be a positive number that fits an int: "12px", "0" and "-3" are
      // refused and the tag stays as text.
      if (ec != std::errc() || p != value.data() + value.size() || n <= 0) return false;
      sizes.push_back(n);
      return true;
    }
    return false;
  };

  size_t plain = 0;  // start of text not yet emitted
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '<') {
      ++i;
      continue;
    }
    size_t close = text.find('>', i + 1);
    // Without another '>' no tag can follow; the rest goes out through the last emit().
    if (close == std::string_view::npos) break;
    std::string_view tag = text.substr(i + 1, close - i - 1);
    // Must come before apply(), which changes the style. If the tag is then refused, plain moves
    // up to the '<', so nothing is emitted twice.
    emit(text.substr(plain, i - plain));  // in the style before the tag
    if (apply(tag)) {
      plain = close + 1;
      i = close + 1;
    } else {
      plain = i;  // literal: keep the '<' and go on after it
      // Steps over the '<' alone, not to the '>': in "<<b>" the body "<b" is refused, but the scan
      // still finds "<b>" after it.
      ++i;
    }
  }
  emit(text.substr(plain));
  return runs;
}

}  // namespace rw
