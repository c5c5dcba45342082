#pragma once
// Version items at the version file's limit that no message box could show
// whole: a run of digits, and combining marks stacked on one letter.

#include <string>
#include <string_view>
#include <vector>

namespace velunara::test_support {

struct HugeVersion {
  std::string_view what;
  std::string text;
};

inline std::vector<HugeVersion> hugeVersions() {
  std::string digits;
  for (int i = 0; i < 60000; ++i) digits += static_cast<char>('0' + i % 10);
  std::string marks = "e";
  for (int i = 0; i < 32000; ++i) marks += "\u0301";
  return {{"digits", std::move(digits)}, {"marks", std::move(marks)}};
}

}  // namespace velunara::test_support
