#include "win32/process_start.h"

#include "win32/scoped_com.h"
#include "win32/scoped_win.h"
#include "win32/system_error_text.h"

namespace velunara {

namespace {

// Not in every SDK's headers.
constexpr DWORD kElevationRequired = 740;  // ERROR_ELEVATION_REQUIRED

// The launcher's working folder, which a program started directly inherits.
std::wstring currentFolder() {
  std::wstring folder(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data());
    if (length == 0) return {};
    if (length < folder.size()) {
      folder.resize(length);
      return folder;
    }
    folder.resize(length);  // the size it needs, its terminating null included
  }
}

// The system's show command for `show`.
int showCommand(ShowState show) {
  switch (show) {
    case ShowState::MinimizedActive:
      return SW_SHOWMINIMIZED;
  }
  return SW_SHOWNORMAL;
}

// Through the shell: the same program and show state, no arguments, the
// same working folder; the elevation prompt over the launcher's window.
ProcessStart startThroughShell(const std::wstring& program, ShowState show,
                               const ProcessCalls& calls) {
  // The shell may hand the start to extensions of its own, which need COM.
  const ScopedOleInitialize com;
  // Named, not left null: nothing promises that null keeps the folder for
  // an elevated program, which may otherwise start in the system folder.
  const std::wstring folder = currentFolder();
  SHELLEXECUTEINFOW start{};
  start.cbSize = sizeof start;
  start.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  start.hwnd = ::GetActiveWindow();
  start.lpFile = program.c_str();
  start.lpDirectory = folder.empty() ? nullptr : folder.c_str();
  start.nShow = showCommand(show);
  if (!calls.shellExecute(start)) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_CANCELLED) return {std::nullopt, {}, true};
    return {std::nullopt, systemErrorText(error)};
  }
  // The launcher does not wait for the game, so it keeps no handle to it.
  const ScopedHandle process(start.hProcess);
  return {process.valid() ? ::GetProcessId(process.get()) : 0, {}};
}

}  // namespace

ProcessStart startProgram(const std::wstring& program, ShowState show, const ProcessCalls& calls) {
  // The path goes both as the program to run and, quoted, as the whole
  // command line: a blank in a folder name can then never make Windows try
  // a different program ("C:\My Games\..." starting "C:\My.exe").
  std::wstring commandLine = L"\"" + program + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(showCommand(show));
  PROCESS_INFORMATION created{};
  if (!calls.createProcess(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                           nullptr, &startup, &created)) {
    const DWORD error = ::GetLastError();
    // A game marked "Run as administrator" (an old game's compatibility
    // setting) starts as a double-click would start it.
    if (error == kElevationRequired) return startThroughShell(program, show, calls);
    return {std::nullopt, systemErrorText(error)};
  }
  const ScopedHandle process(created.hProcess);
  const ScopedHandle thread(created.hThread);
  return {created.dwProcessId, {}};
}

}  // namespace velunara
