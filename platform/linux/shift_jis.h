#pragma once
// Shift_JIS as Windows writes it (code page 932, with its extensions),
// converted through iconv. The version-file reader and its fuzz target
// share this one converter.

#include <string>
#include <string_view>

namespace velunara {

// `bytes` as UTF-8; a byte that is no Shift_JIS becomes U+FFFD and the
// conversion goes on after it. Without a converter on the system, the bytes
// are shown as the UTF-8 they might be.
[[nodiscard]] std::string shiftJisToUtf8(std::string_view bytes);

}  // namespace velunara
