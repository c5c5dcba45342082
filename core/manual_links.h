#pragma once
// Where a location the manual is asked to show goes: the one rule every
// browser backend applies to every navigation and new-window request of
// the manual window.

#include <string_view>

namespace velunara {

enum class LinkTarget {
  Manual,      // a page under the install folder: shown in the manual window
  Desktop,     // a web or mail address: handed to the player's own browser or mail program
  PageItself,  // the page's own doing (isThePagesOwnDoing): left to the engine
  Nowhere,     // anything else: refused quietly
};

// `location` is what the browser engine reports: a URI, or on Windows also a
// plain path ("C:\...", "\\server\share\..."). `installFolder` is the
// install folder as the program holds it: a Windows path (compared without
// regard to ASCII case, "\" and "/" alike) when it starts with a drive or
// "\\", else a POSIX path of raw bytes.
//
// - file: locations and plain paths under the install folder, after
//   percent-decoding and resolving "." and "..", with any query or
//   fragment: Manual.
// - http: and https: with a host, and mailto: (scheme in any case): Desktop.
// - what isThePagesOwnDoing says: PageItself.
// - anything else (other schemes, file: outside the install folder, a path
//   holding a NUL or climbing above its root): Nowhere.
[[nodiscard]] LinkTarget whereLinkGoes(std::string_view location, std::string_view installFolder);

// Whether `location` is no place at all but the page's own doing: a
// javascript: link, which runs a script of the page in it, or the empty
// document of a frame, about:blank or about:srcdoc (a frame's markup written
// in the page). The engine goes there as it would; it leaves nothing and
// is never the player's asking to go anywhere.
[[nodiscard]] bool isThePagesOwnDoing(std::string_view location);

// Whether `location` may be handed to the desktop's default handler: an
// http:, https: or mailto: address, and nothing that could start a program.
// The services that hand locations over check this themselves.
[[nodiscard]] bool isDesktopLocation(std::string_view location);

}  // namespace velunara
