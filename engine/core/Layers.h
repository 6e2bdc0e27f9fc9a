#pragma once
// Named layers (at most 32). Layer 0 is "Default"; content defines the rest in its build file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rw {

class Layers {
 public:
  static constexpr int kMax = 32;
  static void define(const std::vector<std::string>& names);  // replaces all but "Default"
  static int index(std::string_view name);                    // -1 when unknown
  static const std::string& name(int index);                  // "" when unknown
  // Mask of the named layers; unknown names are skipped.
  static uint32_t mask(std::initializer_list<std::string_view> names);
  static constexpr uint32_t kAll = 0xffffffffu;
};

}  // namespace rw
