#pragma once
// Driving Win32 windows as a user would: the user's script (user_script.h)
// runs from a thread timer, and input is real input through SendInput.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "user_script.h"

namespace velunara::test_support {

// The visible top-level window with this caption, of any process, or nullptr.
HWND shownWindow(const std::wstring& caption);
// What the close box does: the system command SC_CLOSE.
void pressCloseBox(HWND window);

// Real input.
void pressKey(WORD virtualKey);  // VK_TAB, VK_RETURN, VK_SPACE
// The key held down until it has repeated `repeats` times, then let go.
void holdKey(WORD virtualKey, int repeats);
void clickOn(HWND window);  // the left button at the window's centre
// `times` clicks in a row there (2: a double-click), each button event
// with `extraInfo`, as the system gives those it makes of a touch.
void clickOn(HWND window, int times, ULONG_PTR extraInfo = 0);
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

}  // namespace velunara::test_support
