/*
 * Writes JSON values and named fields as single lines of text, and makes arbitrary bytes fit to
 * quote in a message. append walks a value recursively so that numbers at every depth go through
 * formatNumber; formatJson and formatLine build on it, and printLine sends the finished line to
 * standard output. printable works apart from these and escapes what is neither printable ASCII
 * nor well-formed UTF-8.
 */
#include "apps/runner/JsonLine.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdio>

namespace rw::runner {

namespace {

std::string formatNumber(double d) {
  // JSON has no spelling for NaN or infinity.
  if (!std::isfinite(d)) return "null";
  // Values that came from floats print as the float they were (0.1f as 0.1, not 0.100000001...).
  float f = static_cast<float>(d);
  if (static_cast<double>(f) == d) return fmt::format("{}", f);
  return fmt::format("{}", d);
}

void append(std::string& out, const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::number_float:
      out += formatNumber(v.get<double>());
      break;
    case nlohmann::json::value_t::array: {
      out += '[';
      bool first = true;
      for (auto& e : v) {
        if (!first) out += ", ";
        first = false;
        append(out, e);
      }
      out += ']';
      break;
    }
    case nlohmann::json::value_t::object: {
      out += '{';
      bool first = true;
      for (auto it = v.begin(); it != v.end(); ++it) {
        if (!first) out += ", ";
        first = false;
        // dump adds the quotes and escapes the key.
        out += nlohmann::json(it.key()).dump();
        out += ": ";
        append(out, it.value());
      }
      out += '}';
      break;
    }
    default:
      // Strings, integers, booleans and null. Invalid UTF-8 is replaced, where the default handler
      // would throw.
      out += v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
}

}  // namespace

std::string formatJson(const nlohmann::json& value) {
  std::string s;
  append(s, value);
  return s;
}

std::string formatLine(const Fields& fields) {
  std::string s = "{";
  bool first = true;
  for (auto& [k, v] : fields) {
    if (!first) s += ", ";
    first = false;
    s += nlohmann::json(k).dump();
    s += ": ";
    append(s, v);
  }
  s += '}';
  return s;
}

void printLine(const Fields& fields) {
  std::string s = formatLine(fields);
  s += '\n';
  std::fwrite(s.data(), 1, s.size(), stdout);
  // Flushed per line, so a program reading through a pipe sees each line at once.
  std::fflush(stdout);
}

namespace {

// Length of the well-formed UTF-8 sequence at s[i] (2 to 4 bytes), or 0.
size_t utf8Sequence(std::string_view s, size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  // The lead byte gives the length: 0xC3 means 2, 0xE2 means 3. Bytes from 0xF5 up also come out
  // as 3, which is why the next line excludes them by name.
  size_t n = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b <= 0xDF ? 2 : 0;
  if (b >= 0xF5 || n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  const auto b1 = static_cast<unsigned char>(s[i + 1]);
  if ((b == 0xE0 && b1 < 0xA0) || (b == 0xED && b1 > 0x9F) || (b == 0xF0 && b1 < 0x90) ||
      (b == 0xF4 && b1 > 0x8F))
    return 0;  // overlong, surrogate or beyond U+10FFFF
  return n;
}

}  // namespace

std::string printable(std::string_view text, size_t limit) {
  std::string out;
  size_t i = 0;
  // limit counts source bytes, not output. A sequence that starts below it is copied whole, so i
  // may end a few bytes beyond.
  for (; i < text.size() && i < limit;) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
      ++i;
    } else if (const size_t n = c >= 0x80 ? utf8Sequence(text, i) : 0) {
      out.append(text.substr(i, n));
      i += n;
    } else if (c == '\n') {
      out += "\\n";
      ++i;
    } else if (c == '\t') {
      out += "\\t";
      ++i;
    } else {
      out += fmt::format("\\x{:02x}", c);
      ++i;
    }
  }
  if (i < text.size()) out += fmt::format("... ({} bytes)", text.size());
  return out;
}

// Rounds to whole microseconds, which removes accumulated error: 0.30000000000000004 becomes 0.3.
double roundTime(double seconds) { return std::round(seconds * 1e6) / 1e6; }

}  // namespace rw::runner
