// The floor for the Windows launcher's time to window: a bare Win32 window
// with the launcher's caption, style and client size, and nothing in it.
// With --buttons, it also holds the launcher's four buttons, captions and
// places, in the visual styles the launcher's manifest asks for (no
// picture, no handlers): what the system alone costs for them.

#include <windows.h>
// clang-format off
#include <commctrl.h>
// clang-format on
#include <cwchar>
#include <string>

#include "form_layout.h"

namespace {

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

std::wstring wide(std::string_view text) {
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length);
  return out;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR command, int show) {
  const bool buttons = std::wcsstr(command, L"--buttons") != nullptr;
  const velunara::FormLayout& layout = velunara::launcherLayout();
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = L"VelunaraBenchBare";
  RegisterClassExW(&windowClass);

  constexpr DWORD kStyle = WS_CAPTION | WS_SYSMENU;
  RECT frame{0, 0, velunara::twipsToPixels(layout.clientWidth, 96),
             velunara::twipsToPixels(layout.clientHeight, 96)};
  AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
  HWND const window =
      CreateWindowExW(0, windowClass.lpszClassName, wide(layout.caption).c_str(), kStyle,
                      CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                      frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  if (buttons) {
    // Loaded here only, so the bare window imports nothing more than it needs.
    if (HMODULE const common =
            LoadLibraryExW(L"comctl32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
      using Init = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wcast-function-type"
      const auto init = reinterpret_cast<Init>(GetProcAddress(common, "InitCommonControlsEx"));
#pragma GCC diagnostic pop
      const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
      if (init != nullptr) init(&controls);
    }
    for (const velunara::ControlLayout& control : layout.controls) {
      if (control.kind != velunara::ControlKind::PushButton) continue;
      const velunara::PixelRect place = velunara::toPixels(control.rect, 96);
      CreateWindowExW(0, L"BUTTON", wide(control.caption).c_str(),
                      WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, place.x, place.y,
                      place.width, place.height, window, nullptr, instance, nullptr);
    }
  }
  ShowWindow(window, show);
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
