#pragma once
// The escapes of a file: location the engine reports, as the rule over
// where links go reads them (core/manual_links.h): UTF-8. An engine that
// escapes a path in the system's ANSI code page writes the install folder
// "C:\ゲーム\ベルナラ" as file:///C:/%83Q%81%5B%83%80/%83x%83%8B%83i%83%89
// (code page 932; a trail byte that is an ASCII character may be left as
// it is), which names nothing to the rule.

#include <string>

namespace velunara {

// `location` with the escapes of its path in UTF-8, for the rule alone: a
// file: location whose escapes are no UTF-8 but are text in the system's
// ANSI code page gets each such character as its UTF-8 escapes; anything
// else comes back as it is (UTF-8 escapes, other schemes, plain paths, in
// which a '%' is part of a name, and escapes that are neither, which the
// rule then refuses). The query and the fragment stay as they are.
std::wstring withUtf8Escapes(const std::wstring& location);

}  // namespace velunara
