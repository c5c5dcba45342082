#pragma once
// The real Velunara.exe, started from a temporary install folder and driven
// from outside, from the test's own process, with real input.

#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "form_layout.h"
#include "test_system.h"

namespace velunara::test_support {

// A program built beside the test programs.
std::filesystem::path besideTests(std::string_view name);

// The text in double quotes, as a command line holds a path.
std::wstring quoted(const std::wstring& text);

// The visible top-level window of `processId` with this caption, or nullptr.
HWND windowOf(DWORD processId, const std::wstring& caption);

class LauncherProcess {
 public:
  // Copies the launcher into `install`, unless the test has put it there,
  // and starts it there, working in `cwd`.
  LauncherProcess(const TempFolder& install, const std::filesystem::path& cwd);
  LauncherProcess(const LauncherProcess&) = delete;
  LauncherProcess& operator=(const LauncherProcess&) = delete;
  // Ends the launcher if it still runs.
  ~LauncherProcess();

  // Waits for one of the launcher's windows to show; nullptr if none did.
  HWND waitShown(const std::wstring& caption) const;
  // Waits until the window with this caption has left the screen.
  void waitGone(const std::wstring& caption) const;
  // Waits for the launcher's window and brings it to the front, ready for
  // keys (readyForKeys); the window, or nullptr if none showed.
  HWND waitReady() const;
  // Clicks About on the launcher's `window` and waits for its box; the box,
  // or nullptr if none showed.
  HWND openAbout(HWND window) const;

  // The exit status once the launcher has ended, or -1 while it runs on.
  int waitForExit(DWORD milliseconds = 10000) const;
  [[nodiscard]] bool running() const;
  [[nodiscard]] DWORD id() const { return id_; }

 private:
  HANDLE process_ = nullptr;
  DWORD id_ = 0;
};

// A control of the launcher's window.
HWND controlOf(HWND launcher, ControlId id);

// The control that has the keyboard focus in another process's window.
HWND focusOf(HWND window);

// Brings the launcher to the front and waits until its first control has the
// keyboard focus, so keys pressed next reach it.
void readyForKeys(HWND window);

}  // namespace velunara::test_support
