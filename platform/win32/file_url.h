#pragma once
// The file: URL of a path, as the system makes it (UrlCreateFromPathW):
// "C:\Games\ベルナラ #2\a.html" is file:///C:/Games/ベルナラ%20%232/a.html,
// so that a '#' or a '%' in a name is part of the name and not a fragment
// or an escape. shlwapi loads when this is first called
// (system_library.h), not at every start.

#include <string>

namespace velunara {

// `path`'s URL; "\\?\" paths as the same path without it. The path itself
// where the system cannot make one.
std::wstring fileUrl(const std::wstring& path);

}  // namespace velunara
