#include "apps/runner/JsonLine.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdio>

namespace rw::runner {

namespace {

std::string formatNumber(double d) {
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
        out += nlohmann::json(it.key()).dump();
        out += ": ";
        append(out, it.value());
      }
      out += '}';
      break;
    }
    default:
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
  std::fflush(stdout);
}

double roundTime(double seconds) { return std::round(seconds * 1e6) / 1e6; }

}  // namespace rw::runner
