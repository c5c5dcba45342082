#pragma once
// What a message box shows of a text. The window rules (WindowBackend)
// pass every text a box shows through here, whatever the backend, so a
// version item or a path of any length gives a box that fits on the screen
// and opens at once, alike on every target, while a text of ordinary length
// shows exactly as it is.

#include <cstddef>
#include <string>
#include <string_view>

namespace velunara {

// A line of more characters (code points) than this keeps its start and its
// end around "…", this many in all.
inline constexpr std::size_t kLongestMessageLine = 256;
// A stretch of more characters than this with no blank or path separator,
// which a toolkit could not break, is broken after every this many.
inline constexpr std::size_t kLongestUnbrokenRun = 64;
// At most this many lines; when more would follow, the last is "…".
inline constexpr std::size_t kMostMessageLines = 16;

// `text`, lines separated by CR LF (a lone CR or LF also ends one), as a box
// shows it by the rules above: lines separated by CR LF, no line broken
// before a combining mark, and malformed UTF-8 as U+FFFD. A text within the
// rules comes back unchanged.
[[nodiscard]] std::string messageBoxText(std::string_view text);

}  // namespace velunara
