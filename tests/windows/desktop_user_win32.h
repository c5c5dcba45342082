#pragma once
// Driving Win32 windows as a user would: a script of steps run from the
// message loop, whichever loop is running (the launcher's, a modal
// window's, a message box's), with real input through SendInput.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace velunara::testing {

// Steps run in order from a thread timer. A step that waits too long fails
// the test and closes every window of the thread, so every loop ends.
class UserScript {
 public:
  UserScript();
  UserScript(const UserScript&) = delete;
  UserScript& operator=(const UserScript&) = delete;
  ~UserScript();

  // Waits until `ready` holds, then runs `act`.
  UserScript& then(std::string what, std::function<bool()> ready, std::function<void()> act);
  // Runs `act` as soon as the step before it is done.
  UserScript& then(std::string what, std::function<void()> act);

  [[nodiscard]] bool finished() const { return next_ == steps_.size(); }

 private:
  struct Step {
    std::string what;
    std::function<bool()> ready;
    std::function<void()> act;
  };
  static void CALLBACK onTick(HWND, UINT, UINT_PTR, DWORD);
  void tick();

  std::vector<Step> steps_;
  std::size_t next_ = 0;
  ULONGLONG waitingSince_ = 0;
  bool failed_ = false;
  UINT_PTR timer_ = 0;
};

// The visible top-level window with this caption, of any process, or nullptr.
HWND shownWindow(const std::wstring& caption);
// Closes every top-level window of this thread, as their close boxes would.
void closeThreadWindows();
// What the close box does: the system command SC_CLOSE.
void pressCloseBox(HWND window);

// Real input.
void pressKey(WORD virtualKey);  // VK_TAB, VK_RETURN, VK_SPACE
void clickOn(HWND window);       // the left button at the window's centre
// Brings the window to the front, so key presses reach it.
void bringToFront(HWND window);

// What a message box shows.
std::wstring messageText(HWND box);
HICON messageIcon(HWND box);
std::vector<std::wstring> buttonsOf(HWND box);

// The window's caption; a control's rectangle in its parent's client area.
std::wstring captionOf(HWND window);
RECT placeIn(HWND parent, HWND child);
SIZE clientSize(HWND window);

// Dispatches messages until `done` holds or `milliseconds` pass.
bool waitFor(const std::function<bool()>& done, DWORD milliseconds = 10000);

}  // namespace velunara::testing
