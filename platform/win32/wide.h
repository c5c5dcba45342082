#pragma once
// The core's UTF-8 texts meet the W APIs' UTF-16 here.

#include <string>
#include <string_view>

#include "utf.h"

namespace velunara {

inline std::wstring widen(std::string_view text) {
  const std::u16string units = utf8ToUtf16(text);
  return {units.begin(), units.end()};
}

inline std::string narrow(std::wstring_view text) {
  return utf16ToUtf8(std::u16string(text.begin(), text.end()));
}

}  // namespace velunara
