/*
 * Starts the real launcher in a process of its own and drives it from the test's process. Windows
 * are found by enumerating top-level windows by owning process id and caption, and the waits poll
 * with waitFor until a window shows, goes, or the process ends. LauncherProcess holds the process
 * handle from construction to destruction. If CreateProcessW fails, process_ stays null, so
 * running() is false and waitForExit gives -1.
 */
#include "launcher_process.h"

#include <gtest/gtest.h>

#include "desktop_user.h"
#include "on_screen_texts.h"
#include "win32/wide.h"
#include "win32/win32_form_window.h"

namespace velunara::test_support {

namespace fs = std::filesystem;

fs::path besideTests(std::string_view name) {
  // Resolved against the running test program's folder, not the working directory.
  return runningProgram().parent_path() / pathOf(name);
}

// Built up in steps: GCC 12 warns falsely about chains of string additions.
std::wstring quoted(const std::wstring& text) {
  std::wstring result = L"\"";
  result += text;
  result += L'"';
  return result;
}

HWND windowOf(DWORD processId, const std::wstring& caption) {
  struct Search {
    DWORD processId;
    const std::wstring& caption;
    HWND found = nullptr;
  } search{processId, caption};
  ::EnumWindows(
      [](HWND window, LPARAM data) {
        // The capture-less lambda converts to the callback type, so the search state travels
        // through the LPARAM instead.
        auto* const self = reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        if (owner == self->processId && ::IsWindowVisible(window) &&
            captionOf(window) == self->caption) {
          self->found = window;
          // Returning FALSE stops the enumeration at the first match.
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

LauncherProcess::LauncherProcess(const TempFolder& install, const fs::path& cwd) {
  const fs::path program = install.path() / "Velunara.exe";
  // A copy already in the folder is kept, so a test can put its own launcher there.
  if (!fs::exists(program)) fs::copy_file(besideTests("Velunara.exe"), program);
  // CreateProcessW may write into the command-line buffer, so it gets a mutable string, not a
  // literal.
  std::wstring commandLine = quoted(program.wstring());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        cwd.c_str(), &startup, &started)) {
    ADD_FAILURE() << "the launcher did not start: " << ::GetLastError();
    return;
  }
  ::CloseHandle(started.hThread);
  process_ = started.hProcess;
  id_ = started.dwProcessId;
}

LauncherProcess::~LauncherProcess() {
  if (running()) {
    ::TerminateProcess(process_, 1);
    ::WaitForSingleObject(process_, 5000);
  }
  if (process_ != nullptr) ::CloseHandle(process_);
}

HWND LauncherProcess::waitShown(const std::wstring& caption) const {
  HWND window = nullptr;
  // The wait also ends if the launcher exits; window is then still nullptr, and that is reported
  // as a failure too.
  if (!waitFor([&] { return (window = windowOf(id_, caption)) != nullptr || !running(); }) ||
      window == nullptr) {
    ADD_FAILURE() << "no window \"" << narrow(caption) << "\" showed";
  }
  return window;
}

void LauncherProcess::waitGone(const std::wstring& caption) const {
  if (!waitFor([&] { return windowOf(id_, caption) == nullptr; })) {
    ADD_FAILURE() << "the window \"" << narrow(caption) << "\" did not go";
  }
}

HWND LauncherProcess::waitReady() const {
  HWND const window = waitShown(widen(texts::kGameName));
  if (window != nullptr) readyForKeys(window);
  return window;
}

HWND LauncherProcess::openAbout(HWND window) const {
  clickOn(controlOf(window, ControlId::About));
  return waitShown(widen(texts::kAboutTitle));
}

int LauncherProcess::waitForExit(DWORD milliseconds) const {
  // Gives -1 both when the launcher never started and when it outlives the timeout.
  if (process_ == nullptr || ::WaitForSingleObject(process_, milliseconds) != WAIT_OBJECT_0)
    return -1;
  DWORD status = 0;
  ::GetExitCodeProcess(process_, &status);
  return static_cast<int>(status);
}

bool LauncherProcess::running() const {
  // A zero timeout only polls: WAIT_TIMEOUT means the process has not yet signalled its end.
  return process_ != nullptr && ::WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

HWND controlOf(HWND launcher, ControlId id) {
  return ::GetDlgItem(launcher, Win32FormWindow::controlWindowId(id));
}

HWND focusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  ::GetGUIThreadInfo(::GetWindowThreadProcessId(window, nullptr), &info);
  return info.hwndFocus;
}

void readyForKeys(HWND window) {
  bringToFront(window);
  EXPECT_TRUE(waitFor([&] { return focusOf(window) == controlOf(window, ControlId::StartGame); }))
      << "the focus starts on Start game";
}

}  // namespace velunara::test_support
