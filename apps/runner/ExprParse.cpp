// The parsing half of the automation expressions: what a script line or an option names is
// checked here, before any world exists (the fuzz targets build this file on its own).
#include <fmt/format.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "apps/runner/Expr.h"
#include "apps/runner/JsonLine.h"
#include "apps/runner/Runner.h"
#include "engine/core/Globals.h"
#include "engine/core/Reflection.h"

namespace rw::runner {

using Json = nlohmann::json;

namespace {

// Finite and within a float's range: what any numeric field can hold.
void checkNumbers(const Json& v) {
  // Only floating-point values need the test, since no 64-bit integer exceeds FLT_MAX (about
  // 3.4e38). 1e39 fits a double and is still refused. Arrays and objects are searched at every
  // depth.
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX)
      throw UsageError(fmt::format("{} is out of range", d));
  } else if (v.is_structured()) {
    for (const Json& e : v) checkNumbers(e);
  }
}

}  // namespace

const TypeInfo& Expr::requireType(const std::string& name) const {
  const TypeInfo* t = Registry::find(name);
  if (!t)
    throw UsageError("expression \"" + printable(text_) + "\": unknown component \"" + name + "\"");
  return *t;
}

bool spellsNonFinite(const std::string& text) {
  // strtod skips leading white space, so without this test " inf" would count as a number.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
  char* end = nullptr;
  const double d = std::strtod(text.c_str(), &end);
  // strtod returns infinity on overflow, which is how "1e999" is caught. The end test leaves words
  // such as "nano" alone.
  return end == text.c_str() + text.size() && !std::isfinite(d);
}

Json Expr::parseValue(const std::string& text) {
  // This has to come before the JSON parser: it rejects "nan" and "1e999" with an exception, and
  // the handler below would turn them into strings.
  if (spellsNonFinite(text)) throw UsageError(printable(text) + " is not a finite number");
  Json value;
  try {
    value = Json::parse(text);
  } catch (const std::exception&) {
    return text;
  }
  checkNumbers(value);
  return value;
}

Expr::Expr(std::string text) : text_(std::move(text)) {
  // A match sets kind_ and rest_ as a side effect, so in the || chains below the first prefix that
  // fits decides the kind.
  auto prefixed = [&](const char* p, Kind k) {
    size_t n = std::strlen(p);
    if (text_.compare(0, n, p) != 0) return false;
    kind_ = k;
    rest_ = text_.substr(n);
    if (rest_.empty())
      throw UsageError("expression \"" + printable(text_) + "\": nothing after \"" + p + "\"");
    return true;
  };
  if (text_ == "state") {
    kind_ = Kind::State;
  } else if (text_ == "services") {
    kind_ = Kind::Services;
  } else if (text_ == "hash") {
    // The prefixed forms have to be tried before the field form, which splits at a colon too and
    // would take "pref:a.b" for an object called "pref".
    kind_ = Kind::Hash;
  } else if (prefixed("pref:", Kind::Pref) || prefixed("handoff:", Kind::Handoff)) {
    if (kind_ == Kind::Handoff && !ProcessValues::has(rest_))
      throw UsageError("expression \"" + printable(text_) + "\": unknown hand-off value \"" +
                       rest_ + "\"");
  } else if (prefixed("ui:", Kind::Ui) || prefixed("tag:", Kind::Tag)) {
    // The last dot separates the property, so a path may hold dots itself:
    // "ui:Menu/v1.2/Start.text" gives path "Menu/v1.2/Start" and property "text".
    size_t dot = rest_.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == rest_.size())
      throw UsageError("expression \"" + printable(text_) + "\": expected " +
                       (kind_ == Kind::Ui ? "ui:PATH.prop" : "tag:TAG.prop"));
    path_ = rest_.substr(0, dot);
    rest_ = rest_.substr(dot + 1);
    if (kind_ == Kind::Tag && rest_ != "position" && rest_ != "rotation" && rest_ != "active")
      throw UsageError("expression \"" + printable(text_) +
                       "\": a tag reads position, rotation or active");
  } else {
    kind_ = Kind::Field;
    std::string body = text_;
    if (size_t colon = body.find(':'); colon != std::string::npos) {
      path_ = body.substr(0, colon);
      body = body.substr(colon + 1);
    }
    // Here the first dot counts, and later ones stay in rest_ for walk:
    // "Hangar:Rotor.hub.position" gives path "Hangar", component "Rotor" and rest "hub.position".
    size_t dot = body.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == body.size())
      throw UsageError("expression \"" + printable(text_) +
                       "\": expected Component.field or PATH:Component.field");
    component_ = body.substr(0, dot);
    rest_ = body.substr(dot + 1);
    // Called only for its exception, so a misspelt component fails at parse time.
    requireType(component_);
  }
}

}  // namespace rw::runner
