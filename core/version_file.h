#pragma once
// Reading the version file: its encoding and the rule for its first item.
//
// The file is text. A UTF-8 or UTF-16 (LE/BE) byte-order mark is honoured;
// without one, a first line that is valid UTF-8 is read as UTF-8 and any
// other as Shift_JIS (code page 932), the encoding of older Japanese tools.
//
// The first item: leading blanks (spaces, tabs) are skipped. An item that
// begins with a double quote runs to the next double quote on the line (or
// to the line end if there is none), without the quotes. Any other item runs
// to the first comma or the line end, less its trailing blanks. The line ends
// at CR LF, a lone CR or a lone LF; nothing after it is read. Only the first
// kLongestFirstLine bytes of it count (less a character cut there), so
// a file of any size costs little time and memory. A NUL character becomes
// U+FFFD, since a message box would end the text there.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velunara {

inline constexpr std::size_t kLongestFirstLine = std::size_t{64} * 1024;

// Reads up to `buffer.size()` bytes into `buffer`: the count, 0 at the end of
// the file, or nothing on a read error.
using ReadBytes = std::function<std::optional<std::size_t>(std::span<char> buffer)>;

// Converts code page 932 bytes to UTF-8, replacing what cannot be converted.
using ShiftJisToUtf8 = std::function<std::string(std::string_view bytes)>;

// The first item of the file that `read` delivers, as UTF-8. Nothing if the
// read fails or the file is empty (no bytes, or a byte-order mark alone).
[[nodiscard]] std::optional<std::string> readFirstItemFrom(const ReadBytes& read,
                                                           const ShiftJisToUtf8& shiftJisToUtf8);

// The first item of one line of UTF-8 text that holds no line end.
[[nodiscard]] std::string firstItemOfLine(std::string_view line);

}  // namespace velunara
