#pragma once
// Rich-text markup of labels, parsed into runs the renderer draws one after another.
//   <color=red>...</color>  <color=#RRGGBB>  <color=#RRGGBBAA>  (quotes around the value allowed)
//   <b>...</b>  <i>...</i>  <size=N>...</size>
// Tags nest. A tag that is not one of these, or a closing tag with nothing open, stays in the
// text as written. A tag left open runs to the end.
// Colour names: aqua, black, blue, brown, cyan, darkblue, fuchsia, green, grey (gray),
// lightblue, lime, magenta, maroon, navy, olive, orange, purple, red, silver, teal, white,
// yellow.
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Types.h"

namespace rw {

struct TextRun {
  std::string text;
  Color color;
  bool bold = false;
  bool italic = false;
  int size = 0;  // 0: the label's own font size
  bool operator==(const TextRun&) const = default;
};

// Runs in order, neighbours of the same style merged, none empty.
std::vector<TextRun> parseRichText(std::string_view text, Color base, bool bold = false,
                                   bool italic = false);
// A colour name from the list above or "#RRGGBB" / "#RRGGBBAA" (case-insensitive).
bool parseUiColor(std::string_view value, Color* out);

}  // namespace rw
