#pragma once
// Currency as the menus and HUD show it: "#,##0" (thousands grouped with commas, no decimals).
#include <cstdlib>
#include <string>

inline std::string formatCash(long long amount) {
  std::string digits = std::to_string(std::llabs(amount));
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(i, ",");
  return amount < 0 ? "-" + digits : digits;
}
