#pragma once
// Readable names for parametrised cases, so test lists and failures read "Store/Recovery.Opens/
// HeaderThenGarbage" rather than a byte dump of the parameter.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace rwtest {

// "header_then_garbage" and "header then garbage" both give "HeaderThenGarbage"; only letters
// and digits are kept, as test names allow.
inline std::string caseName(const std::string& text) {
  std::string out;
  bool upper = true;
  for (const char c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c))) {
      upper = true;
      continue;
    }
    out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
    upper = false;
  }
  return out;
}

// Name generator for parameters that carry a `name`.
struct ByName {
  template <class P>
  std::string operator()(const ::testing::TestParamInfo<P>& info) const {
    return caseName(info.param.name);
  }
};

}  // namespace rwtest
