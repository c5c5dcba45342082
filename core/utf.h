#pragma once
// UTF-8 and UTF-16 conversions, strict in what they accept: anything
// malformed becomes U+FFFD, so the rest of the program only ever sees valid text.

#include <string>
#include <string_view>

namespace velunara {

// U+FFFD, the character that stands for what could not be read, in UTF-8.
inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

[[nodiscard]] bool isValidUtf8(std::string_view bytes);

// `bytes` with every malformed UTF-8 sequence replaced by U+FFFD.
[[nodiscard]] std::string toValidUtf8(std::string_view bytes);

// Unpaired surrogates become U+FFFD.
[[nodiscard]] std::string utf16ToUtf8(std::u16string_view text);

// Malformed UTF-8 becomes U+FFFD.
[[nodiscard]] std::u16string utf8ToUtf16(std::string_view text);

// One character a unit, for rules that count characters. Malformed UTF-8
// becomes U+FFFD; code points that are no characters (surrogates, values
// past U+10FFFF) become U+FFFD on the way back.
[[nodiscard]] std::u32string utf8ToUtf32(std::string_view text);
[[nodiscard]] std::string utf32ToUtf8(std::u32string_view text);

}  // namespace velunara
