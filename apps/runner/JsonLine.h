#pragma once
// The automation output: one JSON object per line on standard output, keys in the order given,
// written as `{"t": 1.25, "expr": "state", "value": 3}`. Tools outside the code parse these.
#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace rw::runner {

using Fields = std::vector<std::pair<std::string, nlohmann::json>>;

std::string formatJson(const nlohmann::json& value);
std::string formatLine(const Fields& fields);
void printLine(const Fields& fields);  // to stdout, flushed
// Seconds as printed in "t": rounded to the microsecond.
double roundTime(double seconds);

}  // namespace rw::runner
