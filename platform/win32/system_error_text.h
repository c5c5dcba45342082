#pragma once
// The system's own words for an error, in the user's language.

#include <windows.h>

#include <string>

namespace velunara {

// The message for `error`: a GetLastError code, or an HRESULT.
std::string systemErrorText(DWORD error);

}  // namespace velunara
