#pragma once
// The automation output: one JSON object per line on standard output, keys in the order given,
// written as `{"t": 1.25, "expr": "state", "value": 3}`. Tools outside the code parse these.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rw::runner {

using Fields = std::vector<std::pair<std::string, nlohmann::json>>;

std::string formatJson(const nlohmann::json& value);
std::string formatLine(const Fields& fields);
void printLine(const Fields& fields);  // to stdout, flushed
// User text for a message: control characters and bytes that are not UTF-8 escaped (\n, \x00),
// and cut after `limit` bytes with a note of the full length, so a bad script or argument can
// neither garble the terminal nor flood it. Applying it twice changes nothing more.
std::string printable(std::string_view text, size_t limit = 80);
// Seconds as printed in "t": rounded to the microsecond.
double roundTime(double seconds);

}  // namespace rw::runner
