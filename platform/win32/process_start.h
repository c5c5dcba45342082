#pragma once
// Starting the game on Windows: CreateProcessW, and the shell for a game
// marked to run as administrator, which shows the elevation prompt.

#include <windows.h>
// clang-format off
#include <shellapi.h>
// clang-format on

#include <string>

#include "platform_services.h"
#include "win32/shell_library.h"

namespace velunara {

// The system calls a start makes; a test may stand in for them.
struct ProcessCalls {
  decltype(&::CreateProcessW) createProcess = &::CreateProcessW;
  BOOL (*shellExecute)(SHELLEXECUTEINFOW& info) = &velunara::shellExecute;
};

// Starts the program at `program` with the path alone, quoted, as its
// command line, `show` as its first window's show state, in the launcher's
// working folder. A program that asks for elevation goes through the
// shell, which asks the player; declined there, the start is `declined`.
[[nodiscard]] ProcessStart startProgram(const std::wstring& program, ShowState show,
                                        const ProcessCalls& calls = {});

}  // namespace velunara
