/*
 * Win32 side of the user's script, plus the helpers the window tests drive windows with. A thread
 * timer with no window calls tick on the one script alive, found through a file-level pointer.
 * Input goes through SendInput as real key and mouse events. Message boxes are read through their
 * child controls. waitFor pumps this thread's messages between checks, so this thread's own
 * windows keep working while a test waits.
 */
#include "desktop_user.h"

#include <gtest/gtest.h>

#include "poll_until.h"

namespace velunara::test_support {

namespace {

UserScript* running = nullptr;  // the timer procedure has no user data

std::wstring classOf(HWND window) {
  // GetClassNameW truncates to 63 characters plus the terminator, which is ample for the names
  // compared here.
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return name;
}

std::vector<HWND> childrenOf(HWND parent) {
  std::vector<HWND> children;
  ::EnumChildWindows(
      parent,
      [](HWND child, LPARAM list) {
        // EnumChildWindows also visits children of children, so the list holds every descendant of
        // the parent.
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&children));
  return children;
}

void sendInputs(std::vector<INPUT> inputs) {
  const UINT sent = ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  // SendInput returns how many events it inserted; fewer than given means input was blocked, which
  // is reported without stopping the test.
  EXPECT_EQ(sent, inputs.size()) << "SendInput";
}

}  // namespace

UserScript::UserScript() {
  running = this;
  // With no window, SetTimer makes a thread timer and returns its id. Its procedure runs every 10
  // ms from whichever message loop this thread is dispatching in, modal ones included.
  timer_ = ::SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {
    if (running != nullptr) running->tick();
  });
}

UserScript::~UserScript() {
  ::KillTimer(nullptr, timer_);
  // Cleared so that a timer call arriving after this finds no script to tick.
  running = nullptr;
}

HWND shownWindow(const std::wstring& caption) {
  HWND const window = ::FindWindowW(nullptr, caption.c_str());
  // FindWindowW matches a top-level window by its exact caption; a hidden match counts as not
  // shown.
  return window != nullptr && ::IsWindowVisible(window) ? window : nullptr;
}

void closeAllWindows() {
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM) {
        ::PostMessageW(window, WM_CLOSE, 0, 0);
        return TRUE;
      },
      0);
}

void pressCloseBox(HWND window) { ::PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0); }

void pressKey(WORD virtualKey) {
  INPUT down{};
  down.type = INPUT_KEYBOARD;
  down.ki.wVk = virtualKey;
  INPUT up = down;
  up.ki.dwFlags = KEYEVENTF_KEYUP;
  sendInputs({down, up});
}

void holdKey(WORD virtualKey, int repeats) {
  INPUT down{};
  down.type = INPUT_KEYBOARD;
  down.ki.wVk = virtualKey;
  INPUT up = down;
  up.ki.dwFlags = KEYEVENTF_KEYUP;
  // A key pressed again while it is down is its auto-repeat.
  std::vector<INPUT> inputs(static_cast<std::size_t>(repeats) + 1, down);
  inputs.push_back(up);
  sendInputs(inputs);
}

void clickOn(HWND window) { clickOn(window, 1); }

void clickOn(HWND window, int times, ULONG_PTR extraInfo) {
  RECT place{};
  ::GetWindowRect(window, &place);
  // The place travels with the button events themselves, so the click lands
  // there whatever the pointer did meanwhile.
  const auto normalised = [](LONG at, int metric) {
    // Absolute mouse coordinates run from 0 to 65535 across the primary screen. On a screen 1920
    // wide, a centre x of 960 maps to 960 * 65535 / 1919 = 32784. The long long keeps the product
    // from overflowing.
    return static_cast<LONG>((static_cast<long long>(at) * 65535) /
                             (::GetSystemMetrics(metric) - 1));
  };
  INPUT down{};
  down.type = INPUT_MOUSE;
  down.mi.dx = normalised((place.left + place.right) / 2, SM_CXSCREEN);
  down.mi.dy = normalised((place.top + place.bottom) / 2, SM_CYSCREEN);
  down.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTDOWN;
  down.mi.dwExtraInfo = extraInfo;
  INPUT up = down;
  up.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_LEFTUP;
  std::vector<INPUT> inputs;
  // Each click is a down and an up; all of them go in a single SendInput call.
  for (int click = 0; click < times; ++click) {
    inputs.push_back(down);
    inputs.push_back(up);
  }
  sendInputs(inputs);
}

void bringToFront(HWND window) {
  ::SetForegroundWindow(window);
  ::SetActiveWindow(window);
}

std::wstring messageText(HWND box) {
  // The message box's text is the static control with id 0xFFFF.
  wchar_t text[1024] = {};
  ::GetDlgItemTextW(box, 0xFFFF, text, 1024);
  return text;
}

HICON messageIcon(HWND box) {
  for (HWND child : childrenOf(box)) {
    if (classOf(child) == L"Static" &&
        (::GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
      // STM_GETICON returns the icon handle the static control shows.
      return reinterpret_cast<HICON>(::SendMessageW(child, STM_GETICON, 0, 0));
    }
  }
  return nullptr;
}

std::vector<std::wstring> buttonsOf(HWND box) {
  std::vector<std::wstring> labels;
  for (HWND child : childrenOf(box)) {
    // Hidden buttons are left out, so the list holds only what the box shows, in enumeration
    // order.
    if (classOf(child) == L"Button" && ::IsWindowVisible(child)) labels.push_back(captionOf(child));
  }
  return labels;
}

std::wstring captionOf(HWND window) {
  wchar_t text[256] = {};
  ::GetWindowTextW(window, text, 256);
  return text;
}

RECT placeIn(HWND parent, HWND child) {
  RECT place{};
  ::GetWindowRect(child, &place);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&place), 2);
  return place;
}

SIZE clientSize(HWND window) {
  RECT client{};
  ::GetClientRect(window, &client);
  // A client rectangle always starts at 0,0, so right and bottom are the width and height.
  return {client.right, client.bottom};
}

bool waitFor(const std::function<bool()>& done, DWORD milliseconds) {
  // Between checks of done, every queued message is translated and dispatched, then the thread
  // sleeps 5 ms; the result is whatever pollUntil reports.
  return pollUntil(std::chrono::milliseconds(milliseconds), done, [] {
    MSG message{};
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    ::Sleep(5);
  });
}

}  // namespace velunara::test_support
