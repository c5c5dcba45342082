#pragma once
// The shell's ShellExecuteExW, for handing addresses to their programs and
// starting programs that ask for elevation. shell32 and what it pulls in
// load when this is first called (system_library.h), not at every start.

#include <windows.h>
// clang-format off
#include <shellapi.h>
// clang-format on

namespace velunara {

// ShellExecuteExW itself; where the shell's library cannot be loaded, false
// with the loader's error as the last error.
BOOL shellExecute(SHELLEXECUTEINFOW& info);

}  // namespace velunara
